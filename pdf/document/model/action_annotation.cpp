/*
 * Reads and writes the parts of link and widget annotations that concern actions and looks: /A and
 * /Dest, the highlighting mode, and the /MK dictionary with its captions, colors, rotation and
 * icon fit. The getters for the read data call EnsureResolved before they touch a field. Objects
 * the file does not give are created when first asked for, under FDefaultsLock in the widget.
 * Drawing geometry is derived from the annotation's rectangle, the /MK rotation and the border
 * width. Write first lets the base class write, then puts the model's values in.
 */
#include "pdf/document/model/action_annotation.h"

#include <cmath>
#include <exception>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"

namespace {

// The one-letter codes of the enumerations, by ordinal.
const char* const kHighlightingModes[] = {"N", "I", "O", "P", "T"};
// The position in these tables is the enumeration value: reading searches for the code and casts
// its index, writing indexes with the value. A change in the order here or in the enumeration
// breaks both.
const char* const kScalingCircumstances[] = {"A", "B", "S", "N"};
const char* const kCaptionCharacters[] = {"l", "4", "H", "8", "u", "n"};

// Brings an angle to 0, 90, 180 or 270, rounding down: 450 gives 90, 100 gives 90, and -90 becomes
// 270. The addition is needed because % keeps the sign of a negative angle.
int NormalizeRotate(int angle) {
  angle %= 360;
  if (angle < 0) angle += 360;
  return angle / 90 * 90;
}

void AddText(TdxPDFWriterDictionary& dictionary, const char* key, const std::string& text) {
  // Empty text counts as not given, so no entry is written for it.
  if (!text.empty()) dictionary.Add(key, TdxPDFString::CreateFromText(text));
}

}  // namespace

// TdxPDFActionAnnotation

void TdxPDFActionAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFCustomAnnotation::ReadAnnotationDictionary(dictionary);
  TdxPDFCatalog* catalog = Catalog();
  // Without a catalog neither the action nor the destination can be made, and both stay as they
  // were.
  if (!catalog) return;
  // Each on its own: a bad action leaves the destination and the other way round.
  TdxPDFUtils::RunOptional(
      [&] { FAction = TdxPDFCustomAction::CreateFromValue(catalog, dictionary->GetValue("A")); });
  TdxPDFUtils::RunOptional([&] {
    FDestinationInfo = TdxPDFDestinationInfo::Create(catalog, dictionary->GetValue("Dest"));
  });
}

TdxPDFCustomAction* TdxPDFActionAnnotation::Action() {
  EnsureResolved();
  return FAction.get();
}

void TdxPDFActionAnnotation::SetAction(RefPtr<TdxPDFCustomAction> action) {
  // Comes before the assignment, so that the action from the file is not put over the new one
  // later.
  EnsureResolved();
  FAction = std::move(action);
  // Tells Write to replace the file's /A. The notification comes last, when the new action is
  // already in place.
  FActionChanged = true;
  NotifyInteractiveLayerChanged();
}

TdxPDFDestinationInfo* TdxPDFActionAnnotation::DestinationInfo() {
  EnsureResolved();
  return FDestinationInfo.get();
}

TdxPDFCustomDestination* TdxPDFActionAnnotation::GetDestination() {
  TdxPDFDestinationInfo* info = DestinationInfo();
  TdxPDFCatalog* catalog = Catalog();
  // The flag true marks the destination as one of this document, as a go-to action does.
  return info && catalog ? info->GetDestination(catalog, true) : nullptr;
}

void TdxPDFActionAnnotation::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFCustomAnnotation::Write(helper, dictionary);
  // The action and destination as read are carried with the dictionary; one set in code replaces
  // them.
  if (!FActionChanged) return;
  // Removed first, so an action set to null leaves no /A behind.
  dictionary.Remove("A");
  if (FAction) dictionary.AddReference("A", static_cast<TdxPDFObject*>(FAction.get()));
}

// TdxPDFLinkAnnotation

std::string TdxPDFLinkAnnotation::Hint() {
  // The cast gives null for no action and for other kinds alike, and the hint is then empty. The
  // text is shown as the file gives it; the test of the scheme is made when the action is
  // executed.
  auto* uri = dynamic_cast<TdxPDFURIAction*>(Action());
  return uri ? uri->URI() : std::string();
}

// TdxPDFIconFit

void TdxPDFIconFit::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  const std::string circumstances =
      TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "SW"));
  FScalingCircumstances = iscNever;
  for (int i = 0; i < 4; ++i)
    if (circumstances == kScalingCircumstances[i])
      FScalingCircumstances = static_cast<TdxPDFIconScalingCircumstances>(i);
  FScalingType =
      TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "S")) == "A"
          ? istAnamorphic
          : istProportional;
  TdxPDFBase* fit = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "FB");
  FFitToAnnotationBounds = fit && TdxPDFUtils::ConvertToBoolean(fit, false);
  auto* position =
      PDFCast<TdxPDFArray>(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "A"));
  // Fewer than two elements leave the position as it was.
  if (position && position->Count() > 1) {
    const double x = TdxPDFUtils::ConvertToDouble(
        TdxPDFNavigationUtils::Resolve(repository, position->GetElement(0)));
    const double y = TdxPDFUtils::ConvertToDouble(
        TdxPDFNavigationUtils::Resolve(repository, position->GetElement(1)));
    // Outside 0..1 the position is no position: the read ends there.
    if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1)) TdxPDFUtils::Abort();
    FHorizontalPosition = x;
    FVerticalPosition = y;
  }
}

RefPtr<TdxPDFBase> TdxPDFIconFit::CreateWriterObject(TdxPDFWriterHelper& helper) {
  RefPtr<TdxPDFWriterDictionary> result = helper.CreateDictionary();
  result->Add("SW", MakeRef<TdxPDFString>(kScalingCircumstances[FScalingCircumstances]));
  result->Add("S", MakeRef<TdxPDFString>(FScalingType == istAnamorphic ? "A" : "P"));
  if (FFitToAnnotationBounds) result->Add("FB", true);
  // The centre, 0.5 and 0.5, is what a reader assumes without /A, so it is not written.
  if (FHorizontalPosition != 0.5 || FVerticalPosition != 0.5)
    result->Add("A",
                MakeRef<TdxPDFArray>(std::vector<double>{FHorizontalPosition, FVerticalPosition}));
  return result;
}

// TdxPDFWidgetAppearanceCharacteristics

void TdxPDFWidgetAppearanceCharacteristics::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  auto text = [&](const char* key) {
    return TdxPDFNavigationUtils::GetText(repository, dictionary, key);
  };
  auto color = [&](const char* key) {
    auto* array =
        PDFCast<TdxPDFArray>(TdxPDFNavigationUtils::GetEntry(repository, dictionary, key));
    // One, three or four components are gray, RGB or CMYK; another count, such as two, gives no
    // color.
    if (!array || (array->Count() != 1 && array->Count() != 3 && array->Count() != 4))
      return TdxPDFColor::Null();
    std::vector<double> components;
    for (const auto& element : array->ElementList()) {
      TdxPDFBase* value = TdxPDFNavigationUtils::Resolve(repository, element.get());
      // One element that is no number discards the whole color, since leaving it out would turn
      // three components into two.
      if (!value || (value->ObjectType() != otInteger && value->ObjectType() != otDouble))
        return TdxPDFColor::Null();
      components.push_back(TdxPDFUtils::ConvertToDouble(value));
    }
    return TdxPDFColor::Create(components);
  };
  FCaption = text("CA");
  FAlternateCaption = text("AC");
  FRolloverCaption = text("RC");
  FBorderColor = color("BC");
  FBackgroundColor = color("BG");
  auto integer = [&](const char* key) {
    TdxPDFBase* value = TdxPDFNavigationUtils::GetEntry(repository, dictionary, key);
    return value && value->ObjectType() == otInteger ? TdxPDFUtils::ConvertToInt(value) : 0;
  };
  // A real number such as 90.0 counts as 0 here. The angle is normalized because AppearanceBBox
  // compares it with exactly 90 and 270.
  FRotationAngle = NormalizeRotate(integer("R"));
  FTextPosition = integer("TP");
  if (TdxPDFDictionary* fit = TdxPDFNavigationUtils::ResolveDictionary(
          repository, TdxPDFNavigationUtils::GetEntry(repository, dictionary, "IF"))) {
    // Assigned before the read, so a read that is broken off leaves an icon fit with the entries
    // taken so far.
    FIconFit = TdxPDFObject::Create<TdxPDFIconFit>(this);
    // A position outside the box ends the read of the icon fit only.
    TdxPDFUtils::RunOptional([&] { FIconFit->Read(fit); });
  }
  // Icons are kept unresolved, so a save writes back the same references.
  FNormalIcon.reset(dictionary->GetValue("I"));
  FRolloverIcon.reset(dictionary->GetValue("RI"));
  FAlternateIcon.reset(dictionary->GetValue("IX"));
}

TdxPDFIconFit* TdxPDFWidgetAppearanceCharacteristics::IconFit() {
  // Asking for the icon fit creates it, and from then on /IF is written.
  if (!FIconFit) FIconFit = TdxPDFObject::Create<TdxPDFIconFit>(this);
  return FIconFit.get();
}

void TdxPDFWidgetAppearanceCharacteristics::SetButtonCaption(TdxPDFButtonStyle style) {
  // The reverse of TdxPDFWidgetAnnotation::ButtonStyle, which finds the style again from this
  // caption.
  FCaption = kCaptionCharacters[style];
}

RefPtr<TdxPDFBase> TdxPDFWidgetAppearanceCharacteristics::CreateWriterObject(
    TdxPDFWriterHelper& helper) {
  // Built from the fields and not copied from the dictionary that was read, so an entry added to
  // DoRead needs its line here as well.
  RefPtr<TdxPDFWriterDictionary> result = helper.CreateDictionary();
  AddText(*result, "AC", FAlternateCaption);
  AddText(*result, "CA", FCaption);
  result->Add("BC", FBorderColor);
  result->Add("BG", FBackgroundColor);
  result->Add("R", FRotationAngle);
  AddText(*result, "RC", FRolloverCaption);
  if (FTextPosition != 0) result->Add("TP", FTextPosition);
  if (FIconFit) result->AddInline("IF", FIconFit.get());
  if (FNormalIcon) result->Add("I", FNormalIcon);
  if (FRolloverIcon) result->Add("RI", FRolloverIcon);
  if (FAlternateIcon) result->Add("IX", FAlternateIcon);
  return result;
}

// TdxPDFWidgetAnnotation

void TdxPDFWidgetAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFActionAnnotation::ReadAnnotationDictionary(dictionary);
  const std::string mode = TdxPDFUtils::ConvertToStr(Entry(dictionary, "H"));
  FHighlightingMode = ahmNone;
  for (int i = 0; i < 5; ++i)
    if (mode == kHighlightingModes[i])
      FHighlightingMode = static_cast<TdxPDFAnnotationHighlightingMode>(i);
  // The older name of toggle.
  if (mode == "Y") FHighlightingMode = ahmToggle;
  if (TdxPDFDictionary* characteristics =
          TdxPDFNavigationUtils::ResolveDictionary(GetRepository(), Entry(dictionary, "MK"))) {
    // Read into a local object first: another thread never gets half-read characteristics, the
    // lock is not held during the read, and a read that fails leaves the old ones.
    auto read = TdxPDFObject::Create<TdxPDFWidgetAppearanceCharacteristics>(this);
    read->Read(characteristics);
    std::lock_guard lock(FDefaultsLock);
    FAppearanceCharacteristics = std::move(read);
  }
  // The annotation's own /R, apart from the /R in /MK that turns the appearance. Anything but an
  // integer becomes the undefined number, which Write leaves out.
  TdxPDFBase* rotation = Entry(dictionary, "R");
  FRotationAngle = rotation && rotation->ObjectType() == otInteger
                       ? TdxPDFUtils::ConvertToInt(rotation)
                       : dxPDFUndefinedNumber;
}

TdxPDFAnnotationHighlightingMode TdxPDFWidgetAnnotation::HighlightingMode() {
  EnsureResolved();
  return FHighlightingMode;
}

TdxPDFWidgetAppearanceCharacteristics* TdxPDFWidgetAnnotation::AppearanceCharacteristics() {
  // Goes before the lock, because reading the dictionary takes FDefaultsLock itself.
  EnsureResolved();
  std::lock_guard lock(FDefaultsLock);
  // Created under the lock, so two threads asking at once get the same object and the result is
  // never null.
  if (!FAppearanceCharacteristics)
    FAppearanceCharacteristics = TdxPDFObject::Create<TdxPDFWidgetAppearanceCharacteristics>(this);
  return FAppearanceCharacteristics.get();
}

TdxPDFAnnotationBorderStyle* TdxPDFWidgetAnnotation::WidgetBorderStyle() {
  if (TdxPDFAnnotationBorderStyle* style = DrawnBorderStyle()) return style;
  std::lock_guard lock(FDefaultsLock);
  if (!FDefaultBorderStyle)
    FDefaultBorderStyle = TdxPDFObject::Create<TdxPDFAnnotationBorderStyle>(this);
  return FDefaultBorderStyle.get();
}

TdxPDFButtonStyle TdxPDFWidgetAnnotation::ButtonStyle() {
  const std::string& caption = AppearanceCharacteristics()->Caption();
  // Only five of the six characters are compared: "n" and unknown captions both end as bfsSquare.
  for (int i = 0; i < 5; ++i)
    if (caption == kCaptionCharacters[i]) return static_cast<TdxPDFButtonStyle>(i);
  return bfsSquare;
}

TdxPDFRectangle TdxPDFWidgetAnnotation::AppearanceBBox() {
  const TdxPDFRectangle rect = Rect();
  const int rotation = AppearanceCharacteristics()->RotationAngle();
  // A quarter turn exchanges the sides: a field 100 wide and 20 high gets a box 20 wide and 100
  // high. The box starts at 0, 0 and not at the place on the page.
  if (rotation == 90 || rotation == 270)
    return TdxPDFRectangle::Create(0, 0, rect.FTop - rect.FBottom, rect.FRight - rect.FLeft);
  return TdxPDFRectangle::Create(0, 0, rect.FRight - rect.FLeft, rect.FTop - rect.FBottom);
}

TdxPDFRectangle TdxPDFWidgetAnnotation::AppearanceContentRectangle() {
  const TdxPDFRectangle box = AppearanceBBox();
  const double w = box.FRight - box.FLeft, h = std::fabs(box.FTop - box.FBottom);
  const double b = BorderWidth();
  // Insets the box by the border on each side: 100 by 20 with a border of 2 gives 2, 2, 98, 18.
  // Where the borders would meet, the far edge is put 1 past the near one, so the rectangle is
  // never empty or reversed: a width of 3 with that border gives 2 to 3.
  return TdxPDFRectangle::Create(static_cast<float>(b), static_cast<float>(b),
                                 static_cast<float>(w - b > b ? w - b : b + 1),
                                 static_cast<float>(h - b > b ? h - b : b + 1));
}

std::string TdxPDFWidgetAnnotation::GetOnAppearanceName() {
  const std::vector<std::string> names = AppearanceStateNames(asNormal);
  // Without named states, an empty name stands for a single appearance stream and "Off" for no
  // appearance.
  if (names.empty()) return GetAppearanceStream(asNormal) ? std::string() : std::string("Off");
  if (names.size() == 1) return names[0];
  // The order of the states is not fixed: both {"Off", "Yes"} and {"Yes", "Off"} give "Yes". Names
  // after the second are not looked at.
  return names[0] != "Off" ? names[0] : names[1];
}

void TdxPDFWidgetAnnotation::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFActionAnnotation::Write(helper, dictionary);
  dictionary.AddName("H", kHighlightingModes[FHighlightingMode]);
  RefPtr<TdxPDFWidgetAppearanceCharacteristics> characteristics;
  {
    std::lock_guard lock(FDefaultsLock);
    // Holds its own reference, so the object stays alive while it is written after the lock is
    // released.
    characteristics = FAppearanceCharacteristics;
  }
  if (characteristics) dictionary.AddInline("MK", characteristics.get());
  if (TdxPDFUtils::IsIntegerValid(FRotationAngle)) dictionary.Add("R", FRotationAngle);
}
