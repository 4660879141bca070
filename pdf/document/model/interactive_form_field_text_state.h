#pragma once

#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_color.h"

// What a field's default appearance (/DA) says about its text: the font
// resource name and size (Tf), the fill colour, character and word spacing
// and horizontal scaling. The DA of the field, else of its nearest ancestor
// with one, else of the form.
class TdxPDFInteractiveFormFieldTextState {
 public:
  TdxPDFInteractiveFormFieldTextState() = default;
  // From the DA bytes; the colour only from ownAppearance (the field's own DA).
  TdxPDFInteractiveFormFieldTextState(const std::string& appearance,
                                      const std::string& ownAppearance);

  // The font's name in the form's /DR /Font; empty without Tf.
  const std::string& FontName() const { return FFontName; }
  // The Tf size; 12 when Tf gives 0 or there is none (auto size is the layout's).
  double FontSize() const { return FFontSize; }
  // The Tf size as given (0: automatic size).
  double AppearanceFontSize() const { return FAppearanceFontSize; }
  const TdxPDFColor& FontColor() const { return FFontColor; }
  double CharacterSpacing() const { return FCharacterSpacing; }
  double WordSpacing() const { return FWordSpacing; }
  double HorizontalScaling() const { return FHorizontalScaling; }
  // The DA as read.
  const std::string& Appearance() const { return FAppearance; }

 private:
  std::string FAppearance;
  std::string FFontName;
  double FFontSize = 12;
  double FAppearanceFontSize = 0;
  TdxPDFColor FFontColor = TdxPDFColor::Null();
  double FCharacterSpacing = 0;
  double FWordSpacing = 0;
  double FHorizontalScaling = 100;
};
