#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/base/parser/structure_parser.h"
#include "platform/file_image.h"
#include "platform/shared_bytes.h"

class TStream;
class TdxPDFIndirectObject;
class TdxPDFReference;

// Reads single indirect objects of a PDF file: object headers ("N G obj"), the
// raw bytes of an object up to its "endobj", and the object parsed from them by
// the in-memory reader it inherits. The file is read in place from the
// document's memory copy; the parser keeps its own position in it.
// One thread at a time (the repository's lock).
class TdxPDFObjectParser : public TdxPDFStructureParser {
 public:
  // Neither the repository nor the stream is owned; both outlive the parser. A
  // file image stream is read in place, any other stream is copied once.
  TdxPDFObjectParser(TdxPDFCustomRepository* repository, TStream* stream);
  ~TdxPDFObjectParser() override;

  using TdxPDFBaseParser::SkipSpaces;
  using TdxPDFStructureParser::ReadObject;

  TStream* Stream() const { return FStream; }
  int64_t StreamSize() const { return FImage->Size(); }
  // The document's copy of the file, which views of its streams share.
  const std::shared_ptr<const TFileImage>& Image() const { return FImage; }
  int64_t Position() const { return FPosition; }
  // Positions are kept inside 0 .. StreamSize.
  void SetPosition(int64_t position);
  bool IsEOF() const { return FPosition >= StreamSize(); }

  // The byte at the position, stepping past it; false at the end.
  bool ReadByte(uint8_t& value);
  // One line without its CR or LF (a CR LF pair counts as one line end).
  std::string ReadString();
  // Skips white space and % comments; false at the end, else the first other
  // byte, with the position after it.
  bool SkipSpaces(uint8_t& value);
  // White space and comments first, unless the token begins with "%"; then the
  // token's bytes must follow. The position is after the bytes compared.
  bool ReadToken(std::string_view token);
  // A number of decimal digits, the way headers and table entries are written
  // (hexadecimal letters count with their digit value, a fraction must be all
  // zeros); the silent abort for anything else. The position is on the byte
  // after the digits.
  int64_t ReadNumber();
  // The first byte after white space at the offset is a hexadecimal digit.
  bool CanReadNumber(int64_t offset);
  // "N G obj" at the offset; false for anything else. On success the position
  // is after "obj".
  bool TryReadObjectHeader(int32_t& number, int32_t& generation, int64_t offset);
  // The header at the entry's offset carries the entry's number and generation.
  bool IsValidReference(const TdxPDFReference& reference);
  // The header at the offset and the bytes after it up to the object's "endobj"
  // (see the source for objects that hold other objects' headers or have no
  // "endobj"). The silent abort without a header.
  void ReadObjectData(int32_t& number, int32_t& generation, TBytes& data, int64_t offset);
  // The same bytes as a view into the file's copy.
  TSharedBytes ReadObjectView(int32_t& number, int32_t& generation, int64_t offset);
  RefPtr<TdxPDFIndirectObject> ReadIndirectObject(int64_t offset);
  // The object at the offset parsed, with the header's number and generation.
  // The silent abort when there is no header or nothing to read.
  RefPtr<TdxPDFBase> ReadObject(int64_t offset);

 protected:
  // Objects read here (cross-reference streams) are never decrypted.
  IdxPDFEncryptionInfo* GetEncryptionInfo() override { return nullptr; }

  const uint8_t* FileData() const { return FImage->Data(); }
  // The first occurrence of the text starting inside [from, to), or -1.
  int64_t FindText(std::string_view text, int64_t from, int64_t to) const;
  // The last occurrence of the text starting inside [from, to), or -1.
  int64_t FindLastText(std::string_view text, int64_t from, int64_t to) const;
  bool TextAt(std::string_view text, int64_t position) const;
  // The position after the next line end at or after the position (the end of the stream without
  // one).
  int64_t NextLine(int64_t position) const;

  // Where the keywords of object boundaries stand in the whole file, gathered in
  // one pass on first need, so that damaged files are not rescanned for every object.
  struct TObjectIndex {
    std::vector<int64_t> EndObjects;    // each "endobj"
    std::vector<int64_t> EndStreams;    // each "endstream"
    std::vector<int64_t> InnerHeaders;  // each " obj" whose space follows a digit
    std::vector<int64_t> HeaderStarts;  // each "N G obj" at a line start: the position of N
    std::unordered_map<uint64_t, int64_t> Headers;  // number and generation: the last such header
  };
  const TObjectIndex& ObjectIndex();
  // The first position in the sorted list at or after the position, or -1.
  static int64_t NextIn(const std::vector<int64_t>& positions, int64_t position);
  // Some " obj" of another object's header starts inside [from, to).
  bool HasInnerHeader(int64_t from, int64_t to);

  TStream* FStream;

 private:
  // Where the data of the object whose header ends at start stops, and where
  // reading goes on after it.
  void FindObjectDataEnd(int64_t start, int64_t& dataEnd, int64_t& next);

  std::shared_ptr<const TFileImage> FImage;
  int64_t FPosition = 0;
  std::unique_ptr<TObjectIndex> FObjectIndex;
};
