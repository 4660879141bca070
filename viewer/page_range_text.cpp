/*
 * Reads typed page ranges into a list of numbers and writes such a list back as text.
 * ParsePageRanges and Check share the same steps: remove spaces, split at commas, read each piece
 * as a first and last number. Both work out the total from those ends alone, so an oversized range
 * costs no memory. ReadPageNumbers joins them, expanding only a text that Check has passed.
 */
#include "viewer/page_range_text.h"

#include <cstdint>
#include <limits>

#include "viewer/viewer_limits.h"

namespace {

// Only the space character goes, and also inside a number: "1 2" reads as 12, while a tab makes
// its piece unreadable.
std::string WithoutBlanks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text)
    if (c != ' ') result += c;
  return result;
}

// A whole piece of decimal digits that fits 32 bits; -1 otherwise.
int64_t ReadNumber(const std::string& text) {
  if (text.empty()) return -1;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    // Tested after every digit, so the 64-bit value cannot overflow however long the text is.
    if (value > std::numeric_limits<int32_t>::max()) return -1;
  }
  return value;
}

// A piece as its first and last number; false when it is neither a number
// nor an ascending range.
bool ReadPiece(const std::string& piece, int64_t& first, int64_t& last) {
  first = last = ReadNumber(piece);
  if (first >= 0) return true;
  // Splits at the first dash. In "1-2-3" the second part is "2-3", which is no number, so the
  // piece fails; "5-" and "-5" fail on their empty part.
  size_t dash = piece.find('-');
  if (dash == std::string::npos) return false;
  first = ReadNumber(piece.substr(0, dash));
  last = ReadNumber(piece.substr(dash + 1));
  return first >= 0 && last >= 0 && first <= last;
}

}  // namespace

// The list is not emptied first. ",1,,2" adds "1" and "2".
void TdxPageRangeText::SplitByDelimiter(const std::string& text, char delimiter,
                                        std::vector<std::string>& list) {
  size_t start = 0;
  for (size_t at; (at = text.find(delimiter, start)) != std::string::npos; start = at + 1)
    if (at > start) list.push_back(text.substr(start, at - start));
  if (start < text.size()) list.push_back(text.substr(start));
}

// Spaces are not removed here, so "1 - 3" is refused.
bool TdxPageRangeText::ParsePageRange(const std::string& text, std::vector<int>& numbers) {
  numbers.clear();
  size_t dash = text.find('-');
  if (dash == std::string::npos) return false;
  int64_t first = ReadNumber(text.substr(0, dash)), last = ReadNumber(text.substr(dash + 1));
  // The range holds last - first + 1 numbers, so this lets through exactly the maximum and no
  // more.
  if (first < 0 || last < 0 || first > last || last - first >= TdxPDFViewerLimits::MaxPrintedSheets)
    return false;
  // The counter is 64 bits wide because last may be the largest int, which an int counter could
  // not step past.
  for (int64_t n = first; n <= last; ++n) numbers.push_back(static_cast<int>(n));
  return true;
}

bool TdxPageRangeText::ParsePageRanges(const std::string& text, std::vector<int>& numbers) {
  numbers.clear();
  std::vector<std::string> pieces;
  SplitByDelimiter(WithoutBlanks(text), ',', pieces);
  // Counted before expanding: a huge range is refused, not allocated.
  int64_t total = 0;
  for (const std::string& piece : pieces) {
    int64_t first, last;
    if (!ReadPiece(piece, first, last)) return false;
    total += last - first + 1;
    // Checked after each piece, so the sum stays small however many pieces follow.
    if (total > TdxPDFViewerLimits::MaxPrintedSheets) return false;
  }
  for (const std::string& piece : pieces) {
    int64_t first, last;
    // The result can be ignored: the first pass has already read every piece.
    ReadPiece(piece, first, last);
    for (int64_t n = first; n <= last; ++n) numbers.push_back(static_cast<int>(n));
  }
  // A text of only spaces and commas has no pieces and ends here as false.
  return !numbers.empty();
}

TdxPageRangeText::TCheck TdxPageRangeText::Check(const std::string& text, int pageCount) {
  std::vector<std::string> pieces;
  SplitByDelimiter(WithoutBlanks(text), ',', pieces);
  if (pieces.empty()) return prcInvalid;
  bool outOfRange = false;
  int64_t total = 0;
  for (const std::string& piece : pieces) {
    int64_t first, last;
    if (!ReadPiece(piece, first, last)) return prcInvalid;
    // Only noted, not returned, so a later syntax fault still wins: with 10 pages "99,x" is
    // invalid, not out of range.
    outOfRange = outOfRange || first < 1 || last > pageCount;
    total += last - first + 1;
  }
  // Comes before the size test: "1-2000000000" for 10 pages is out of range.
  if (outOfRange) return prcOutOfRange;
  return total > TdxPDFViewerLimits::MaxPrintedSheets ? prcInvalid : prcValid;
}

TdxPageRangeText::TCheck TdxPageRangeText::ReadPageNumbers(const std::string& text, int pageCount,
                                                           std::vector<int>& numbers) {
  numbers.clear();
  TCheck check = Check(text, pageCount);
  if (check == prcValid) ParsePageRanges(text, numbers);
  return check;
}

// 1, 3, 5, 6, 7 becomes "1,3,5-7". Repeated or falling numbers end a run, so 3, 3, 2 becomes
// "3,3,2". The difference is taken in 64 bits so that distant values cannot overflow.
std::string TdxPageRangeText::Write(const std::vector<int>& numbers) {
  std::string result;
  for (size_t i = 0; i < numbers.size();) {
    size_t last = i;
    while (last + 1 < numbers.size() && int64_t{numbers[last + 1]} - numbers[last] == 1) ++last;
    if (!result.empty()) result += ',';
    result += std::to_string(numbers[i]);
    if (last > i) result += '-' + std::to_string(numbers[last]);
    i = last + 1;
  }
  return result;
}
