#pragma once

#include <cstdint>
#include <memory>

#include "pdf/base/parser/structure_parser.h"
#include "pdf/document/resources/character_mapping.h"

// Reads a CMap program (a ToUnicode stream or an embedded composite-font
// encoding) into a character mapping. Only the mapping blocks are read
// (bfchar, bfrange, cidchar, cidrange) and /WMode; code lengths come from the
// codes themselves. Any failure is the silent abort, which rejects the whole
// CMap. Blocks stop at the end of the data, codes longer than four bytes are
// skipped, and ranges and the total entries are capped.
class TdxPDFCMapStreamParser : public TdxPDFStructureParser {
 public:
  explicit TdxPDFCMapStreamParser(TdxPDFCustomRepository* repository);

  std::unique_ptr<TdxPDFCharacterMapping> Read(const TBytes& data);
  // Null instead of an exception for a CMap that cannot be read.
  static std::unique_ptr<TdxPDFCharacterMapping> TryRead(TdxPDFCustomRepository* repository,
                                                         const TBytes& data);

 protected:
  // Keywords arrive as strings; "<" starts a hexadecimal string or a dictionary.
  RefPtr<TdxPDFBase> ReadOtherObject(bool isPanose) override;
  // No object (instead of an abort) for a character that is no digit.
  RefPtr<TdxPDFBase> ReadHexadecimalString(bool isPanose) override;

 private:
  // A source code; empty when none stands here (one byte is passed) and
  // refused (empty, refused set) when it has more than four bytes.
  TdxPDFCMapCode ReadCode(bool& refused);
  void ReadCharMappings(int64_t count, TdxPDFCharacterMapping& mapping);
  void ReadRangeMappings(int64_t count, TdxPDFCharacterMapping& mapping);
  bool IsFull(const TdxPDFCharacterMapping& mapping) const;
};
