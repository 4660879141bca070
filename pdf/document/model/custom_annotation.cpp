/*
 * Reads an annotation dictionary into fields, answers questions about its place, border, color and
 * appearance streams, and writes the fields back over the dictionary as read. Reading is lazy:
 * DoRead only keeps the dictionary, and the getters and setters that need the parsed fields call
 * EnsureResolved first, which parses once under FLock. The two border classes hold what /BS and
 * /Border say and share one reader for dash patterns. Appearance streams and the subtype are
 * looked up in the kept dictionary on each call, not stored. Write depends on order, since the
 * entries as read go in first and the model's own entries follow.
 */
#include "pdf/document/model/custom_annotation.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/xobject.h"

namespace {

// The numbers of an array, or false when an element is no number.
bool ReadNumbers(TdxPDFDocumentRepository* repository, TdxPDFArray* array,
                 std::vector<double>& numbers) {
  // On false the vector may still hold the numbers that came before the bad element, so callers
  // must drop it.
  numbers.clear();
  for (const auto& element : array->ElementList()) {
    TdxPDFBase* value = TdxPDFNavigationUtils::Resolve(repository, element.get());
    if (!value || (value->ObjectType() != otInteger && value->ObjectType() != otDouble))
      return false;
    numbers.push_back(TdxPDFUtils::ConvertToDouble(value));
  }
  return true;
}

// Null answers false, so the result of a lookup can be tested here directly before it is
// converted.
bool IsNumber(const TdxPDFBase* value) {
  return value && (value->ObjectType() == otInteger || value->ObjectType() == otDouble);
}

}  // namespace

// Accepts three shapes: a number 3 gives the pattern {3}, a flat array [3 2] gives {3, 2} with
// phase 0, and [[3 2] 1] gives {3, 2} with phase 1. Input of another shape, or dashes with an
// element that is no number, yields a default line style instead of an error.
RefPtr<TdxPDFLineStyle> ReadAnnotationDashPattern(TdxPDFDocumentRepository* repository,
                                                  TdxPDFBase* value) {
  value = TdxPDFNavigationUtils::Resolve(repository, value);
  if (IsNumber(value)) return TdxPDFLineStyle::Create({TdxPDFUtils::ConvertToDouble(value)}, 0);
  auto* array = PDFCast<TdxPDFArray>(value);
  if (!array) return MakeRef<TdxPDFLineStyle>();
  std::vector<double> pattern;
  // The first element alone decides between the nested and the flat shape. The count is tested
  // first because an empty array has no element 0; it goes on as a flat pattern without lengths.
  TdxPDFArray* nested = array->Count() > 0
                            ? TdxPDFNavigationUtils::ResolveArray(repository, array->GetElement(0))
                            : nullptr;
  if (nested) {
    // [[dash gap ...] phase]
    double phase = 0;
    // A missing phase, or one that is no number, counts as 0 and the dashes are still used.
    if (array->Count() > 1) {
      TdxPDFBase* given = TdxPDFNavigationUtils::Resolve(repository, array->GetElement(1));
      if (IsNumber(given)) phase = TdxPDFUtils::ConvertToDouble(given);
    }
    if (!ReadNumbers(repository, nested, pattern)) return MakeRef<TdxPDFLineStyle>();
    return TdxPDFLineStyle::Create(pattern, phase);
  }
  if (!ReadNumbers(repository, array, pattern)) return MakeRef<TdxPDFLineStyle>();
  // A pattern of zero lengths draws nothing: it is read as solid.
  bool any = false;
  // One positive finite length keeps the whole pattern: [0 3] stays as it is, while [0 0] is
  // emptied.
  for (double length : pattern) any = any || (std::isfinite(length) && length > 0);
  if (!any) pattern.clear();
  return TdxPDFLineStyle::Create(pattern, 0);
}

// TdxPDFAnnotationBorderStyle

void TdxPDFAnnotationBorderStyle::Initialize() {
  // Names set as characters: GCC 12 at -O3 warns falsely (-Wrestrict) on one-letter literals.
  FStyleName.assign(1, 'S');
  FWidth = 1;
  // Style() uses the line style without a null test once the name is D, so there has to be one
  // from the start.
  FLineStyle = MakeRef<TdxPDFLineStyle>();
}

void TdxPDFAnnotationBorderStyle::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  const std::string name =
      TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "S"));
  // A missing name means solid. An unknown name is kept, so it is written back unchanged, although
  // Style() reports it as solid.
  FStyleName = name.empty() ? "S" : name;
  TdxPDFBase* width = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "W");
  // A width of 0 is accepted; a negative one, or a value that is no number, becomes 1, the same
  // default Initialize sets.
  FWidth = IsNumber(width) && TdxPDFUtils::ConvertToDouble(width) >= 0
               ? static_cast<float>(TdxPDFUtils::ConvertToDouble(width))
               : 1.0f;
  // The pattern is read whatever the style name is, so a /D beside another style is not lost.
  FLineStyle = ReadAnnotationDashPattern(repository, dictionary->GetValue("D"));
}

// Derives the style name from the line style, so that Style() and the pattern agree; a null line
// style means solid. It sends no change notification itself, which suits its use while the
// annotation is still being read.
void TdxPDFAnnotationBorderStyle::AssignBorder(float width, RefPtr<TdxPDFLineStyle> lineStyle) {
  FWidth = width;
  FLineStyle = lineStyle ? std::move(lineStyle) : MakeRef<TdxPDFLineStyle>();
  FStyleName = std::string(1, FLineStyle->IsDashed() ? 'D' : 'S');
}

// Only the name D needs the pattern to tell the styles apart. At width 2, {2, 2} is a dot because
// its first length equals the width, {8, 2} is a dash, four lengths are dash-dot and six are
// dash-dot-dot. Other lengths counts fall back to dash.
TdxPDFBorderStyle TdxPDFAnnotationBorderStyle::Style() const {
  if (FStyleName == "B") return bsBeveled;
  if (FStyleName == "I") return bsInset;
  if (FStyleName == "U") return bsUnderline;
  if (FStyleName != "D") return bsSolid;
  const std::vector<double>& pattern = FLineStyle->Pattern();
  switch (pattern.size()) {
    case 2:
      return std::fabs(pattern[0] - FWidth) < 1e-6 ? bsDot : bsDash;
    case 4:
      return bsDashDot;
    case 6:
      return bsDashDotDot;
    default:
      return bsDash;
  }
}

// Builds the patterns that Style() recognizes, scaled by the width: at width 2 a dot is {2, 2}, a
// dash {8, 2}, a dash-dot {8, 2, 2, 2}, and dash-dot-dot adds one more pair of 2. Changing the
// number of lengths here means changing the switch in Style() too. FWidth must be set before the
// call.
void TdxPDFAnnotationBorderStyle::CreateDashPattern(TdxPDFBorderStyle style) {
  const double w = FWidth;
  std::vector<double> pattern;
  switch (style) {
    case bsDot:
      pattern = {w, w};
      break;
    case bsDash:
      pattern = {4 * w, w};
      break;
    case bsDashDot:
      pattern = {4 * w, w, w, w};
      break;
    default:
      pattern = {4 * w, w, w, w, w, w};
      break;
  }
  FStyleName.assign(1, 'D');
  FLineStyle = TdxPDFLineStyle::Create(pattern, 0);
}

void TdxPDFAnnotationBorderStyle::SetStyle(TdxPDFBorderStyle style) {
  // Compares with the style as interpreted, not with the stored name. Setting bsDash on a border
  // whose pattern is {5, 3} at width 1 therefore keeps that pattern, and setting bsSolid on an
  // unknown name keeps the name.
  if (style == Style()) return;
  switch (style) {
    case bsSolid:
      FStyleName.assign(1, 'S');
      break;
    case bsBeveled:
      FStyleName.assign(1, 'B');
      break;
    case bsInset:
      FStyleName.assign(1, 'I');
      break;
    case bsUnderline:
      FStyleName.assign(1, 'U');
      break;
    default:
      // Just the four dashed styles need a pattern, which is built from the current width.
      CreateDashPattern(style);
      break;
  }
  NotifyLayoutChanged();
}

void TdxPDFAnnotationBorderStyle::SetWidth(float width) {
  if (std::fabs(width - FWidth) < 1e-6f) return;
  // Must be taken before FWidth changes, because Style() compares the pattern with the width: a
  // dot {1, 1} at width 1 would be read as a dash once the width is 2.
  const TdxPDFBorderStyle style = Style();
  FWidth = width;
  // Rebuilds the pattern in proportion to the new width, so a dot {1, 1} becomes {2, 2} at width
  // 2. A custom pattern is replaced as well: {3, 1} counts as a dash and becomes {8, 2}.
  if (style == bsDot || style == bsDash || style == bsDashDot || style == bsDashDotDot)
    CreateDashPattern(style);
  NotifyLayoutChanged();
}

RefPtr<TdxPDFBase> TdxPDFAnnotationBorderStyle::CreateWriterObject(TdxPDFWriterHelper& helper) {
  RefPtr<TdxPDFWriterDictionary> result = helper.CreateDictionary();
  result->Add("W", static_cast<double>(FWidth));
  result->AddName("S", FStyleName);
  // The plain dash array readers expect.
  if (FLineStyle && FLineStyle->IsDashed()) result->Add("D", FLineStyle->CreatePatternArray());
  return result;
}

// TdxPDFAnnotationBorder

void TdxPDFAnnotationBorder::Initialize() {
  // These are the values IsDefault tests for; change both together.
  FHorizontalCornerRadius = FVerticalCornerRadius = 0;
  FLineWidth = 1;
  FLineStyle = MakeRef<TdxPDFLineStyle>();
}

// Takes the annotation's own dictionary and looks up /Border in it, whereas the border style class
// is handed the /BS dictionary itself.
void TdxPDFAnnotationBorder::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  TdxPDFArray* border =
      TdxPDFNavigationUtils::ResolveArray(repository, dictionary->GetValue("Border"));
  // The two radii and the width are required; a shorter array leaves the defaults.
  if (!border || border->Count() < 3) return;
  // Collected first and assigned only after all three are checked, so a bad third value cannot
  // leave a border that is half read.
  double values[3];
  for (int i = 0; i < 3; ++i) {
    TdxPDFBase* value = TdxPDFNavigationUtils::Resolve(repository, border->GetElement(i));
    // A value that is no number, or a negative one, leaves the default border.
    if (!IsNumber(value) || TdxPDFUtils::ConvertToDouble(value) < 0) return;
    values[i] = TdxPDFUtils::ConvertToDouble(value);
  }
  FHorizontalCornerRadius = values[0];
  FVerticalCornerRadius = values[1];
  FLineWidth = values[2];
  // The optional fourth element is the dash pattern; with three elements the line is solid.
  FLineStyle = border->Count() > 3 ? ReadAnnotationDashPattern(repository, border->GetElement(3))
                                   : MakeRef<TdxPDFLineStyle>();
}

// Tells Write that there is no border of its own to add. A width of 0 is not the default, so [0 0
// 0], a border that is not drawn, is still written.
bool TdxPDFAnnotationBorder::IsDefault() const {
  return !FLineStyle->IsDashed() && FHorizontalCornerRadius == 0 && FVerticalCornerRadius == 0 &&
         FLineWidth == 1;
}

RefPtr<TdxPDFBase> TdxPDFAnnotationBorder::CreateWriterObject(TdxPDFWriterHelper& helper) {
  RefPtr<TdxPDFWriterArray> result = helper.CreateArray();
  result->Add(FHorizontalCornerRadius);
  result->Add(FVerticalCornerRadius);
  result->Add(FLineWidth);
  // The fourth element appears only for a dashed line; three elements already mean a solid one.
  if (FLineStyle->IsDashed()) result->Add(RefPtr<TdxPDFBase>(FLineStyle->CreatePatternArray()));
  return result;
}

// TdxPDFCustomAnnotation

TdxPDFCustomAnnotation::TdxPDFCustomAnnotation(TdxPDFObject* parent) : TdxPDFObject(parent) {}

TdxPDFCustomAnnotation::~TdxPDFCustomAnnotation() = default;

TdxPDFBase* TdxPDFCustomAnnotation::Entry(const TdxPDFDictionary* dictionary, const char* key) {
  return TdxPDFNavigationUtils::GetEntry(GetRepository(), dictionary, key);
}

std::string TdxPDFCustomAnnotation::ReadText(const TdxPDFDictionary* dictionary, const char* key) {
  return TdxPDFNavigationUtils::GetText(GetRepository(), dictionary, key);
}

// The default also replaces an infinite or NaN value, so callers get a finite number as long as
// their default is one.
double TdxPDFCustomAnnotation::ReadNumber(const TdxPDFDictionary* dictionary, const char* key,
                                          double defaultValue) {
  TdxPDFBase* value = Entry(dictionary, key);
  if (!IsNumber(value)) return defaultValue;
  const double number = TdxPDFUtils::ConvertToDouble(value);
  return std::isfinite(number) ? number : defaultValue;
}

bool TdxPDFCustomAnnotation::ReadBoolean(const TdxPDFDictionary* dictionary, const char* key,
                                         bool defaultValue) {
  TdxPDFBase* value = Entry(dictionary, key);
  // Only a real boolean object counts: a number 1 gives the default, not true.
  return value && value->ObjectType() == otBoolean
             ? TdxPDFUtils::ConvertToBoolean(value, defaultValue)
             : defaultValue;
}

TdxPDFColor TdxPDFCustomAnnotation::ReadColor(const TdxPDFDictionary* dictionary, const char* key) {
  // One, three or four components stand for gray, RGB or CMYK; other counts give the null color.
  const std::vector<double> components = ReadNumbers(dictionary, key, 4);
  const size_t count = components.size();
  if (count != 1 && count != 3 && count != 4) return TdxPDFColor::Null();
  auto* array = PDFCast<TdxPDFArray>(Entry(dictionary, key));
  // The read above cuts the list at four, so an array of five numbers looks like four there.
  // Comparing with the array's real length rejects it instead of taking it for CMYK.
  if (!array || array->Count() != static_cast<int>(count)) return TdxPDFColor::Null();
  return TdxPDFColor::Create(components);
}

std::vector<double> TdxPDFCustomAnnotation::ReadNumbers(const TdxPDFDictionary* dictionary,
                                                        const char* key, size_t maxCount) {
  std::vector<double> numbers;
  auto* array = PDFCast<TdxPDFArray>(Entry(dictionary, key));
  // The global qualifier is needed because this method hides the free function of the same name.
  // All elements are checked before the list is cut, so one bad element beyond maxCount also gives
  // an empty result.
  if (!array || !::ReadNumbers(GetRepository(), array, numbers)) return {};
  for (double number : numbers)
    if (!std::isfinite(number)) return {};
  if (numbers.size() > maxCount) numbers.resize(maxCount);
  return numbers;
}

// Walks up the parents to the nearest catalog; null for an annotation that does not hang below
// one.
TdxPDFCatalog* TdxPDFCustomAnnotation::Catalog() const {
  for (TdxPDFObject* parent = Parent(); parent; parent = parent->Parent())
    if (auto* catalog = dynamic_cast<TdxPDFCatalog*>(parent)) return catalog;
  return nullptr;
}

void TdxPDFCustomAnnotation::SetBorderStyle(RefPtr<TdxPDFAnnotationBorderStyle> style) {
  // Resolving first matters: a read that came later would put the style from /BS over the one set
  // here.
  EnsureResolved();
  FBorderStyle = std::move(style);
  NotifyLayoutChanged();
}

void TdxPDFCustomAnnotation::Changed(TdxPDFDocumentChanges changes) {
  // Changes made while notifications are locked do not mark the annotation as edited, but the base
  // class is told in both cases.
  if (!IsChangeNotificationLocked()) FEdited = true;
  TdxPDFObject::Changed(changes);
}

void TdxPDFCustomAnnotation::DoRead(TdxPDFDictionary* dictionary) {
  // Nothing is parsed here. Clearing FResolved makes the next getter parse the new dictionary.
  FDictionary.reset(dictionary);
  FResolved = false;
}

void TdxPDFCustomAnnotation::EnsureResolved() {
  std::lock_guard lock(FLock);
  // An annotation without a dictionary has nothing to parse and keeps its field values.
  if (FResolved || !FDictionary) return;
  // Set before the read, so that a read which fails partway is not tried again by each later
  // getter.
  FResolved = true;
  // An entry that cannot be read keeps its default; the annotation stays.
  TdxPDFUtils::RunOptional([&] { ReadAnnotationDictionary(FDictionary.get()); });
}

void TdxPDFCustomAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  if (TdxPDFArray* rect =
          TdxPDFNavigationUtils::ResolveArray(repository, dictionary->GetValue("Rect"))) {
    std::vector<double> numbers;
    // The corners may come in any order: [300 500 100 400] becomes left 100, bottom 400, right
    // 300, top 500. A NaN fails the limit test as well, and a rejected array leaves FRect as it
    // was.
    if (rect->Count() == 4 && ::ReadNumbers(repository, rect, numbers) &&
        std::all_of(numbers.begin(), numbers.end(), [](double v) {
          return std::fabs(v) <= TdxPDFDocumentLimits::MaxAnnotationCoordinate;
        }))
      FRect = TdxPDFRectangle::Create(static_cast<float>(std::min(numbers[0], numbers[2])),
                                      static_cast<float>(std::min(numbers[1], numbers[3])),
                                      static_cast<float>(std::max(numbers[0], numbers[2])),
                                      static_cast<float>(std::max(numbers[1], numbers[3])));
  }
  FContents = TdxPDFNavigationUtils::GetText(repository, dictionary, "Contents");
  FName = TdxPDFNavigationUtils::GetText(repository, dictionary, "NM");
  if (auto* date =
          PDFCast<TdxPDFString>(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "M")))
    FModified = TdxPDFDateTime::Parse(date->Value());
  TdxPDFBase* flags = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "F");
  // The field holds 16 bits, so higher ones are masked off: 65540 gives 4. A value that is no
  // integer means no flags.
  FFlags = flags && flags->ObjectType() == otInteger
               ? static_cast<uint16_t>(TdxPDFUtils::ConvertToInt(flags) & 0xFFFF)
               : 0;
  FAppearanceName =
      TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "AS"));
  TdxPDFBase* structParent =
      TdxPDFNavigationUtils::GetEntry(repository, dictionary, "StructParent");
  // The undefined number marks a missing entry, and Write leaves it out by that mark.
  FStructParent = structParent && structParent->ObjectType() == otInteger
                      ? TdxPDFUtils::ConvertToInt(structParent)
                      : dxPDFUndefinedNumber;
  if (TdxPDFArray* color =
          TdxPDFNavigationUtils::ResolveArray(repository, dictionary->GetValue("C"))) {
    std::vector<double> components;
    const int count = color->Count();
    // The count is checked on the array itself, so a color of another length is ignored instead of
    // cut.
    if ((count == 1 || count == 3 || count == 4) && ::ReadNumbers(repository, color, components))
      FColor = TdxPDFColor::Create(components);
  }
  // Created even without /Border, in which case it holds the default border.
  FBorder = TdxPDFObject::Create<TdxPDFAnnotationBorder>(this);
  FBorder->Read(dictionary);
  FBorderFromArray = nullptr;
  // /BS takes precedence over /Border. A style derived from /Border goes into its own field, so
  // that BorderStyle() still answers null and Write does not add a /BS the annotation never had.
  if (TdxPDFDictionary* style =
          TdxPDFNavigationUtils::ResolveDictionary(repository, dictionary->GetValue("BS"))) {
    FBorderStyle = TdxPDFObject::Create<TdxPDFAnnotationBorderStyle>(this);
    FBorderStyle->Read(style);
  } else if (TdxPDFNavigationUtils::ResolveArray(repository, dictionary->GetValue("Border"))) {
    FBorderFromArray = TdxPDFObject::Create<TdxPDFAnnotationBorderStyle>(this);
    FBorderFromArray->AssignBorder(static_cast<float>(FBorder->LineWidth()),
                                   RefPtr<TdxPDFLineStyle>(FBorder->LineStyle()));
  }
}

std::string TdxPDFCustomAnnotation::Subtype() {
  return FDictionary ? TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(
                           GetRepository(), FDictionary.get(), "Subtype"))
                     : std::string();
}

TdxPDFRectangle TdxPDFCustomAnnotation::Rect() {
  EnsureResolved();
  return FRect;
}

int TdxPDFCustomAnnotation::PageIndex() {
  TdxPDFCatalog* catalog = Catalog();
  // Returns -1 without a catalog, a page list or a page.
  return catalog && catalog->Pages() && FPage ? catalog->Pages()->IndexOf(FPage) : -1;
}

TdxPDFPageRect TdxPDFCustomAnnotation::PageRect() {
  const TdxPDFRectangle rect = Rect();
  return TdxPDFPageRect::Create(PageIndex(),
                                TdxRectF(rect.FLeft, rect.FTop, rect.FRight, rect.FBottom));
}

void TdxPDFCustomAnnotation::SetRect(const TdxPDFRectangle& rect) {
  // Resolve before assigning, or the first later getter would replace the new rectangle with
  // /Rect.
  EnsureResolved();
  FRect = rect;
}

// Like the getters below that return a reference, this hands out the member itself: it shows later
// changes and is valid only while the annotation lives.
const std::string& TdxPDFCustomAnnotation::Contents() {
  EnsureResolved();
  return FContents;
}

const std::string& TdxPDFCustomAnnotation::Name() {
  EnsureResolved();
  return FName;
}

const TdxPDFDateTime& TdxPDFCustomAnnotation::Modified() {
  EnsureResolved();
  return FModified;
}

uint16_t TdxPDFCustomAnnotation::Flags() {
  EnsureResolved();
  return FFlags;
}

const std::string& TdxPDFCustomAnnotation::AppearanceName() {
  EnsureResolved();
  return FAppearanceName;
}

int32_t TdxPDFCustomAnnotation::StructParent() {
  EnsureResolved();
  return FStructParent;
}

const TdxPDFColor& TdxPDFCustomAnnotation::Color() {
  EnsureResolved();
  return FColor;
}

TdxPDFAnnotationBorder* TdxPDFCustomAnnotation::Border() {
  EnsureResolved();
  // Covers a new annotation, which has no dictionary to parse, and a read that stopped before the
  // border was made.
  if (!FBorder) FBorder = TdxPDFObject::Create<TdxPDFAnnotationBorder>(this);
  return FBorder.get();
}

// Null when there is no /BS, even if /Border is given; DrawnBorderStyle covers both.
TdxPDFAnnotationBorderStyle* TdxPDFCustomAnnotation::BorderStyle() {
  EnsureResolved();
  return FBorderStyle.get();
}

TdxPDFAnnotationBorderStyle* TdxPDFCustomAnnotation::DrawnBorderStyle() {
  EnsureResolved();
  // The explicit style wins over the one derived from /Border; null when the annotation has
  // neither.
  return FBorderStyle ? FBorderStyle.get() : FBorderFromArray.get();
}

bool TdxPDFCustomAnnotation::IsVisible() {
  if (Flags() & (FlagHidden | FlagNoView)) return false;
  const TdxPDFRectangle rect = Rect();
  // A rectangle without width or height has no area to show.
  return rect.FRight != rect.FLeft && rect.FTop != rect.FBottom;
}

std::vector<std::string> TdxPDFCustomAnnotation::AppearanceStateNames(
    TdxPDFAnnotationAppearanceState state) {
  std::vector<std::string> names;
  TdxPDFDocumentRepository* repository = GetRepository();
  TdxPDFDictionary* appearance = FDictionary ? TdxPDFNavigationUtils::ResolveDictionary(
                                                   repository, FDictionary->GetValue("AP"))
                                             : nullptr;
  if (!appearance) return names;
  // Indexed by the enum value, so the order has to match TdxPDFAnnotationAppearanceState; the same
  // holds for the table in GetAppearanceStream.
  static const char* const kKeys[] = {"N", "R", "D"};
  TdxPDFBase* entry =
      TdxPDFNavigationUtils::Resolve(repository, appearance->GetValue(kKeys[state]));
  auto* states = PDFCast<TdxPDFDictionary>(entry);
  // A single stream is one appearance without named states, so the list stays empty.
  if (!states || PDFCast<TdxPDFStream>(entry)) return names;
  for (const auto& [key, value] : states->Entries()) names.push_back(key);
  return names;
}

// Finds the stream for one appearance kind. If the entry is itself a stream, the name is ignored;
// if it is a dictionary of states, the name picks one, and an empty name means the current state
// from /AS. With states On and Off and /AS Off, an empty name gives the stream of Off.
TdxPDFStream* TdxPDFCustomAnnotation::GetAppearanceStream(TdxPDFAnnotationAppearanceState state,
                                                          std::string_view name) {
  TdxPDFDocumentRepository* repository = GetRepository();
  TdxPDFDictionary* appearance = FDictionary ? TdxPDFNavigationUtils::ResolveDictionary(
                                                   repository, FDictionary->GetValue("AP"))
                                             : nullptr;
  if (!appearance) return nullptr;
  static const char* const kKeys[] = {"N", "R", "D"};
  TdxPDFBase* entry =
      TdxPDFNavigationUtils::Resolve(repository, appearance->GetValue(kKeys[state]));
  if (auto* stream = PDFCast<TdxPDFStream>(entry)) return stream;
  auto* states = PDFCast<TdxPDFDictionary>(entry);
  if (!states) return nullptr;
  // A dictionary that belongs to a stream stands for that stream and is not a list of states.
  if (states->StreamRef()) return states->StreamRef();
  const std::string key(name.empty() ? std::string_view(AppearanceName()) : name);
  // Neither the caller nor /AS names a state, so there is nothing to choose by.
  if (key.empty()) return nullptr;
  TdxPDFBase* form = TdxPDFNavigationUtils::Resolve(repository, states->GetValue(key));
  if (auto* stream = PDFCast<TdxPDFStream>(form)) return stream;
  auto* formDictionary = PDFCast<TdxPDFDictionary>(form);
  return formDictionary ? formDictionary->StreamRef() : nullptr;
}

RefPtr<TdxPDFXForm> TdxPDFCustomAnnotation::GetAppearanceForm(TdxPDFAnnotationAppearanceState state,
                                                              std::string_view name) {
  TdxPDFStream* stream = GetAppearanceStream(state, name);
  // The form is created from the stream's dictionary, so without one there is no form.
  if (!stream || !stream->Dictionary()) return nullptr;
  RefPtr<TdxPDFXObject> xobject =
      TdxPDFRepositoryObjects::CreateXObject(GetRepository(), stream->Dictionary(), "Form");
  return RefPtr<TdxPDFXForm>(xobject ? xobject->AsXForm() : nullptr);
}

TdxPDFStringFormDictionary TdxPDFCustomAnnotation::GetAppearanceForms(
    TdxPDFAnnotationAppearanceState state) {
  TdxPDFStringFormDictionary forms;
  // Covers named states only: a single stream gives an empty result and has to be fetched with
  // GetAppearanceForm. States that yield no form are left out.
  for (const std::string& name : AppearanceStateNames(state))
    if (RefPtr<TdxPDFXForm> form = GetAppearanceForm(state, name)) forms.Add(name, std::move(form));
  return forms;
}

// The annotation's rectangle moved to the origin: left 100, bottom 400, right 300, top 500 becomes
// 0, 0, 200, 100.
TdxPDFRectangle TdxPDFCustomAnnotation::AppearanceBBox() {
  const TdxPDFRectangle rect = Rect();
  return TdxPDFRectangle::Create(0, 0, rect.FRight - rect.FLeft, rect.FTop - rect.FBottom);
}

RefPtr<TdxPDFXForm> TdxPDFCustomAnnotation::GeneratedAppearance() {
  std::lock_guard lock(FLock);
  // Returned as a counted reference taken under the lock, so the caller's form stays alive if
  // another one is set meanwhile.
  return FGeneratedAppearance;
}

bool TdxPDFCustomAnnotation::IsAppearanceGenerated() {
  std::lock_guard lock(FLock);
  // True even if the form set was null, which tells "generated, with nothing to draw" from "not
  // generated yet".
  return FAppearanceGenerated;
}

void TdxPDFCustomAnnotation::SetGeneratedAppearance(RefPtr<TdxPDFXForm> form) {
  std::lock_guard lock(FLock);
  // Form and flag change under one lock, so neither getter can run between the two assignments.
  FGeneratedAppearance = std::move(form);
  FAppearanceGenerated = true;
}

bool TdxPDFCustomAnnotation::IsDrawn(bool printing) {
  const uint16_t flags = Flags();
  if (flags & FlagHidden) return false;
  // Printing requires the print flag and ignores FlagNoView; the screen does the opposite. An
  // annotation with both flags is printed but not shown.
  if (printing ? !(flags & FlagPrint) : (flags & FlagNoView) != 0) return false;
  const TdxPDFRectangle rect = Rect();
  return rect.FRight != rect.FLeft && rect.FTop != rect.FBottom;
}

void TdxPDFCustomAnnotation::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  // The fields are written below, so they must be read first; otherwise an annotation nobody had
  // looked at would go out with an unread rectangle.
  EnsureResolved();
  // What the model does not read goes as read; its own entries over it.
  if (FDictionary)
    for (const auto& [key, value] : FDictionary->Entries()) dictionary.Add(key, value);
  // /Type stays as read ("Annot" when absent): the kind goes under /Subtype.
  if (!FDictionary || !FDictionary->Contains("Type")) dictionary.AddName("Type", "Annot");
  if (!FDictionary || !FDictionary->Contains("Subtype"))
    dictionary.AddName("Subtype", GetTypeName() == ClassTypeName ? Subtype() : GetTypeName());
  if (FPage) dictionary.AddReference("P", static_cast<TdxPDFObject*>(FPage));
  RefPtr<TdxPDFArray> rect = MakeRef<TdxPDFArray>();
  // The order of a PDF rectangle: lower left corner, then upper right.
  for (float value : {FRect.FLeft, FRect.FBottom, FRect.FRight, FRect.FTop})
    rect->Add(static_cast<double>(value));
  dictionary.Add("Rect", rect);
  // From here on, a field that is empty or at its default adds nothing, and an entry copied above
  // stands. An /F that is no integer, for example, reads as 0 and goes back as it came.
  if (!FContents.empty()) dictionary.Add("Contents", TdxPDFString::CreateFromText(FContents));
  if (!FName.empty()) dictionary.Add("NM", TdxPDFString::CreateFromText(FName));
  if (!FModified.IsNull()) dictionary.AddDate("M", FModified);
  if (FFlags != 0) dictionary.Add("F", static_cast<int32_t>(FFlags));
  if (!FAppearanceName.empty()) dictionary.AddName("AS", FAppearanceName);
  if (FBorder && !FBorder->IsDefault())
    dictionary.Add("Border", FBorder->CreateWriterObject(helper));
  if (FBorderStyle) dictionary.Add("BS", FBorderStyle->CreateWriterObject(helper));
  if (!FColor.IsNull() && !FColor.FComponents.empty())
    dictionary.Add("C", MakeRef<TdxPDFArray>(FColor.FComponents));
  if (TdxPDFUtils::IsIntegerValid(FStructParent) && FStructParent != 0)
    dictionary.Add("StructParent", FStructParent);
  // A generated form takes the place of the whole /AP entry copied above, with the normal
  // appearance as its only member; without one, /AP goes back as read.
  if (RefPtr<TdxPDFXForm> generated = GeneratedAppearance()) {
    RefPtr<TdxPDFWriterDictionary> appearance = helper.CreateDictionary();
    appearance->AddReference("N", static_cast<TdxPDFObject*>(generated.get()));
    dictionary.Add("AP", appearance);
  }
}
