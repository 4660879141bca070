#pragma once

#include <map>
#include <string>

#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/resources.h"
#include "pdf/fonts/simple_font.h"

class TdxPDFCustomRepository;
class TdxPDFResources;
class TdxPDFStream;

// A font whose glyphs are content streams (/CharProcs), drawn through
// /FontMatrix. The glyph procedures are parsed once, when the font is read.
class TdxPDFType3Font : public TdxPDFSimpleFont {
 public:
  using TdxPDFSimpleFont::TdxPDFSimpleFont;

  // Reads a glyph procedure's stream into commands: the content layer's
  // reader, which it sets (the engine's initialisation does) before any
  // Type 3 font is read. Without one a Type 3 font has no glyph procedures.
  using TGlyphProcedureParser = void (*)(TdxPDFCommandList& commands, TdxPDFStream* stream,
                                         TdxPDFCustomRepository* repository,
                                         TdxPDFResources* resources);
  static void SetGlyphProcedureParser(TGlyphProcedureParser parser);

  std::string GetSubTypeName() const override { return "Type3"; }
  bool CanRegister() const override { return false; }
  // The horizontal and vertical parts of the matrix's linear part: the
  // advance of a glyph-space width in text space.
  double WidthFactor() const override { return FWidthFactor; }
  double HeightFactor() const override { return FHeightFactor; }
  const TdxPDFTransformationMatrix& Matrix() const { return FMatrix; }
  // The box in glyph space as read (Top the larger y).
  const TdxRectF& FontBBox() const { return FFontBBox; }
  // The command list of a glyph name; null when the font has none.
  TdxPDFCommandList* GetCharProc(const std::string& glyphName) const;
  const std::map<std::string, RefPtr<TdxPDFCommandList>>& CharProcs() const { return FCharProcs; }
  TdxPDFResources* Resources() const { return FResources.get(); }

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;
  TdxPDFFontMetricsMetadata UpdateMetrics() const override;

 private:
  std::map<std::string, RefPtr<TdxPDFCommandList>> FCharProcs;
  TdxRectF FFontBBox;
  double FHeightFactor = 1;
  TdxPDFTransformationMatrix FMatrix = TdxPDFTransformationMatrix::Create();
  RefPtr<TdxPDFResources> FResources;
  double FWidthFactor = 1;
};
