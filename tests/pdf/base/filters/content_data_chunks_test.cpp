#include "pdf/base/filters/content_data_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/base_limits.h"
#include "tests/pdf/base/filters/filter_test_support.h"

namespace {

TBytes Bytes(const std::string& text) {
  return TBytes(text.begin(), text.end());
}

// A stream of the text through the filter named ("" for none); a Flate
// stream may be cut short, as a damaged file's is.
RefPtr<TdxPDFStream> Stream(const std::string& text, const std::string& filter = "",
                            size_t cut = 0) {
  auto dictionary = MakeRef<TdxPDFDictionary>();
  TBytes data = Bytes(text);
  if (filter == "FlateDecode") {
    data = TdxPDFFlateDecodeFilter::Encode(data);
    data.resize(data.size() - cut);
  } else if (filter == "ASCIIHexDecode") {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (char c : text) {
      hex += digits[static_cast<uint8_t>(c) >> 4];
      hex += digits[static_cast<uint8_t>(c) & 15];
    }
    data = Bytes(hex + ">");
  }
  if (!filter.empty()) dictionary->Add("Filter", MakeRef<TdxPDFName>(filter));
  return MakeRef<TdxPDFStream>(TSharedBytes(std::move(data)), dictionary);
}

// The text of a content stream of many commands, the number given in each.
std::string Commands(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(i) + " 0 0 RG 1 2 m 3 4 l S\n";
  return text;
}

// What the page reads when it holds each stream's whole decode: the streams
// each with a space after it, up to one that would reach the budget.
TBytes Whole(const std::vector<RefPtr<TdxPDFStream>>& streams) {
  TBytes result;
  for (const auto& stream : streams) {
    if (static_cast<int64_t>(result.size()) >= TdxPDFBaseLimits::MaxDecodedSize) break;
    TBytes data = stream->UncompressedData();
    if (static_cast<int64_t>(result.size() + data.size()) >= TdxPDFBaseLimits::MaxDecodedSize)
      break;
    result.insert(result.end(), data.begin(), data.end());
    result.push_back(' ');
  }
  return result;
}

// Flate streams past the count-ahead size are inflated as they are read, in
// chunks of any size, and give what their whole decode gives: one past the
// budget nothing, a damaged one what came before the damage; the page's
// budget ends the data before a stream that would reach it.
TEST(ContentDataChunks, ChunksOfAnySizeGiveWhatTheWholeDecodesGive) {
  struct TCountAhead {
    int64_t Saved = TdxPDFBaseLimits::DecodeCountAheadSize;
    TCountAhead() { TdxPDFBaseLimits::DecodeCountAheadSize = 4096; }
    ~TCountAhead() { TdxPDFBaseLimits::DecodeCountAheadSize = Saved; }
  } countAhead;
  const std::string large = Commands(600);  // some 15 KB
  struct TCase {
    const char* Name;
    std::vector<RefPtr<TdxPDFStream>> Streams;
    int64_t Budget;
  } cases[] = {
      {"plain, empty and hexadecimal streams",
       {Stream("q 1 0 0 1 0 0 cm"), Stream(""), Stream("Q", "ASCIIHexDecode")},
       TdxPDFBaseLimits::MaxDecodedSize},
      {"small and large Flate streams",
       {Stream("q", "FlateDecode"), Stream(large, "FlateDecode"), Stream("Q", "FlateDecode")},
       TdxPDFBaseLimits::MaxDecodedSize},
      {"a large stream cut short",
       {Stream(large, "FlateDecode", 40), Stream("Q")},
       TdxPDFBaseLimits::MaxDecodedSize},
      {"a large stream past the budget",
       {Stream(large, "FlateDecode"), Stream("Q")},
       static_cast<int64_t>(large.size()) - 10},
      {"a stream that would reach the budget",
       {Stream("q"), Stream(large, "FlateDecode")},
       static_cast<int64_t>(large.size()) + 2},
      {"the budget just not reached",
       {Stream("q"), Stream(large, "FlateDecode")},
       static_cast<int64_t>(large.size()) + 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFilterBudget budget(c.Budget);
    const TBytes expected = Whole(c.Streams);
    EXPECT_EQ(TdxPDFContentDataChunks(c.Streams).ReadAll(), expected);
    for (size_t size : {1, 7, 4096, 100000}) {
      TdxPDFContentDataChunks chunks(c.Streams);
      TBytes data;
      int reads = 0;
      while (chunks.Read(data, size)) ++reads;
      EXPECT_EQ(data, expected) << size;
      EXPECT_GE(int64_t(reads) * int64_t(size), int64_t(expected.size())) << size;
      EXPECT_FALSE(chunks.Read(data, size));
    }
  }
  // The large stream's cases above hold what they should.
  EXPECT_EQ(Whole({Stream(large, "FlateDecode"), Stream("Q")}).size(), large.size() + 3);
  TFilterBudget budget(static_cast<int64_t>(large.size()) - 10);
  EXPECT_EQ(Whole({Stream(large, "FlateDecode"), Stream("Q")}), Bytes(" Q "));
}

}  // namespace
