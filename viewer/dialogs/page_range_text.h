#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The most page numbers one text may give: a text of many long ranges is
// refused before anything is expanded.
inline constexpr int64_t MaxPageRangeNumbers = 1 << 20;

// Reads a page-range text such as "1,3,5-12": blanks are dropped, pieces
// between commas are numbers or ascending ranges, in the order given,
// duplicates kept. A range is checked against the largest number allowed
// (and the whole text against MaxPageRangeNumbers) before it is expanded,
// with 64-bit counts. Any problem gives an empty list; true when the list
// is not empty.
bool ParsePageRanges(const QString& text, std::vector<int>& numbers, int64_t maxNumber = INT32_MAX);
// One "a-b" piece; the same rules.
bool ParsePageRange(const QString& text, std::vector<int>& numbers, int64_t maxNumber = INT32_MAX);
// The non-empty pieces between delimiters.
void SplitByDelimiter(const QString& text, QChar delimiter, QStringList& pieces);
