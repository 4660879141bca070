#pragma once
// An embedded Type 1 program as the system understands it: the public font
// dictionary its PostScript code builds (name, matrix, box, encoding, font
// information, charstring names). Glyphs are not interpreted.
#include <memory>
#include <string>
#include <vector>

#include "fontfile/cff_font_program.h"

class TdxPDFPostScriptDictionary;

class TdxPDFType1FontClassicFontProgram : public TdxType1CustomFontProgram {
 public:
  TdxPDFType1FontClassicFontProgram();

  // Runs the clear text (data[0, plainTextLength)) and the decrypted part
  // that follows it for cipherTextLength bytes through the PostScript
  // interpreter. The program defined under fontName, else the last one
  // defined; null when the clear text leaves no dictionary, the encrypted
  // part is shorter than four bytes, or no program is defined. A program
  // beyond the interpreter's budget ends with the silent abort.
  static RefPtr<TdxPDFType1FontClassicFontProgram> Parse(const std::string& fontName,
                                                         const TBytes& data,
                                                         int64_t plainTextLength,
                                                         int64_t cipherTextLength);
  // Fills the program from a font dictionary, entry by entry.
  void Read(const TdxPDFPostScriptDictionary& dictionary);

  uint8_t FontType() const override { return FFontType; }
  TdxFontProgramGlyphMapping GetSimpleMapping(
      const IdxFontProgramEncoding& encoding) const override;
  // An all-zero box takes the PDF font's; the name becomes the PDF font's unique name.
  void Validate(const TdxRectF& fontBBox, const std::string& uniqueName);
  // The clear-text part that goes before the unchanged encrypted part.
  std::string ToPostScript() const;

  // The CharStrings keys in the order the program defined them.
  std::vector<std::string> FCharStringNames;
  // Glyph name by code position, from the program's Encoding array.
  std::vector<std::string> FEncoding;
  uint8_t FFontType = 255;
  bool FHasMetrics = false;
  // A multiple master program's design positions and map, axis types and
  // design and weight vectors, by key, as PostScript text: the rebuilt clear
  // text carries them so the masters can still be blended.
  std::vector<std::pair<std::string, std::string>> FBlendEntries;
};
