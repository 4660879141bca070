#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"

// Writes small PDF files for tests and computes the offsets their
// cross-reference data needs: objects, streams and object streams, then per
// revision a classic table, a cross-reference stream or both (a hybrid file),
// each revision pointing back at the one before with /Prev. Offsets count from
// the header, as a file's offsets do; junk before the header is not counted
// unless a section asks for it.
class TPdfFileBuilder {
 public:
  enum TSectionKind { skTable, skStream, skHybrid };

  struct TSectionOptions {
    TSectionKind Kind = skTable;
    // More entries of the trailer (or of the cross-reference stream's dictionary), e.g. "/Root 1 0
    // R".
    std::string TrailerEntries;
    // Added to the offset written after "startxref".
    int64_t StartXRefShift = 0;
    // Cross-reference stream rows PNG-predicted (Up) before they are compressed.
    bool Predictor = false;
    // Offsets written count the junk before the header too.
    bool CountJunk = false;
    // A hybrid table lists the compressed objects as free entries.
    bool HybridFreeEntries = false;
    // The cross-reference stream's own number; 0 for the next free number.
    int StreamNumber = 0;
  };

  explicit TPdfFileBuilder(const std::string& version = "1.7");

  void SetJunk(const std::string& junk) { FJunk = junk; }
  // "N G obj" body "endobj"; returns the object's offset.
  int64_t AddObject(int number, const std::string& body, int generation = 0);
  // A stream with /Length; entries are more dictionary entries.
  int64_t AddStream(int number, const std::string& entries, const std::string& data,
                    int generation = 0);
  // The same, compressed with /FlateDecode.
  int64_t AddFlateStream(int number, const std::string& entries, const std::string& data);
  // An object stream (compressed) holding the objects in this order; cross-reference
  // streams list them as its elements.
  int64_t AddObjectStream(int number, const std::vector<std::pair<int, std::string>>& objects,
                          bool compress = true);
  // A free entry (a deleted object) in the next section.
  void AddFree(int number, int generation = 1) {
    FSection.push_back({number, generation, 0, kFree, 0});
  }
  // Any bytes between objects.
  void AddRaw(const std::string& bytes) { FBody += bytes; }
  // The cross-reference data of every object added since the last section, and
  // the trailer; returns the offset of the section (as written, before any shift).
  int64_t EndSection(const TSectionOptions& options);
  int64_t EndSection();

  int64_t OffsetOf(int number) const;
  std::string Text() const { return FJunk + FBody; }
  TBytes Bytes() const { return ToBytes(Text()); }

  static std::string Deflate(const std::string& data);

 private:
  static constexpr int kTopLevel = -1, kFreeHead = -2, kFree = -3;

  struct TEntry {
    int Number = 0;
    int Generation = 0;
    int64_t Offset = 0;
    int StreamNumber = -1;  // the object stream holding it, or one of the kinds below
    int Index = 0;
  };

  std::string TableText(const std::vector<TEntry>& entries, bool first, bool freeCompressed,
                        int64_t shift) const;
  std::string StreamRows(const std::vector<TEntry>& entries, bool first, int64_t shift,
                         bool predictor, std::string& index, int& size) const;

  std::string FJunk;
  std::string FBody;
  std::vector<TEntry> FSection;
  std::map<int, int64_t> FOffsets;
  int64_t FLastSection = -1;
  int FMaxNumber = 0;
};
