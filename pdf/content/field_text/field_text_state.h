#pragma once

#include <string>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/objects/referenced_object.h"
#include "platform/bytes.h"

class TdxPDFResources;
class TdxPDFSetTextFontCommand;

// What a field's default appearance (/DA) says about its text: the set-font
// command, the size (0 asks for the automatic one), the fill colour, the
// spacings, and the other commands as written, which generated text repeats.
struct TdxPDFFieldTextState {
  RefPtr<TdxPDFSetTextFontCommand> FFontCommand;
  double FFontSize = 0;
  TdxPDFColor FFontColor = TdxPDFColor::Null();
  double FCharacterSpacing = 0;
  double FWordSpacing = 0;
  // Per cent.
  double FHorizontalScaling = 100;
  // Every command but Tf, as content text.
  TBytes FCommands;

  TdxPDFFieldTextState();
  ~TdxPDFFieldTextState();
  TdxPDFFieldTextState(const TdxPDFFieldTextState&);
  TdxPDFFieldTextState& operator=(const TdxPDFFieldTextState&);

  // The state of a /DA text; fonts are looked up in the resources (the
  // form's /DR). What does not parse ends the reading.
  static TdxPDFFieldTextState Parse(const std::string& defaultAppearance,
                                    TdxPDFResources* resources);
};
