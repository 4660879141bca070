#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "pdf/base/parser/object_parser.h"

class TdxPDFDictionary;
class TdxPDFStream;
struct TdxPDFCrossReferenceRow;

// The reader of a PDF file's structure: the "%PDF-" header, the offset after
// "startxref", cross-reference sections (tables with their trailers, streams,
// and the /XRefStm streams of hybrid files) and, for damaged files, the repair
// scan of the whole file. Cross-reference entries are registered in the
// repository without replacing, so the newest section, read first, wins; the
// repair scan replaces. The load sequence (version, the /Prev chain, the
// recovery pass, passwords) belongs to the document.
class TdxPDFDocumentParser : public TdxPDFObjectParser {
 public:
  // An object stream (/Type /ObjStm) the repair scan found.
  struct TScannedObjectStream {
    int32_t Number;
    int32_t Generation;
    int64_t Offset;
  };

  TdxPDFDocumentParser(TdxPDFCustomRepository* repository, TStream* stream);
  ~TdxPDFDocumentParser() override;

  // The header from the current position on and its version (1.0 .. 1.7; any
  // other reads as 1.7). Bytes before the header become the position offset.
  // The silent abort without a header.
  void ReadVersion(TdxPDFVersion& version);
  void SaveStartPosition() { FStartPosition = Position(); }
  int64_t StartPosition() const { return FStartPosition; }
  // Written offsets minus this are stream positions: minus the length of any
  // junk before the header, corrected by the tables found away from their offsets.
  int64_t PositionOffset() const { return FPositionOffset; }

  // The number after the last "startxref"; 0 or below (the undefined number)
  // when there is none. The silent abort when the file has neither "%%EOF" nor "startxref".
  int64_t ReadCrossReferencesOffset();
  // The cross-reference section at the offset: its entries are registered and its
  // trailer returned (null when it has none). Tables are looked for up to 60
  // bytes away; a hybrid file's /XRefStm is read with its table.
  // EdxPDFException for a truncated cross-reference stream.
  RefPtr<TdxPDFDictionary> ReadTrailer(int64_t offset);
  // The trailer dictionary from the current position (ReadTrailerData parsed).
  RefPtr<TdxPDFDictionary> ReadTrailer();
  // Reads forward past the token; false, at the end of the stream, without it.
  bool FindToken(std::string_view token);
  // The bytes from the current position up to "startxref" (or the end).
  TBytes ReadTrailerData();

  // The repair scan: every object header of the file is registered (a later
  // object of a number replaces an earlier one), a damaged spot is passed over
  // line by line. The position is then where the trailer search begins: after
  // the last cross-reference table. The object streams and cross-reference
  // streams met are remembered for the recovery pass.
  void FindObjects();
  // The object whose header stands at the offset, as a slot reference; the
  // silent abort without a header. The position is after the object.
  RefPtr<TdxPDFReference> ReadObjectSlot(int64_t offset);
  // Where the newest "N G obj" header of the object stands anywhere in the file.
  bool TryFindObjectOffset(int32_t number, int32_t generation, int64_t& offset);

  // How many repair scans ran; tells the repository when new object streams were found.
  int ScanCount() const { return FScanCount; }
  // The object streams the last repair scan found, in file order.
  const std::vector<TScannedObjectStream>& ScannedObjectStreams() const {
    return FScannedObjectStreams;
  }
  // The dictionary of the last cross-reference stream the repair scan found
  // (the trailer of a file without "trailer"); null without one.
  RefPtr<TdxPDFDictionary> ReadLastCrossReferenceStreamDictionary();
  // The newest trailer of the file: the last "trailer" dictionary or the last
  // cross-reference stream's dictionary the repair scan found, whichever stands
  // later (the other when that one cannot be read); null without either.
  RefPtr<TdxPDFDictionary> ReadLastTrailer();
  // The newest trailer that names /Encrypt, of the "trailer" dictionaries and
  // the cross-reference streams the repair scan found, at most
  // TdxPDFBaseLimits::MaxTrailerCandidates of them read; null without one. A
  // linearized file names it in its first-page trailer alone, which a cut
  // leaves while the last one is lost.
  RefPtr<TdxPDFDictionary> FindEncryptingTrailer();
  // The numbers of the objects whose data names /Catalog, the last in the
  // file first, each once, at most TdxPDFBaseLimits::MaxCatalogCandidates: where a
  // file whose trailer is lost or names no root keeps its catalog.
  std::vector<int32_t> FindCatalogCandidates() { return FindObjectsNaming("/Catalog"); }
  // The same for any name (with its "/").
  std::vector<int32_t> FindObjectsNaming(std::string_view name);

 private:
  // ReadObjectSlot once its header (number and generation) has been read:
  // the position is right after "obj".
  RefPtr<TdxPDFReference> ReadSlotAfterHeader(int64_t offset, int32_t number, int32_t generation);
  // "xref" at the position after white space; its position in start.
  bool IsTableAt(int64_t position, int64_t& start);
  // The nearest "xref" standing alone within 60 bytes of the position, backwards first; -1 without
  // one.
  int64_t SearchTable(int64_t position);
  // The subsections of a table whose "xref" starts at the position, entries
  // corrected by positionOffset; false when a subsection could not be read.
  bool ReadTable(int64_t start, int64_t positionOffset);
  RefPtr<TdxPDFDictionary> ReadTableTrailer();
  // A cross-reference stream at the position as written, or moved by the
  // position offset; null when neither holds one. correction: what its entries' offsets move by.
  RefPtr<TdxPDFBase> ReadStreamObject(int64_t offset, int64_t& correction);
  static bool IsCrossReferenceStream(TdxPDFBase* object);
  // The rows of a cross-reference stream. replaceableFree: numbers that a free
  // entry of the hybrid table before it registered, which its entries may replace.
  void ReadStreamRows(TdxPDFStream& stream, int64_t correction,
                      const std::unordered_set<int32_t>* replaceableFree);
  void Register(int32_t number, TdxPDFReferencedObject* entry, bool canReplace);
  // False when the number kept the entry it had.
  bool RegisterRow(int32_t number, const TdxPDFCrossReferenceRow& row, bool canReplace);
  // Room in the table for that many more rows.
  void ReserveRows(int64_t rows);
  void NoteScannedObject(const TdxPDFReference& slot, int64_t dataStart, int64_t dataEnd);
  // Where the header whose " obj" stands at the position begins.
  int64_t HeaderStart(int64_t keyword) const;

  int64_t FPositionOffset = 0;
  int64_t FStartPosition = 0;
  std::unordered_set<int32_t> FSectionFreeNumbers;
  std::vector<TScannedObjectStream> FScannedObjectStreams;
  int64_t FLastCrossReferenceStreamOffset = -1;
  // Where every cross-reference stream the scan found stands, in file order.
  std::vector<int64_t> FCrossReferenceStreamOffsets;
  // Where the data of the last slot read begins (after its "obj").
  int64_t FSlotDataStart = 0;
  int FScanCount = 0;
};
