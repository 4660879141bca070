#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/base/objects/pdf_base.h"

class TdxPDFDocumentRepository;
class TdxPDFStream;

// The objects of a compressed object stream (/Type /ObjStm). The stream's
// data is decoded and its header read once; each object is parsed when it is
// first asked for, so that opening a file whose objects all live in object
// streams parses only the objects it uses. Each object keeps the place of its
// pair in the stream's header, so a pair or object that cannot be read leaves
// a gap (no object) rather than moving the later objects to other numbers. A
// number or a position that the header repeats holds one object, at the first
// pair that gives it. Objects are parsed under the repository's lock (the
// look-up that asks for them holds it).
class TdxPDFReaderObjectStream : public TdxPDFBase {
 public:
  // Decodes the stream and reads its header (the objects are parsed with the
  // repository's structure parser, never decrypted: the stream's data was
  // decrypted as a whole). The stream is kept.
  TdxPDFReaderObjectStream(TdxPDFDocumentRepository* repository, int32_t number,
                           TdxPDFStream* stream);
  ~TdxPDFReaderObjectStream() override;

  TdxPDFBaseType ObjectType() const override { return otObjectStream; }

  // The places read from the header (at most /N).
  int Count() const { return static_cast<int>(FNumbers.size()); }
  // The object at the place, parsed on first use; null for a gap;
  // std::out_of_range beyond Count.
  TdxPDFBase* GetObject(int index);
  // The object of the number where the cross-reference entry's index is wrong:
  // the object at the index when the header gives it that number, else the
  // place the header gives the number, else the object at the index as such.
  // std::out_of_range when neither the index nor the number is found.
  TdxPDFBase* GetObject(int index, int32_t number);
  // Whether the object GetObject(index, number) gives may hold the bytes, told
  // without parsing it where it is still to be parsed: false only when its
  // bytes lack them (and lack any "#" escape that could spell them). An
  // object already parsed, or one that may run on past the next object's
  // start, may hold them.
  bool MayHold(int index, int32_t number, std::string_view bytes) const;
  // The object number the header gives each place (the undefined number for a bad pair).
  const std::vector<int32_t>& ObjectNumbers() const { return FNumbers; }
  TdxPDFStream* Stream() const { return FStream.get(); }
  // The objects parsed so far, by place (null where none was parsed).
  const std::vector<RefPtr<TdxPDFBase>>& Objects() const { return FObjects; }

 private:
  class TParser;

  void ReadHeader(TdxPDFDocumentRepository* repository);
  // The place GetObject(index, number) reads; -1 for none.
  int PlaceOf(int index, int32_t number) const;
  void ReadObject(size_t place);

  std::vector<RefPtr<TdxPDFBase>> FObjects;
  std::vector<int32_t> FNumbers;
  // Where each place's object starts in the data (-1 for none) and where the
  // next object starts (the bound of the first reading).
  std::vector<int64_t> FStarts;
  std::vector<int64_t> FEnds;
  // Places whose object is still to be parsed; the data goes with the last.
  std::vector<bool> FPending;
  size_t FPendingCount = 0;
  int64_t FRetryBudget = 0;
  bool FReading = false;
  // Each number's first place in the header.
  std::unordered_map<int32_t, size_t> FPlaces;
  RefPtr<TParser> FParser;
  // Holders of the stream (a page that took it for its contents) stay valid
  // after the stream's table entry became this object.
  RefPtr<TdxPDFStream> FStream;
};
