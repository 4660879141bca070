#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pdf/content/field_text/field_text_state.h"

// One entry of a choice field's /Opt.
struct TdxPDFFieldChoiceOption {
  std::string FExportValue;
  std::string FDisplayValue;
};

// What a form field's generated appearance shows: the form hands it to the
// field appearance builders, which thus need no field classes of their own.
struct TdxPDFFieldAppearanceData {
  // The field's /DA (its own, inherited or the form's); none without one.
  std::optional<TdxPDFFieldTextState> FTextState;
  // The text as drawn (UTF-8): a password field's is asterisks.
  std::string FText;
  bool FMultiLine = false;
  // The comb flag; it takes effect with a MaxLen above 0.
  bool FComb = false;
  // /MaxLen; 0 or less for none.
  int64_t FMaxLen = 0;
  // /Q: 0 left, 1 centred, 2 right.
  int FQuadding = 0;

  // Choice fields.
  bool FComboBox = false;
  std::vector<TdxPDFFieldChoiceOption> FOptions;
  // The selected export values (/V).
  std::vector<std::string> FValues;
  int64_t FTopIndex = 0;

  const TdxPDFFieldTextState* TextState() const { return FTextState ? &*FTextState : nullptr; }
};
