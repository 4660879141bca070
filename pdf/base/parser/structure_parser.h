#pragma once

#include <cstdint>

#include "pdf/base/parser/base_parser.h"
#include "platform/shared_bytes.h"

class TdxPDFCustomRepository;

// The lexer of a document body: adds indirect references (N G R), the choice
// between a dictionary and a hexadecimal string at "<", and streams. It asks its
// repository for new dictionaries, for the objects behind /Length references and
// for the encryption service. Strings pass through DecodeStringData and streams
// take GetEncryptionInfo, the two hooks of the encrypted parser. The file,
// content, CMap and PostScript parsers derive from it.
class TdxPDFStructureParser : public TdxPDFBaseParser {
 public:
  // The repository may be null: dictionaries are then plain and /Length
  // references unresolved. Not owned.
  explicit TdxPDFStructureParser(TdxPDFCustomRepository* repository);
  TdxPDFStructureParser(TdxPDFCustomRepository* repository, TBytes data, int64_t position);
  ~TdxPDFStructureParser() override;

  TdxPDFCustomRepository* Repository() const { return FRepository; }
  bool IsEOF() const { return FCurrentPosition >= FDataLength; }

  // At "<<" a dictionary, followed by its stream when "stream" comes next; at a
  // single "<" a hexadecimal string.
  RefPtr<TdxPDFBase> ReadDictionaryOrStream();
  // Raw data up to the end token (streams, inline images): see the source for
  // the look-ahead rules. The result is shortened by the token, the white-space
  // byte after it and trim bytes before it. Reading starts at the current byte.
  void ReadDataUntilToken(const TdxPDFTokenDescription& token, bool stopAtFirst, TBytes& data,
                          int trim, const TdxPDFTokenDescription* secondToken = nullptr);
  // Exactly length bytes after the current (white-space) byte, then past the token;
  // a missing length (0 or undefined) searches for the token instead.
  void ReadStreamData(int64_t length, const TdxPDFTokenDescription& token, TBytes& data);

 protected:
  RefPtr<TdxPDFDictionary> NewDictionary() override;
  IdxPDFEncryptionInfo* GetEncryptionInfo() override;
  RefPtr<TdxPDFBase> ReadOtherObject(bool isPanose) override;
  RefPtr<TdxPDFBase> ReadNumericObject() override;
  // Asked when the end token was found; the content parser checks what follows inline image data.
  virtual bool ConfirmDataEnd() { return true; }

  // The stream's /Length: an integer, or a reference that resolves to one;
  // anything else (a cycle included) is the undefined number.
  int64_t GetStreamLength(const TdxPDFDictionary& dictionary);

  TdxPDFTokenDescription FEndStreamToken{"endstream"};
  TdxPDFTokenDescription FStreamToken{"stream"};
  TdxPDFCustomRepository* FRepository;

 private:
  RefPtr<TdxPDFBase> ReadStream(RefPtr<TdxPDFDictionary> dictionary);
  // The bytes at the position: a view when the data has an owner, else a copy.
  TSharedBytes DataRange(int64_t start, int64_t count) const;
};

using TdxPDFStructureParserPtr = RefPtr<TdxPDFStructureParser>;
