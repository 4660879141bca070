/*
 * Checks the page range text in both directions through tables of cases: parsing alone, parsing
 * against a page count, and writing numbers back as text. Order and repeats count in each table,
 * so the comparisons are of whole vectors and not of sets.
 */
#include "viewer/page_range_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TNumbers = std::vector<int>;

struct TReadCase {
  std::string Text;
  TNumbers Numbers;  // empty: invalid
};

TEST(PageRangeText, ReadsTheTable) {
  const TReadCase cases[] = {
      {"1,3,5-12", {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"5,1,5", {5, 1, 5}},
      {"2 - 4", {2, 3, 4}},
      {"1 2", {12}},
      {"3-3", {3}},
      {"5-3", {}},
      {"0", {0}},
      {"-3", {}},
      {"1-2-3", {}},
      {"2-", {}},
      {"-", {}},
      {"1,,2", {1, 2}},
      {",1,", {1}},
      {"1,x", {}},
      {"", {}},
      {"   ", {}},
      {"1\t2", {}},
      {"2147483647", {2147483647}},
      {"2147483648", {}},
      {"99999999999999999999", {}},
      // A range past the sheet limit is refused before anything is expanded.
      {"1-2000000000", {}},
      {"1-600000,1-600000", {}},
  };
  for (const TReadCase& c : cases) {
    // The 42 stands for an earlier result: a refused text must empty the vector, since {42} would
    // not equal the expected {}.
    TNumbers numbers{42};
    bool result = TdxPageRangeText::ParsePageRanges(c.Text, numbers);
    EXPECT_EQ(numbers, c.Numbers) << '"' << c.Text << '"';
    // Success goes with a non-empty list, so "" fails, while "0" succeeds with {0} because no page
    // count applies here.
    EXPECT_EQ(result, !c.Numbers.empty()) << '"' << c.Text << '"';
  }
}

TEST(PageRangeText, ChecksAgainstThePageCountBeforeExpanding) {
  struct TCase {
    std::string Text;
    int PageCount;
    TdxPageRangeText::TCheck Check;
    TNumbers Numbers;
  } const cases[] = {
      {"2-4, 7", 9, TdxPageRangeText::prcValid, {2, 3, 4, 7}},
      {"3,1", 3, TdxPageRangeText::prcValid, {3, 1}},
      {"1-9", 9, TdxPageRangeText::prcValid, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"0", 9, TdxPageRangeText::prcOutOfRange, {}},
      {"10", 9, TdxPageRangeText::prcOutOfRange, {}},
      {"1-2000000000", 9, TdxPageRangeText::prcOutOfRange, {}},
      {"1,x", 9, TdxPageRangeText::prcInvalid, {}},
      {"12,x", 9, TdxPageRangeText::prcInvalid, {}},
      {"5-3", 9, TdxPageRangeText::prcInvalid, {}},
      {"", 9, TdxPageRangeText::prcInvalid, {}},
      {"1", 0, TdxPageRangeText::prcOutOfRange, {}},
  };
  for (const TCase& c : cases) {
    TNumbers numbers{42};
    // Bad syntax outranks a bad number: with 9 pages "12,x" is prcInvalid although 12 alone would
    // be prcOutOfRange.
    EXPECT_EQ(TdxPageRangeText::ReadPageNumbers(c.Text, c.PageCount, numbers), c.Check)
        << '"' << c.Text << '"';
    EXPECT_EQ(numbers, c.Numbers) << '"' << c.Text << '"';
  }
}

TEST(PageRangeText, WritesWhatItReadsBack) {
  // A run goes on only while the next number is one higher, so {1, 2, 2, 3} breaks at the repeated
  // 2.
  const std::pair<TNumbers, std::string> cases[] = {
      {{}, ""},
      {{5}, "5"},
      {{1, 2, 3, 5}, "1-3,5"},
      {{2, 3, 4, 7}, "2-4,7"},
      {{3, 2, 1}, "3,2,1"},
      {{5, 1, 5}, "5,1,5"},
      {{1, 2, 2, 3}, "1-2,2-3"},
  };
  for (const auto& [numbers, text] : cases) {
    EXPECT_EQ(TdxPageRangeText::Write(numbers), text);
    TNumbers back;
    // The result is ignored because the empty list writes "", which the parser refuses, yet back
    // is still empty as expected.
    TdxPageRangeText::ParsePageRanges(text, back);
    EXPECT_EQ(back, numbers) << text;
  }
}

}  // namespace
