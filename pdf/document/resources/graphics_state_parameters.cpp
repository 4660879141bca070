/*
 * Reads an ExtGState dictionary into typed fields, merges one parameter set into another, and
 * compares and writes them. A bit per parameter in FAssignedValues links these steps: DoRead sets
 * it for each value it accepts, Assign can use the source's bits to copy only those values, and
 * Write emits only entries whose bit is set. A new parameter therefore needs its bit handled in
 * all three places. Assign also records whether the soft mask was replaced, which callers read
 * through IsSoftMaskChanged.
 */
#include "pdf/document/resources/graphics_state_parameters.h"

#include <cmath>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/geometry/pdf_blend_mode_dictionary.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/repository/repository_objects.h"

// The mask starts as an empty mask object, but SetSoftMask and ResetGroupValues can leave null, so
// code using FSoftMask has to handle both.
TdxPDFGraphicsStateParameters::TdxPDFGraphicsStateParameters(TdxPDFObject* parent)
    : TdxPDFObject(parent), FSoftMask(TdxPDFObject::Create<TdxPDFEmptySoftMask>(nullptr)) {}

RefPtr<TdxPDFGraphicsStateParameters> TdxPDFGraphicsStateParameters::Create() {
  return TdxPDFObject::Create<TdxPDFGraphicsStateParameters>(nullptr);
}

void TdxPDFGraphicsStateParameters::SetLineWidth(double value) {
  FLineWidth = value;
  // Without the bit, Write would skip the width and a selective Assign from this object would not
  // copy it.
  Include(gspLineWidth);
}

void TdxPDFGraphicsStateParameters::DoRead(TdxPDFDictionary* dictionary) {
  // Only the bits are cleared. Fields the dictionary does not supply keep their current values.
  FAssignedValues = 0;
  TdxPDFDocumentRepository* repository = GetRepository();
  auto value = [&](std::string_view key) {
    return TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue(key));
  };
  // A missing or non-numeric entry leaves both the field and its bit untouched.
  auto number = [&](std::string_view key, double& field, TAssignedValue member) {
    if (auto* n = PDFCast<TdxPDFNumericObject>(value(key))) {
      field = n->AsDouble();
      Include(member);
    }
  };
  if (auto* n = PDFCast<TdxPDFNumericObject>(value("LC"))) {
    // The fraction is dropped before the range check, so 1.7 counts as 1. Checking before the cast
    // keeps values outside the enumeration out of the field, and such an entry is ignored.
    int64_t style = static_cast<int64_t>(n->AsDouble());
    if (style >= lcsButt && style <= lcsProjectingSquare) {
      FLineCapStyle = static_cast<TdxPDFLineCapStyle>(style);
      Include(gspLineCapStyle);
    }
  }
  if (auto* n = PDFCast<TdxPDFNumericObject>(value("LJ"))) {
    int64_t style = static_cast<int64_t>(n->AsDouble());
    if (style >= ljsMiter && style <= ljsBevel) {
      FLineJoinStyle = static_cast<TdxPDFLineJoinStyle>(style);
      Include(gspLineJoinStyle);
    }
  }
  if (auto* dash = PDFCast<TdxPDFArray>(value("D"))) {
    // A dash array of the wrong shape is no dash pattern: nothing is assigned.
    try {
      // The bit is set only after Create returns, so a failed conversion leaves the old pattern
      // and its bit alone. Exceptions of other types still reach the caller.
      FLineStyle = TdxPDFLineStyle::Create(dash);
      Include(gspLineStyle);
    } catch (const EInvalidCast&) {
    }
  }
  number("LW", FLineWidth, gspLineWidth);
  number("FL", FFlatnessTolerance, gspFlatnessTolerance);
  number("SM", FSmoothnessTolerance, gspSmoothnessTolerance);
  number("CA", FStrokingColorAlpha, gspStrokingColorAlpha);
  number("ca", FNonStrokingColorAlpha, gspNonStrokingColorAlpha);
  number("ML", FMiterLimit, gspMiterLimit);
  if (auto* knockout = PDFCast<TdxPDFBoolean>(value("TK"))) {
    FTextKnockout = knockout->Value();
    Include(gspTextKnockout);
  }
  if (TdxPDFBase* mode = value("BM")) {
    // An array lists modes in order of preference; the first one is taken.
    if (auto* modes = PDFCast<TdxPDFArray>(mode))
      mode = modes->IsEmpty() ? nullptr
                              : TdxPDFRepositoryObjects::Resolve(repository, modes->GetElement(0));
    FBlendMode = TdxPDFBlendModeDictionary::ToValue(TdxPDFUtils::ConvertToStr(mode));
    Include(gspBlendMode);
  }
  // Unlike the other entries, this one is handed over unresolved, so CreateSoftMask receives the
  // reference itself when there is one.
  if (dictionary->Contains("SMask")) {
    FSoftMask = TdxPDFRepositoryObjects::CreateSoftMask(repository, dictionary->GetValue("SMask"));
    Include(gspSoftMask);
  }
}

void TdxPDFGraphicsStateParameters::Assign(const TdxPDFGraphicsStateParameters& source,
                                           bool onlyAssigned) {
  // With onlyAssigned, a source read from a dictionary holding just LW 2 changes the line width
  // and nothing else. The target's own assigned bits are not updated in either mode, so copied
  // values do not become entries for Write.
  auto take = [&](TAssignedValue member) { return !onlyAssigned || source.IsAssigned(member); };
  if (take(gspStrokingColorAlpha)) FStrokingColorAlpha = source.FStrokingColorAlpha;
  if (take(gspNonStrokingColorAlpha)) FNonStrokingColorAlpha = source.FNonStrokingColorAlpha;
  if (take(gspLineCapStyle)) FLineCapStyle = source.FLineCapStyle;
  if (take(gspLineJoinStyle)) FLineJoinStyle = source.FLineJoinStyle;
  if (take(gspLineStyle)) FLineStyle = source.FLineStyle;
  if (take(gspLineWidth)) FLineWidth = source.FLineWidth;
  if (take(gspMiterLimit)) FMiterLimit = source.FMiterLimit;
  if (take(gspSmoothnessTolerance)) FSmoothnessTolerance = source.FSmoothnessTolerance;
  if (take(gspTextKnockout)) FTextKnockout = source.FTextKnockout;
  if (take(gspRenderingIntent)) FRenderingIntent = source.FRenderingIntent;
  if (take(gspBlendMode)) FBlendMode = source.FBlendMode;
  // Compared before the mask is replaced. A null mask on this side counts as different, so an
  // assigned mask then always replaces it.
  bool sameMask = FSoftMask && FSoftMask->IsSame(source.FSoftMask.get());
  // The flag describes the latest Assign only. A full copy sets it even when both masks are the
  // same; a selective copy sets it only when a different mask was taken.
  if (!onlyAssigned || (source.IsAssigned(gspSoftMask) && !sameMask)) {
    FSoftMask = source.FSoftMask;
    FIsSoftMaskChanged = true;
  } else {
    FIsSoftMaskChanged = false;
  }
}

bool TdxPDFGraphicsStateParameters::Equals(const TdxPDFBase* other) const {
  // This has to come first, because the static_cast below relies on both objects being of the same
  // class.
  if (!TdxPDFObject::Equals(other)) return false;
  auto* p = static_cast<const TdxPDFGraphicsStateParameters*>(other);
  // Hides small rounding differences: 1.0 and 1.0003 match, 1.0 and 1.0005 do not. Matches do not
  // chain, as 1.0003 also matches 1.0006 while 1.0 does not, so this cannot serve as a key for
  // grouping.
  auto near = [](double a, double b) { return std::fabs(a - b) < 0.0004; };
  return FBlendMode == p->FBlendMode && FLineCapStyle == p->FLineCapStyle &&
         FLineJoinStyle == p->FLineJoinStyle && FRenderingIntent == p->FRenderingIntent &&
         FTextKnockout == p->FTextKnockout && near(FFlatnessTolerance, p->FFlatnessTolerance) &&
         near(FFontSize, p->FFontSize) && near(FLineWidth, p->FLineWidth) &&
         near(FMiterLimit, p->FMiterLimit) && near(FStrokingColorAlpha, p->FStrokingColorAlpha) &&
         near(FNonStrokingColorAlpha, p->FNonStrokingColorAlpha) &&
         near(FSmoothnessTolerance, p->FSmoothnessTolerance);
}

// Setters that do not mark their value, such as SetMiterLimit, have no effect on the output unless
// the bit was already set by reading.
void TdxPDFGraphicsStateParameters::Write(TdxPDFWriterHelper& helper,
                                          TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  if (IsAssigned(gspLineCapStyle)) dictionary.Add("LC", static_cast<int32_t>(FLineCapStyle));
  if (IsAssigned(gspLineJoinStyle)) dictionary.Add("LJ", static_cast<int32_t>(FLineJoinStyle));
  if (IsAssigned(gspLineStyle) && FLineStyle) {
    // The entry is a two-element array, the dash lengths and then the phase, for example [[3 2]
    // 0].
    auto dash = MakeRef<TdxPDFArray>();
    dash->Add(FLineStyle->CreatePatternArray());
    dash->Add(FLineStyle->Phase());
    dictionary.Add("D", dash);
  }
  if (IsAssigned(gspLineWidth)) dictionary.Add("LW", FLineWidth);
  if (IsAssigned(gspFlatnessTolerance)) dictionary.Add("FL", FFlatnessTolerance);
  if (IsAssigned(gspSmoothnessTolerance)) dictionary.Add("SM", FSmoothnessTolerance);
  if (IsAssigned(gspStrokingColorAlpha)) dictionary.Add("CA", FStrokingColorAlpha);
  if (IsAssigned(gspNonStrokingColorAlpha)) dictionary.Add("ca", FNonStrokingColorAlpha);
  if (IsAssigned(gspMiterLimit)) dictionary.Add("ML", FMiterLimit);
  if (IsAssigned(gspTextKnockout)) dictionary.Add("TK", FTextKnockout);
  if (IsAssigned(gspBlendMode))
    dictionary.Add("BM", MakeRef<TdxPDFName>(TdxPDFBlendModeDictionary::ToString(FBlendMode)));
  // The bit alone is not enough: ResetGroupValues clears the mask but leaves the bits as they are.
  if (IsAssigned(gspSoftMask) && FSoftMask) dictionary.AddNameOrReference("SMask", FSoftMask.get());
}
