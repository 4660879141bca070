/*
 * Turns parsed PDF objects, raw bytes and numbers into plain C++ values and text, and formats
 * numbers, sizes and page lists as text. The functions keep no state between calls; only the
 * resource repository, which supplies user texts, is shared. Most conversions answer unsuitable
 * input with a fallback: the undefined number, the caller's default or an empty string. The
 * range-checked array helpers and the hex digit reader throw through Abort instead. Decoded text
 * is UTF-8, so code that cuts or scans it works on whole byte sequences.
 */
#include "pdf/base/utils/pdf_utils.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstring>
#include <new>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_texts.h"
#include "platform/atomic_file.h"
#include "platform/guid.h"
#include "platform/resource_strings.h"
#include "platform/stream.h"
#include "platform/text_encoding.h"

namespace {

// Casting a double outside the int32 range is undefined behaviour, so NaN and both limits are
// handled before the cast. The cast drops the fraction; callers that want rounding do it first.
int32_t ClampToInt32(double value) {
  if (std::isnan(value)) return dxPDFUndefinedNumber;
  if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Infinities and values such as 1e300 end at plus or minus FLT_MAX, so the result is always
// finite.
float ClampToSingle(double value) {
  if (std::isnan(value)) return static_cast<float>(dxPDFUndefinedNumber);
  return static_cast<float>(std::clamp<double>(value, -FLT_MAX, FLT_MAX));
}

// The view borrows the vector's memory and must not outlive it or a resize. A count past the end
// is shortened to the vector's size.
std::string_view View(const TBytes& bytes, size_t count) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()),
                          std::min(count, bytes.size()));
}

std::string_view View(const TBytes& bytes) {
  return View(bytes, bytes.size());
}

// The length in bytes of the UTF-8 sequence that starts with this byte.
size_t Utf8SequenceLength(uint8_t lead) {
  // Continuation bytes (0x80 to 0xBF) count as length 1, so a scan over malformed text still
  // advances.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string IntToStr(int64_t value) {
  // The longest int64_t text is 20 characters, sign included, so to_chars cannot run out of room.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// "##0.##": at most two decimals, trailing zeros and point dropped.
std::string FormatTwoDecimals(double value) {
  // The largest double has 309 digits before the point; with sign, point and two decimals it still
  // fits.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  std::string text(buffer, result.ptr);
  // The text always has a point, which stops this search before the zeros of the whole part:
  // "12.50" becomes "12.5" and "100.00" becomes "100".
  size_t end = text.find_last_not_of('0');
  if (text[end] == '.') --end;
  text.erase(end + 1);
  // A small negative value such as -0.001 is formatted as "-0.00" and cut to "-0", so the sign is
  // dropped here.
  return text == "-0" ? "0" : text;
}

// "##0,###": thousands grouped with ",".
std::string FormatGrouped(int64_t value) {
  std::string digits = IntToStr(value);
  size_t start = digits[0] == '-' ? 1 : 0;
  // Commas go in from the right, so the positions still to be visited do not shift: "1234567"
  // becomes "1234,567", then "1,234,567". Starting after the sign keeps "-123" from turning into
  // "-,123".
  for (size_t i = digits.size(); i > start + 3;) {
    i -= 3;
    digits.insert(i, 1, ',');
  }
  return digits;
}

// A viewer text through the resource repository, with its built-in value
// until the viewer's table is registered.
std::string SizeUnitText(const char* id, const char* builtIn) {
  std::string text = TdxResourceStringsRepository::Instance().GetText(id);
  // Getting the identifier itself back is taken to mean that no text is registered for it.
  return text == id ? builtIn : text;
}

// Copies raw memory, so T must be trivially copyable. Source and destination may be the same
// vector with overlapping ranges, because memmove allows that. The destination is never resized
// and must already have room.
template <class T>
void CopyElements(const std::vector<T>& source, int64_t sourceIndex, std::vector<T>& destination,
                  int64_t count, int64_t destinationIndex) {
  if (count <= 0) return;
  auto inside = [count](int64_t index, size_t size) {
    // Comparing count with the space left, instead of adding it to index, cannot overflow. With
    // size 10 and index 8, a count of 2 passes and 3 fails.
    return index >= 0 && index <= static_cast<int64_t>(size) &&
           count <= static_cast<int64_t>(size) - index;
  };
  if (!inside(sourceIndex, source.size()) || !inside(destinationIndex, destination.size()))
    TdxPDFUtils::Abort();
  std::memmove(destination.data() + destinationIndex, source.data() + sourceIndex,
               static_cast<size_t>(count) * sizeof(T));
}

}  // namespace

void TdxPDFUtils::Abort() {
  throw EdxPDFAbortException();
}

// Rethrows the stored exception to learn its type. Running out of memory and cancellation count as
// fatal; everything else does not. The pointer must hold an exception, since rethrowing a null one
// is undefined.
bool TdxPDFUtils::IsFatal(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const EdxPDFCanceledException&) {
    return true;
  } catch (...) {
    return false;
  }
}

void TdxPDFUtils::RaiseNotImplementedException() {
  RaiseException("Not implemented");
}

std::string TdxPDFUtils::InvalidFormatMessage() {
  return dxPDFGetText(sdxPDFDocumentInvalidFormatMessage);
}

// Conversions from PDF objects.

double TdxPDFUtils::ConvertToDouble(const TdxPDFBase* object) {
  auto* number = PDFCast<TdxPDFNumericObject>(object);
  return number ? number->AsDouble() : dxPDFUndefinedNumber;
}

// The default applies only when the object is missing or is not a TdxPDFBase. A TdxPDFBase that is
// not numeric gives dxPDFUndefinedNumber, not the default.
double TdxPDFUtils::ConvertToDouble(const TdxPDFReferencedObject* object, double defaultValue) {
  auto* base = dynamic_cast<const TdxPDFBase*>(object);
  return base ? ConvertToDouble(base) : defaultValue;
}

float TdxPDFUtils::ConvertToSingle(const TdxPDFBase* object) {
  // A missing or null object has its own result, -2^31, which a float holds exactly. An object of
  // another non-numeric type gives the undefined number below.
  if (!object || object->ObjectType() == otNull) return -2147483648.0f;
  auto* number = PDFCast<TdxPDFNumericObject>(object);
  return number ? ClampToSingle(number->AsDouble()) : static_cast<float>(dxPDFUndefinedNumber);
}

int32_t TdxPDFUtils::ConvertToInt(const TdxPDFBase* object) {
  // Integers are clamped directly, without a detour through double that could lose digits. Other
  // numbers are rounded to nearest with ties to even in the default rounding mode: 2.5 gives 2 and
  // 3.5 gives 4.
  if (auto* integer = PDFCast<TdxPDFInteger>(object)) return ClampToInt32(integer->Value());
  if (auto* number = PDFCast<TdxPDFNumericObject>(object))
    return ClampToInt32(std::nearbyint(number->AsDouble()));
  return dxPDFUndefinedNumber;
}

// Accepts integer objects only: a real, even 3.0, gives the default.
int32_t TdxPDFUtils::ConvertToInt(const TdxPDFBase* object, int32_t defaultValue) {
  auto* integer = PDFCast<TdxPDFInteger>(object);
  return integer ? ClampToInt32(integer->Value()) : defaultValue;
}

int32_t TdxPDFUtils::ConvertToInt(double value) {
  return ClampToInt32(std::trunc(value + 0.5));
}

bool TdxPDFUtils::ConvertToBoolean(const TdxPDFBase* object, bool defaultValue) {
  auto* boolean = PDFCast<TdxPDFBoolean>(object);
  return boolean ? boolean->Value() : defaultValue;
}

std::string TdxPDFUtils::ConvertToStr(const TdxPDFBase* object) {
  auto* string = PDFCast<TdxPDFString>(object);
  return string ? string->Value() : std::string();
}

std::string TdxPDFUtils::ConvertToStr(const TdxPDFReferencedObject* object) {
  return ConvertToStr(dynamic_cast<const TdxPDFBase*>(object));
}

// Wraps modulo 256 instead of clamping: 257 gives 1 and -1 gives 255. fmod keeps the sign of its
// argument, hence the correction for negative remainders.
uint8_t TdxPDFUtils::ConvertToByte(double value) {
  if (!std::isfinite(value)) return 0;
  double low = std::fmod(std::nearbyint(value), 256.0);
  if (low < 0) low += 256.0;
  return static_cast<uint8_t>(low);
}

bool TdxPDFUtils::IsReference(const TdxPDFBase* object) {
  return object && object->ObjectType() == otIndirectReference;
}

std::vector<double> TdxPDFUtils::ArrayToDoubleArray(const TdxPDFArray* array) {
  std::vector<double> result;
  if (!array) return result;
  result.reserve(static_cast<size_t>(array->Count()));
  // Non-numeric elements become the undefined number instead of being skipped, so result positions
  // match array positions.
  for (const auto& element : array->ElementList()) result.push_back(ConvertToDouble(element.get()));
  return result;
}

std::vector<std::string> TdxPDFUtils::ToArray(const std::vector<std::string>* list) {
  return list ? *list : std::vector<std::string>();
}

// Texts and bytes.

std::string TdxPDFUtils::ConvertToStr(const TBytes& bytes) {
  return IsUnicode(bytes) ? TdxPDFString::DecodeText(View(bytes))
                          : TextEncoding::DecodeWindows1252(View(bytes));
}

std::string TdxPDFUtils::ConvertToText(const TBytes& bytes) {
  return TdxPDFString::DecodeText(View(bytes));
}

std::string TdxPDFUtils::ConvertToUnicode(const TBytes& bytes) {
  // The length parameter is an int, so a larger size is capped before the cast.
  return ConvertToStr(bytes, static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX)));
}

// Decodes at most length bytes as big-endian UTF-16 and drops the first character, whatever it is,
// so callers pass bytes that start with a byte order mark.
std::string TdxPDFUtils::ConvertToStr(const TBytes& bytes, int length) {
  std::string text;
  if (length <= 0 ||
      !TextEncoding::TryDecodeUtf16BE(View(bytes, static_cast<size_t>(length)), text) ||
      text.empty())
    return {};
  // The first character may take several UTF-8 bytes: a byte order mark is EF BB BF, so three
  // bytes go.
  return text.substr(Utf8SequenceLength(static_cast<uint8_t>(text[0])));
}

std::string TdxPDFUtils::ConvertToBigEndianUnicode(const TBytes& bytes) {
  std::string text;
  return TextEncoding::TryDecodeUtf16BE(View(bytes), text) ? text : std::string();
}

std::string TdxPDFUtils::ConvertToBigEndianUnicode(const TBytes& bytes, int index, int count) {
  // Both values are known to be non-negative before the casts, so the unsigned sum cannot wrap. An
  // index equal to the size is accepted with a count of 0.
  if (index < 0 || count < 0 ||
      static_cast<size_t>(index) + static_cast<size_t>(count) > bytes.size())
    return {};
  std::string text;
  std::string_view range(reinterpret_cast<const char*>(bytes.data()) + index,
                         static_cast<size_t>(count));
  return TextEncoding::TryDecodeUtf16BE(range, text) ? text : std::string();
}

std::string TdxPDFUtils::ConvertToASCIIString(const TBytes& bytes) {
  std::string text;
  return TextEncoding::TryDecodeAscii(View(bytes), text) ? text : std::string();
}

std::string TdxPDFUtils::ConvertToUTF8String(const TBytes& bytes) {
  return TextEncoding::IsValidUtf8(View(bytes)) ? BytesToString(bytes) : std::string();
}

std::string TdxPDFUtils::ConvertToString(const TBytes& bytes) {
  // Bytes below 0x80 mean the same in both encodings, so UTF-8 is tested only when higher bytes
  // occur. C3 A9 is valid UTF-8 and kept as it is; a lone E9 is not and is read as Windows-1252.
  bool ascii = std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b < 0x80; });
  if (!ascii && TextEncoding::IsValidUtf8(View(bytes))) return BytesToString(bytes);
  return TextEncoding::DecodeWindows1252(View(bytes));
}

bool TdxPDFUtils::IsUnicodeString(std::string_view text) {
  // The limit is 126, so the DEL character (127) counts too, along with every byte of a multi-byte
  // UTF-8 character.
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<uint8_t>(c) > 126; });
}

bool TdxPDFUtils::StartsWith(std::string_view text, std::string_view prefix) {
  // An empty prefix never matches, unlike in std::string_view::starts_with. EndsWith treats an
  // empty suffix the same way.
  return !prefix.empty() && text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool TdxPDFUtils::EndsWith(std::string_view text, std::string_view suffix) {
  return !suffix.empty() && text.size() >= suffix.size() &&
         text.substr(text.size() - suffix.size()) == suffix;
}

// Cuts the text at each character found in delimiters. Neighbouring delimiters give empty parts,
// so "a,,b" yields "a", "" and "b", and a delimiter at the end gives an empty last part.
std::vector<std::string> TdxPDFUtils::Split(std::string_view text, std::string_view delimiters,
                                            int count) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  // Each delimiter character as its UTF-8 bytes.
  std::vector<std::string> characters;
  for (size_t i = 0; i < delimiters.size();) {
    // The minimum keeps a sequence cut off at the end of delimiters from reaching past it.
    size_t length =
        std::min(Utf8SequenceLength(static_cast<uint8_t>(delimiters[i])), delimiters.size() - i);
    characters.emplace_back(delimiters.substr(i, length));
    i += length;
  }
  if (characters.empty()) return {std::string(text)};
  // With a single delimiter character the count is ignored and every part is returned. With more,
  // only the first count parts are kept and the rest of the text is dropped.
  if (characters.size() < 2) count = -1;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    size_t matched = 0;
    for (const auto& c : characters)
      if (text.compare(i, c.size(), c) == 0) {
        matched = c.size();
        break;
      }
    if (matched == 0) {
      ++i;
      continue;
    }
    parts.emplace_back(text.substr(start, i - start));
    i += matched;
    start = i;
  }
  parts.emplace_back(text.substr(start));
  if (count >= 0 && static_cast<size_t>(count) < parts.size())
    parts.resize(static_cast<size_t>(count));
  return parts;
}

std::vector<std::string> TdxPDFUtils::SplitFieldName(std::string_view fullName) {
  // Cuts at the first point only: "a.b.c" gives "a" and "b.c".
  return CustomSplitFieldName(fullName, ".", 2);
}

std::vector<std::string> TdxPDFUtils::CustomSplitFieldName(std::string_view text,
                                                           std::string_view delimiter, int count) {
  std::vector<std::string> parts;
  if (delimiter.empty() || text.empty() || count <= 0 || text.size() < delimiter.size())
    return parts;
  size_t position = 0;
  // Makes at most count - 1 cuts, so the last part keeps the remaining text with its delimiters,
  // where Split would drop it.
  while (parts.size() + 1 < static_cast<size_t>(count)) {
    size_t found = text.find(delimiter, position);
    if (found == std::string_view::npos) break;
    parts.emplace_back(text.substr(position, found - position));
    position = found + delimiter.size();
  }
  // When the final cut used up the text, the delimiter at the end still closes an empty part: "a."
  // with count 2 gives "a" and "".
  if (position < text.size())
    parts.emplace_back(text.substr(position));
  else if (EndsWith(text, delimiter))
    parts.emplace_back();
  return parts;
}

std::string TdxPDFUtils::GenerateGUID() {
  return GuidToHex(CreateGuid()).substr(0, 31);
}

// A line is returned only once its CR or LF has been read; reaching the end of the stream first
// gives an empty string. For a CR LF pair the LF stays in the stream, so the next call returns an
// empty line.
std::string TdxPDFUtils::ReadLine(TStream& stream) {
  std::string line;
  uint8_t b;
  while (stream.Read(&b, 1) == 1) {
    if (b == '\r' || b == '\n') return line;
    line += static_cast<char>(b);
  }
  return {};
}

std::string TdxPDFUtils::FormatFileSize(int64_t size, bool automatic) {
  std::string bytes = SizeUnitText("sdxPDFViewerBytes", "Bytes");
  if (!automatic) return FormatGrouped(size) + " " + bytes;
  const double value = static_cast<double>(size);
  // The limits are exclusive: 1024 stays "1024 Bytes", 1536 gives "1.5 KB" and exactly 1048576
  // gives "1024 KB".
  if (size > 1073741824)
    return FormatTwoDecimals(value / 1073741824.0) + " " +
           SizeUnitText("sdxPDFViewerGigaBytes", "GB");
  if (size > 1048576)
    return FormatTwoDecimals(value / 1048576.0) + " " + SizeUnitText("sdxPDFViewerMegaBytes", "MB");
  if (size <= 1024) return IntToStr(size) + " " + bytes;
  return FormatTwoDecimals(value / 1024.0) + " " + SizeUnitText("sdxPDFViewerKiloBytes", "KB");
}

// Returns 0 to 15, for example 11 for 'b'. Any other byte throws through Abort.
int TdxPDFUtils::ByteToHexDigit(uint8_t c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  Abort();
}

// Names of enumerations.

std::string TdxPDFUtils::ConvertToStr(TdxPDFVersion version) {
  if (version < v1_0 || version > v1_7) return {};
  // The minor digit is the distance from v1_0, so the enumerators must stay consecutive and in
  // order.
  return "1." + IntToStr(static_cast<int>(version) - v1_0);
}

namespace {
// Indexed by the enumeration's value in both directions, so the order must match
// TdxPDFRenderingIntent and its first value must be 0.
constexpr const char* kRenderingIntentNames[] = {"AbsoluteColorimetric", "RelativeColorimetric",
                                                 "Saturation", "Perceptual"};
}

std::string TdxPDFUtils::ConvertToStr(TdxPDFRenderingIntent intent) {
  if (intent < riAbsoluteColorimetric || intent > riPerceptual) return {};
  return kRenderingIntentNames[intent];
}

TdxPDFRenderingIntent TdxPDFUtils::ConvertToRenderingIntent(std::string_view name) {
  for (int i = riAbsoluteColorimetric; i <= riPerceptual; ++i)
    if (name == kRenderingIntentNames[i]) return static_cast<TdxPDFRenderingIntent>(i);
  // Unknown names, including ones that differ only in case, fall back to the first intent.
  return riAbsoluteColorimetric;
}

// Array helpers.

void TdxPDFUtils::CopyData(const std::vector<uint8_t>& source, int64_t sourceIndex,
                           std::vector<uint8_t>& destination, int64_t count,
                           int64_t destinationIndex) {
  CopyElements(source, sourceIndex, destination, count, destinationIndex);
}

void TdxPDFUtils::CopyData(const std::vector<uint16_t>& source, int64_t sourceIndex,
                           std::vector<uint16_t>& destination, int64_t count,
                           int64_t destinationIndex) {
  CopyElements(source, sourceIndex, destination, count, destinationIndex);
}

void TdxPDFUtils::CopyData(const std::vector<uint32_t>& source, int64_t sourceIndex,
                           std::vector<uint32_t>& destination, int64_t count,
                           int64_t destinationIndex) {
  CopyElements(source, sourceIndex, destination, count, destinationIndex);
}

void TdxPDFUtils::CopyData(const std::vector<uint64_t>& source, int64_t sourceIndex,
                           std::vector<uint64_t>& destination, int64_t count,
                           int64_t destinationIndex) {
  CopyElements(source, sourceIndex, destination, count, destinationIndex);
}

void TdxPDFUtils::DeleteData(int64_t index, int64_t count, TBytes& bytes) {
  if (count <= 0) return;
  int64_t size = static_cast<int64_t>(bytes.size());
  // Erasing through iterators outside the vector is undefined, so the range is checked first. A
  // count of zero or less has already returned, whatever the index.
  if (index < 0 || index > size || count > size - index) Abort();
  bytes.erase(bytes.begin() + index, bytes.begin() + index + count);
}

void TdxPDFUtils::ClearData(TBytes& bytes) {
  std::fill(bytes.begin(), bytes.end(), 0);
}

// Pages.

std::vector<int> TdxPDFUtils::ConvertToPageIndexes(int pageCount) {
  std::vector<int> indexes;
  for (int i = 0; i < pageCount; ++i) indexes.push_back(i);
  return indexes;
}

bool TdxPDFUtils::IsPageRangeValid(const std::vector<int>& pageNumbers, int pageCount,
                                   bool zeroBased) {
  if (pageNumbers.empty()) return false;
  // Checking the two extremes covers the whole list, which need not be sorted.
  auto [smallest, largest] = std::minmax_element(pageNumbers.begin(), pageNumbers.end());
  int first = zeroBased ? 0 : 1;
  // For 10 pages the valid numbers are 0 to 9 or 1 to 10. The subtraction is done in 64 bits so
  // that it cannot overflow for any pageCount.
  int64_t last = zeroBased ? int64_t{pageCount} - 1 : pageCount;
  return *smallest >= first && *largest <= last;
}

// Joins runs that step by +1 or -1 and keeps the given order: 1, 2, 3, 5, 9, 8, 7 becomes
// "1-3,5,9-7". Nothing is sorted or merged, so a repeated page is written again: 3, 3 gives "3,3".
std::string TdxPDFUtils::ConvertToPageRanges(const std::vector<int>& pageNumbers) {
  std::string result;
  size_t n = pageNumbers.size();
  if (n == 0) return result;
  auto step = [&](size_t i) { return int64_t{pageNumbers[i]} - pageNumbers[i - 1]; };
  result = IntToStr(pageNumbers[0]);
  for (size_t i = 1; i < n;) {
    int64_t difference = step(i);
    if (difference == 1 || difference == -1) {
      // The run's first page is already in the text, so only its last page is added after the
      // dash.
      size_t last = i;
      while (last + 1 < n && step(last + 1) == difference) ++last;
      result += '-';
      result += IntToStr(pageNumbers[last]);
      i = last + 1;
      // A run that ends the list leaves no next page to read below.
      if (i >= n) break;
    }
    result += ',';
    result += IntToStr(pageNumbers[i]);
    ++i;
  }
  return result;
}

// Files.

void TdxPDFUtils::SaveToFile(const std::string& fileName, const TBytes& bytes) {
  WriteFileAtomically(fileName, bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Numbers.

std::string TdxPDFUtils::FormatPDFNumber(double value) {
  // PDF has no notation for infinity or NaN.
  if (!std::isfinite(value)) return "0";
  // Reals are read in single precision: a larger one would not read back.
  value = std::clamp<double>(value, -FLT_MAX, FLT_MAX);
  // to_chars ignores the process locale, which the GUI sets.
  char buffer[400];
  // Fixed notation matters because PDF numbers cannot have an exponent. Six decimals are kept, so
  // 0.0000001 comes out as zero.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  std::string text(buffer, result.ptr);
  // Drop trailing zeros and the point with them.
  size_t point = text.find('.');
  if (point != std::string::npos) {
    size_t end = text.find_last_not_of('0');
    // When only zeros follow the point, the point goes too: "10.000000" becomes "10", while
    // "1.500000" becomes "1.5".
    if (end == point) end = point - 1;
    text.erase(end + 1);
  }
  // Tiny negative values round to "-0.000000" and arrive here as "-0".
  if (text == "-0") text = "0";
  // A whole number past 64 bits written without a point reads as an integer that
  // overflows other readers (and saturates ours): it stays a real.
  if (std::fabs(value) >= 9223372036854775808.0 && text.find('.') == std::string::npos)
    text += ".0";
  return text;
}

double TdxPDFUtils::RoundToSixDecimals(double value) {
  // Uses the same precision that FormatPDFNumber writes: 1.23456789 becomes 1.234568.
  return std::nearbyint(value * 1e6) / 1e6;
}
