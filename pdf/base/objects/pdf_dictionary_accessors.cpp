// The typed getters and adders of TdxPDFDictionary: defaults, texts, dates,
// rectangles, matrices, point lists and quadrilaterals, read and written the
// same way by every model class.
#include <algorithm>
#include <cmath>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/geometry/pdf_quadrilateral.h"
#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_bytes.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

// Indexed by the style's enum value, for reading and writing alike, so the order must follow the
// enum from lesNone to lesSlash.
const char* const kLineEndingNames[] = {"None",         "Square",      "Circle", "Diamond",
                                        "OpenArrow",    "ClosedArrow", "Butt",   "ROpenArrow",
                                        "RClosedArrow", "Slash"};

// Names are compared exactly, case included; an unknown one counts as lesNone.
TdxPDFAnnotationLineEndingStyle LineEndingFromName(const std::string& name) {
  for (int i = lesNone; i <= lesSlash; ++i)
    if (name == kLineEndingNames[i]) return static_cast<TdxPDFAnnotationLineEndingStyle>(i);
  return lesNone;
}

// Round half to even into 64 bits; false when the value has no such integer.
bool RoundToInteger(double value, int64_t& result) {
  // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
  // gives 4.
  double rounded = std::nearbyint(value);
  // Written as a negated range test so that NaN fails it too. The limit lies just inside the
  // 64-bit range (about 9.22e18), which keeps the cast below defined.
  if (!(rounded >= -9.2e18 && rounded <= 9.2e18)) return false;
  result = static_cast<int64_t>(rounded);
  return true;
}

// Equal within 1e-12 relative to the smaller magnitude, and at least within 1e-12.
bool SameValue(double a, double b) {
  // For 1000 and 1000.0000000005 the tolerance is 1e-9 and the difference 5e-10, so they are the
  // same. Near zero the relative part vanishes and the fixed 1e-12 takes over.
  double epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  return std::fabs(a - b) <= epsilon;
}

}  // namespace

// Getters through GetObject.

TdxPDFArray* TdxPDFDictionary::GetArray(std::string_view key) const {
  return PDFCast<TdxPDFArray>(GetObject(key));
}

TdxPDFArray* TdxPDFDictionary::GetArray(std::string_view key,
                                        std::string_view alternativeKey) const {
  TdxPDFArray* array = GetArray(key);
  // The alternative key is tried also when the first key holds something other than an array, not
  // just when it is absent.
  return array ? array : GetArray(alternativeKey);
}

bool TdxPDFDictionary::GetArray(std::string_view key, TdxPDFArray*& array) const {
  array = GetArray(key);
  return array != nullptr;
}

TdxPDFDictionary* TdxPDFDictionary::GetDictionary(std::string_view key) const {
  return PDFCast<TdxPDFDictionary>(GetObject(key));
}

TdxPDFStream* TdxPDFDictionary::GetStream(std::string_view key) const {
  TdxPDFBase* object = GetObject(key);
  // An absent key is an ordinary case and gives null; only a present value of the wrong kind
  // throws.
  if (!object) return nullptr;
  auto* stream = PDFCast<TdxPDFStream>(object);
  if (!stream) throw EInvalidCast();
  return stream;
}

bool TdxPDFDictionary::GetBoolean(std::string_view key, bool defaultValue) const {
  auto* value = PDFCast<TdxPDFBoolean>(GetObject(key));
  return value ? value->Value() : defaultValue;
}

int64_t TdxPDFDictionary::GetInteger(std::string_view key, int64_t defaultValue) const {
  TdxPDFBase* object = GetObject(key);
  // Integers are taken first and returned as they are: a detour through double would lose digits
  // beyond 2^53.
  if (auto* integer = PDFCast<TdxPDFInteger>(object)) return integer->Value();
  int64_t result;
  // A real of 2.5 yields 2; NaN or one too large for 64 bits falls through to the default.
  if (auto* number = PDFCast<TdxPDFNumericObject>(object))
    if (RoundToInteger(number->AsDouble(), result)) return result;
  return defaultValue;
}

int64_t TdxPDFDictionary::GetInteger(std::string_view key, std::string_view alternativeKey) const {
  int64_t value = GetInteger(key, dxPDFUndefinedNumber);
  // The undefined number doubles as the mark for "not found", so a stored value equal to it also
  // leads to the alternative key.
  return value != dxPDFUndefinedNumber ? value : GetInteger(alternativeKey, dxPDFUndefinedNumber);
}

TBytes TdxPDFDictionary::GetBytes(std::string_view key) const {
  TdxPDFBase* object = GetObject(key);
  if (auto* string = PDFCast<TdxPDFString>(object)) return ToBytes(string->Value());
  // Text may also be stored as an array of strings; an array that IsString does not accept gives
  // no bytes, like any other kind of value.
  if (auto* array = PDFCast<TdxPDFArray>(object))
    if (array->IsString()) return ToBytes(array->AsString());
  return {};
}

std::string TdxPDFDictionary::GetString(std::string_view key) const {
  TBytes bytes = GetBytes(key);
  return bytes.empty() ? std::string() : TdxPDFUtils::ConvertToStr(bytes);
}

std::string TdxPDFDictionary::GetString(std::string_view key, std::string_view defaultValue) const {
  std::string text = GetString(key);
  // The default also replaces a string that is present but empty, and a value that is no string at
  // all.
  return text.empty() ? std::string(defaultValue) : text;
}

std::string TdxPDFDictionary::GetTextString(std::string_view key) const {
  return GetTextString(key, {});
}

std::string TdxPDFDictionary::GetTextString(std::string_view key,
                                            std::string_view defaultValue) const {
  TBytes bytes = GetBytes(key);
  // Goes back to GetBytes instead of GetString because the two decode differently: bytes without
  // the FE FF mark are PDFDocEncoding here and Windows-1252 there.
  return bytes.empty() ? std::string(defaultValue) : TdxPDFUtils::ConvertToText(bytes);
}

TdxPDFRenderingIntent TdxPDFDictionary::GetRenderingIntent(std::string_view key) const {
  return TdxPDFUtils::ConvertToRenderingIntent(GetString(key));
}

TdxPDFSignatureFlags TdxPDFDictionary::GetSignatureFlags(std::string_view key) const {
  int64_t value = GetInteger(key, 0);
  if (value == 1) return {sfSignaturesExist};
  if (value == 2) return {sfAppendOnly};
  if (value > 2) return {sfSignaturesExist, sfAppendOnly};
  return {sfNone};
}

TdxRectF TdxPDFDictionary::GetRectangle(std::string_view key) const {
  TdxPDFBase* object = GetObject(key);
  if (!object) return TdxRectF();
  auto* array = PDFCast<TdxPDFArray>(object);
  if (!array) throw EInvalidCast();
  TdxRectF rect = TdxPDFUtils::ArrayToRectF(array);
  // Only the vertical pair is swapped here: a Bottom of 100 and a Top of 20 come back as 20 and
  // 100.
  if (rect.Bottom > rect.Top) std::swap(rect.Bottom, rect.Top);
  return rect;
}

TdxRectF TdxPDFDictionary::GetRectangle(std::string_view key, const TdxRectF& defaultValue) const {
  // The default stands for a missing key only. A key whose value is no array still throws from
  // GetRectangle.
  return Contains(key) ? GetRectangle(key) : defaultValue;
}

TdxPDFRectangle TdxPDFDictionary::GetRectangleEx(std::string_view key) const {
  TdxPDFBase* object = GetObject(key);
  if (!object) return TdxPDFRectangle::Null();
  auto* array = PDFCast<TdxPDFArray>(object);
  if (!array) throw EInvalidCast();
  // The elements may be indirect references, so they are resolved first, in a copy where needed.
  // The temporary that owns the copy lives until Create has returned.
  return TdxPDFRectangle::Create(GetResolvedArray(array).get());
}

TdxPDFTransformationMatrix TdxPDFDictionary::GetMatrix(std::string_view key) const {
  return TdxPDFUtils::ArrayToMatrix(GetArray(key));
}

std::vector<double> TdxPDFDictionary::GetDoubleArray(std::string_view key) const {
  return TdxPDFUtils::ArrayToDoubleArray(GetArray(key));
}

std::vector<double> TdxPDFDictionary::CreateNumericList(std::string_view key) const {
  return TdxPDFUtils::ArrayToDoubleArray(GetArray(key));
}

TdxPDFDateTime TdxPDFDictionary::GetDate(std::string_view key) const {
  return TdxPDFDateTime::Parse(GetString(key));
}

bool TdxPDFDictionary::TryGetStream(std::string_view key, TdxPDFStream*& stream) const {
  TdxPDFBase* object = GetObject(key);
  stream = PDFCast<TdxPDFStream>(object);
  if (!stream)
    if (auto* dictionary = PDFCast<TdxPDFDictionary>(object)) stream = dictionary->StreamRef();
  return stream != nullptr;
}

bool TdxPDFDictionary::TryGetTextString(std::string_view key, std::string& text) const {
  text.clear();
  // True means the key is present, not that it holds text: a number under the key gives true with
  // an empty text.
  if (!Contains(key)) return false;
  text = GetTextString(key);
  return true;
}

// Getters through TryGetArray.

std::vector<TdxPointF> TdxPDFDictionary::GetPoints(std::string_view key) const {
  TdxPDFArray* array = nullptr;
  if (!TryGetArray(key, array)) return {};
  return TdxPDFUtils::ArrayToPoints(array);
}

std::vector<TdxPDFQuadrilateral> TdxPDFDictionary::GetQuadrilateralArray() const {
  std::vector<TdxPDFQuadrilateral> result;
  TdxPDFArray* array = nullptr;
  // A quadrilateral takes four points of two numbers each. The check keeps the index in range
  // below, where point(i + 6) reads elements i + 6 and i + 7. An empty array passes it and yields
  // an empty result.
  if (!TryGetArray("QuadPoints", array) || array->Count() % 8 != 0) return result;
  auto point = [array](int index) {
    return TdxPointF(
        static_cast<float>(TdxPDFUtils::ConvertToDouble(array->GetElement(index))),
        static_cast<float>(TdxPDFUtils::ConvertToDouble(array->GetElement(index + 1))));
  };
  result.reserve(static_cast<size_t>(array->Count() / 8));
  // With 16 numbers the loop runs for i = 0 and i = 8, the second quadrilateral taking elements 8
  // to 15.
  for (int i = 0; i < array->Count(); i += 8)
    result.push_back(
        TdxPDFQuadrilateral::Create(point(i), point(i + 2), point(i + 4), point(i + 6)));
  return result;
}

// Styles that are not found are left as the caller set them, so both should be initialised before
// the call. A false result does not mean that nothing changed: a single name sets the end style
// and still returns false.
bool TdxPDFDictionary::TryGetLineEndingStyle(TdxPDFAnnotationLineEndingStyle& start,
                                             TdxPDFAnnotationLineEndingStyle& end) const {
  TdxPDFArray* array = nullptr;
  if (TryGetArray("LE", array) && array->Count() == 2) {
    TdxPDFString* name = nullptr;
    // Each element is read on its own; one that is no string leaves its style alone without
    // affecting the other or the result.
    if (array->TryGetString(0, name)) start = LineEndingFromName(name->Value());
    if (array->TryGetString(1, name)) end = LineEndingFromName(name->Value());
    return true;
  }
  if (auto* name = PDFCast<TdxPDFString>(GetObject("LE"))) end = LineEndingFromName(name->Value());
  return false;
}

TdxPDFRectangle TdxPDFDictionary::GetPadding(const TdxPDFRectangle& bounds) const {
  TdxPDFRectangle padding = GetRectangleEx("RD");
  // A null rectangle, as for a missing /RD, is returned as it is and skips the fitting below.
  if (padding.IsNull()) return padding;
  // Negative paddings become zero before the sums are taken, otherwise one side could hide the
  // excess of the other.
  float left = std::max(padding.FLeft, 0.0f);
  float bottom = std::max(padding.FBottom, 0.0f);
  float right = std::max(padding.FRight, 0.0f);
  float top = std::max(padding.FTop, 0.0f);
  // Paddings wider or higher than the bounds shrink in proportion until they fit.
  float excess = left + right - std::max(bounds.Width(), 0.0f);
  // With left 30, right 10 and a width of 20 the excess is 20 and the factor 0.5, giving 15 and 5.
  // The width is clamped to zero or more, so a positive excess implies a positive sum and the
  // division is never by zero.
  if (excess > 0) {
    float factor = 1 - excess / (left + right);
    left *= factor;
    right *= factor;
  }
  excess = bottom + top - std::max(bounds.Height(), 0.0f);
  // Height is fitted on its own: paddings too high for the bounds do not shrink the left and right
  // ones.
  if (excess > 0) {
    float factor = 1 - excess / (bottom + top);
    bottom *= factor;
    top *= factor;
  }
  return TdxPDFRectangle::Create(left, bottom, right, top);
}

// Getters on the stored object.

double TdxPDFDictionary::GetDouble(std::string_view key, double defaultValue) const {
  // Reads through GetValue, so an indirect reference to a number gives the default, whereas
  // GetInteger goes through GetObject.
  auto* number = PDFCast<TdxPDFNumericObject>(GetValue(key));
  return number ? number->AsDouble() : defaultValue;
}

int32_t TdxPDFDictionary::GetSmallInt(std::string_view key, int32_t defaultValue) const {
  double value = std::nearbyint(GetDouble(key, defaultValue));
  // The test follows the rounding: 32767.5 becomes 32768 and is refused. NaN fails both
  // comparisons. A default outside 16 bits is refused as well but returned unchanged just below.
  if (value >= -32768 && value <= 32767) return static_cast<int32_t>(value);
  return defaultValue;
}

bool TdxPDFDictionary::TryGetBoolean(std::string_view key, bool& value) const {
  auto* boolean = PDFCast<TdxPDFBoolean>(GetValue(key));
  // On failure the caller's value stays untouched, unlike in TryGetString, which clears its text
  // first.
  if (boolean) value = boolean->Value();
  return boolean != nullptr;
}

bool TdxPDFDictionary::TryGetDictionary(std::string_view key, TdxPDFDictionary*& dictionary) const {
  dictionary = PDFCast<TdxPDFDictionary>(GetValue(key));
  return dictionary != nullptr;
}

bool TdxPDFDictionary::TryGetString(std::string_view key, std::string& text) const {
  text.clear();
  auto* string = PDFCast<TdxPDFString>(GetValue(key));
  if (string) text = string->Value();
  return string != nullptr;
}

// Adders.

void TdxPDFDictionary::Add(std::string_view key, int32_t value) {
  // Skipping does not remove anything: a value already under the key stays. The same holds for the
  // other adders that skip; use Remove to drop an entry.
  if (value != dxPDFUndefinedNumber) Add(key, MakeRef<TdxPDFInteger>(value));
}

void TdxPDFDictionary::Add(std::string_view key, int64_t value) {
  // MakeRef yields a RefPtr, which selects the overload that stores the object; every typed adder
  // ends there, so locking and keeping of replaced values happen in one place.
  if (value != dxPDFUndefinedNumber) Add(key, MakeRef<TdxPDFInteger>(value));
}

void TdxPDFDictionary::Add(std::string_view key, int32_t value, int32_t defaultValue) {
  if (value != defaultValue) Add(key, MakeRef<TdxPDFInteger>(value));
}

void TdxPDFDictionary::Add(std::string_view key, bool value) {
  Add(key, MakeRef<TdxPDFBoolean>(value));
}

void TdxPDFDictionary::Add(std::string_view key, bool value, bool defaultValue) {
  if (value != defaultValue) Add(key, value);
}

void TdxPDFDictionary::Add(std::string_view key, double value) {
  if (TdxPDFUtils::IsDoubleValid(value)) Add(key, MakeRef<TdxPDFNumericObject>(value));
}

void TdxPDFDictionary::Add(std::string_view key, double value, double defaultValue) {
  // Compared with a tolerance so that a value differing from the default only by rounding error
  // isn't written. Unlike the overload without a default, this one does not test IsDoubleValid.
  if (!SameValue(value, defaultValue)) Add(key, MakeRef<TdxPDFNumericObject>(value));
}

void TdxPDFDictionary::Add(std::string_view key, std::string_view text) {
  if (!text.empty()) Add(key, TdxPDFString::CreateFromText(text));
}

void TdxPDFDictionary::Add(std::string_view key, std::string_view text,
                           std::string_view defaultValue) {
  // An empty default is passed on too, and the overload called here then skips it.
  Add(key, text.empty() ? defaultValue : text);
}

void TdxPDFDictionary::Add(std::string_view key, const TBytes& bytes) {
  // The bytes are stored as a TdxPDFString with no text encoding applied, whereas AddBytes stores
  // a TdxPDFBytes, which is written as a hexadecimal string.
  if (!bytes.empty()) Add(key, MakeRef<TdxPDFString>(BytesToString(bytes)));
}

void TdxPDFDictionary::AddBytes(std::string_view key, const TBytes& bytes) {
  if (!bytes.empty()) Add(key, MakeRef<TdxPDFBytes>(bytes));
}

void TdxPDFDictionary::AddName(std::string_view key, std::string_view name, bool skipIfEmpty) {
  // With skipIfEmpty false, an empty name is stored as a real entry.
  if (!name.empty() || !skipIfEmpty) Add(key, MakeRef<TdxPDFName>(std::string(name)));
}

void TdxPDFDictionary::AddName(std::string_view key, TdxPDFRenderingIntent intent) {
  Add(key, MakeRef<TdxPDFName>(TdxPDFUtils::ConvertToStr(intent)));
}

void TdxPDFDictionary::AddReference(std::string_view key, int32_t number, int32_t generation) {
  Add(key, MakeRef<TdxPDFReference>(number, generation));
}

void TdxPDFDictionary::Add(std::string_view key, const std::vector<double>& values,
                           bool skipIfEmpty) {
  // With skipIfEmpty false an empty list is stored as an empty array, so a reader can tell it from
  // a missing key.
  if (!values.empty() || !skipIfEmpty) Add(key, MakeRef<TdxPDFArray>(values));
}

void TdxPDFDictionary::Add(std::string_view key, const std::vector<int>& values) {
  if (!values.empty()) Add(key, MakeRef<TdxPDFArray>(values));
}

void TdxPDFDictionary::Add(std::string_view key, const std::vector<std::string>& texts) {
  if (!texts.empty()) Add(key, MakeRef<TdxPDFArray>(texts));
}

void TdxPDFDictionary::Add(std::string_view key, TdxPointF point) {
  Add(key, MakeRef<TdxPDFArray>(point));
}

void TdxPDFDictionary::Add(std::string_view key, const std::vector<TdxPointF>& points) {
  if (!points.empty()) Add(key, TdxPDFUtils::PointsToArray(points));
}

void TdxPDFDictionary::Add(std::string_view key, const std::vector<TdxDoubleRange>& ranges) {
  if (ranges.empty()) return;
  auto array = MakeRef<TdxPDFArray>();
  for (const TdxDoubleRange& range : ranges) array->Add(range);
  Add(key, array);
}

void TdxPDFDictionary::Add(std::string_view key, TdxPDFAnnotationLineEndingStyle start,
                           TdxPDFAnnotationLineEndingStyle end) {
  // One style other than lesNone is enough to store both names, since the reader expects an array
  // of exactly two.
  if (start == lesNone && end == lesNone) return;
  auto name = [](TdxPDFAnnotationLineEndingStyle style) {
    // A value outside the enum's range is written as "None" instead of indexing past the table.
    return style >= lesNone && style <= lesSlash ? kLineEndingNames[style]
                                                 : kLineEndingNames[lesNone];
  };
  auto array = MakeRef<TdxPDFArray>();
  // Start goes first, then end: TryGetLineEndingStyle reads them back by position.
  array->AddName(name(start));
  array->AddName(name(end));
  Add(key, array);
}

void TdxPDFDictionary::Add(std::string_view key, TdxPDFSignatureFlags flags) {
  // The flags are stored as a sum: 1 for sfSignaturesExist, 2 for sfAppendOnly, 3 for both. With
  // neither set, 0 is still stored.
  int32_t value =
      (flags.Contains(sfSignaturesExist) ? 1 : 0) + (flags.Contains(sfAppendOnly) ? 2 : 0);
  Add(key, MakeRef<TdxPDFInteger>(value));
}

void TdxPDFDictionary::Add(std::string_view key, const TdxRectF& rect, bool skipIfNull,
                           bool check) {
  if (skipIfNull && rect == TdxRectF()) return;
  Add(key, TdxPDFUtils::RectToArray(rect, check));
}

void TdxPDFDictionary::Add(std::string_view key, const TdxRectF& rect,
                           const TdxRectF& defaultValue) {
  // Coordinates are compared with a tolerance of 0.001, so tiny differences from the default are
  // not written.
  if (TdxPDFUtils::RectIsEqual(rect, defaultValue, 0.001f)) return;
  // The first true also skips a null rectangle, even if the default is another one; the second has
  // Bottom and Top put in order.
  Add(key, rect, true, true);
}

void TdxPDFDictionary::Add(std::string_view key, const TdxPDFRectangle& rect, bool skipIfNull) {
  if (skipIfNull && rect.IsNull()) return;
  // Left, bottom, right, top is the order in which the getters expect the four numbers.
  Add(key,
      MakeRef<TdxPDFArray>(std::vector<float>{rect.FLeft, rect.FBottom, rect.FRight, rect.FTop}));
}

void TdxPDFDictionary::Add(std::string_view key, const TdxPDFTransformationMatrix& matrix,
                           bool skipNullOrIdentity) {
  // Leaving out the identity loses nothing, as GetMatrix returns the identity for a missing key.
  if (skipNullOrIdentity && (matrix.IsNull() || matrix.IsIdentity())) return;
  Add(key, TdxPDFUtils::MatrixToArray(matrix));
}

void TdxPDFDictionary::AddQuadrilateralArray(
    const std::vector<TdxPDFQuadrilateral>& quadrilaterals) {
  if (quadrilaterals.empty()) return;
  auto array = MakeRef<TdxPDFArray>();
  for (const TdxPDFQuadrilateral& quadrilateral : quadrilaterals)
    array->Add(quadrilateral.GetAsArray());
  // The key is fixed, matching the one GetQuadrilateralArray reads.
  Add("QuadPoints", array);
}

void TdxPDFDictionary::AddDate(std::string_view key, const TdxPDFDateTime& date) {
  // A null date stores nothing, and GetDate then gives the null date for the missing key.
  if (!date.IsNull()) Add(key, MakeRef<TdxPDFString>(date.ToPDFText()));
}
