/*
 * Turns typed page ranges into lists of numbers. ParsePageRanges splits the text at commas, reads
 * each piece as a number or a range into runs, and expands the runs only when all of them have
 * passed the limits. ParsePageRange does the same for a single range. Both clear the output first,
 * so a refused text leaves it empty.
 */
#include "viewer/dialogs/page_range_text.h"

#include <QStringList>

namespace {

// A whole decimal number of 32 bits, 0 or more.
bool ReadNumber(const QString& text, int64_t& value) {
  // Ten digits are enough for INT32_MAX and can't overflow the 64-bit sum.
  if (text.isEmpty() || text.size() > 10) return false;
  value = 0;
  for (QChar c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c.unicode() - '0');
  }
  return value <= INT32_MAX;
}

// Splits at the first dash, so "1-2-3", "5-" and "-5" all fail in ReadNumber.
bool ReadRange(const QString& text, int64_t& first, int64_t& last) {
  int dash = text.indexOf('-');
  if (dash < 0) return false;
  return ReadNumber(text.left(dash), first) && ReadNumber(text.mid(dash + 1), last) &&
         first <= last;
}

}  // namespace

void SplitByDelimiter(const QString& text, QChar delimiter, QStringList& pieces) {
  for (const QString& piece : text.split(delimiter))
    if (!piece.isEmpty()) pieces.append(piece);
}

bool ParsePageRange(const QString& text, std::vector<int>& numbers, int64_t maxNumber) {
  numbers.clear();
  int64_t first = 0, last = 0;
  if (!ReadRange(text, first, last) || last > maxNumber || last - first + 1 > MaxPageRangeNumbers)
    return false;
  for (int64_t n = first; n <= last; ++n) numbers.push_back(static_cast<int>(n));
  return true;
}

bool ParsePageRanges(const QString& text, std::vector<int>& numbers, int64_t maxNumber) {
  numbers.clear();
  QString compact = text;
  compact.remove(' ');
  QStringList pieces;
  SplitByDelimiter(compact, ',', pieces);
  // Everything is read and counted first; nothing is expanded from a text
  // that would give too many numbers.
  int64_t total = 0;
  std::vector<std::pair<int64_t, int64_t>> runs;
  for (const QString& piece : pieces) {
    int64_t first = 0, last = 0;
    if (ReadNumber(piece, first)) {
      last = first;
    } else if (!ReadRange(piece, first, last)) {
      return false;
    }
    if (last > maxNumber) return false;
    // For "1,3,5-12" the total goes 1, 2, 10. Checking it after each piece keeps it small.
    total += last - first + 1;
    if (total > MaxPageRangeNumbers) return false;
    runs.push_back({first, last});
  }
  numbers.reserve(static_cast<size_t>(total));
  for (auto [first, last] : runs)
    for (int64_t n = first; n <= last; ++n) numbers.push_back(static_cast<int>(n));
  return !numbers.empty();
}
