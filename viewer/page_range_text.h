#pragma once

#include <string>
#include <vector>

// Page numbers typed as a page-range text ("1,3,5-12") and written back.
// Numbers keep the text's order and its duplicates. Nothing is expanded
// beyond TdxPDFViewerLimits::MaxPrintedSheets numbers: such a text is invalid.
class TdxPageRangeText {
 public:
  enum TCheck { prcValid, prcInvalid, prcOutOfRange };

  // Blanks removed, split at commas, each piece a number (0 or more) or an
  // ascending range "a-b". Numbers is emptied first; true when it is not
  // empty afterwards. Any fault empties it; nothing is thrown.
  static bool ParsePageRanges(const std::string& text, std::vector<int>& numbers);
  // One "a-b" range (a <= b); an empty list and false otherwise.
  static bool ParsePageRange(const std::string& text, std::vector<int>& numbers);
  // Appends the non-empty pieces between delimiters.
  static void SplitByDelimiter(const std::string& text, char delimiter,
                               std::vector<std::string>& list);

  // Whether the text reads and every number lies in 1..pageCount, decided
  // before anything is expanded (a syntax fault wins over a range fault).
  static TCheck Check(const std::string& text, int pageCount);
  // Check, then ParsePageRanges; numbers stays empty unless valid.
  static TCheck ReadPageNumbers(const std::string& text, int pageCount, std::vector<int>& numbers);
  // Runs of numbers rising by one as "a-b", joined by ","; what the reader
  // reads back to the same list.
  static std::string Write(const std::vector<int>& numbers);
};
