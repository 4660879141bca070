#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/base/parser/base_parser.h"

using TdxPDFPostScriptObjectList = std::vector<RefPtr<TdxPDFBase>>;

// The PostScript reader on the PDF lexer: comments are objects, "{ }" reads a
// procedure (an array of the objects inside), "<" and ">" are regular
// characters, radix numbers (8#17) are read, and every bare word becomes the
// operator registered under it (a do-nothing operator for any other word).
class TdxPDFPostScriptFileParser : public TdxPDFBaseParser {
 public:
  using TdxPDFBaseParser::TdxPDFBaseParser;

  // Every object from the position until none is left (or a "}" ends the level).
  TdxPDFPostScriptObjectList Read(TBytes data, int64_t position);
  TdxPDFPostScriptObjectList Read(std::shared_ptr<const TBytes> data, int64_t position);
  // The next object; null at the end of the data, at "}", or at a stray ")" or "]".
  RefPtr<TdxPDFBase> ReadNextObject();
  // Skips the one white-space byte after RD, then copies up to count raw
  // bytes; fewer when the data ends.
  std::string ReadString(int64_t count);

 protected:
  bool IsRegularCharacter() const override;
  bool ShouldSkipComments() const override { return false; }
  bool SkipSpacesAndComments() override { return SkipSpaces(false); }
  RefPtr<TdxPDFBase> ReadName() override;
  RefPtr<TdxPDFBase> ReadOtherObject(bool isPanose) override;
  RefPtr<TdxPDFBase> ReadNumericObject() override;
  RefPtr<TdxPDFBase> ReadLiteralString() override;

 private:
  RefPtr<TdxPDFBase> ReadProcedure();
  RefPtr<TdxPDFBase> ReadRadixNumber(int64_t base);
  RefPtr<TdxPDFBase> ToExecutable(RefPtr<TdxPDFBase> object);

  int FProcedureLevel = 0;
};
