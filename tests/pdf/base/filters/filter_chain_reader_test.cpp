#include "pdf/base/filters/filter_chain_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/base/filters/content_data_chunks.h"
#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "tests/pdf/base/filters/filter_test_support.h"

// The heap the address sanitizer's allocator holds; absent elsewhere.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

// Content-like text: commands with numbers that vary, runs that repeat.
TBytes Text(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += std::to_string(i * 7 % 613) + " " + std::to_string(i % 29) + " m ";
    text += i % 5 ? "(abc) Tj\n" : std::string(40 + i % 90, ' ') + "0 0 0 rg\n";
  }
  return TBytes(text.begin(), text.end());
}

TBytes HexOf(const TBytes& data) {
  TBytes out;
  for (uint8_t b : data) {
    out.push_back("0123456789abcdef"[b >> 4]);
    out.push_back("0123456789ABCDEF"[b & 15]);
    if (out.size() % 61 == 0) out.push_back('\n');
  }
  out.push_back('>');
  return out;
}

TBytes Base85(const TBytes& data) {
  TBytes out;
  for (size_t i = 0; i < data.size(); i += 4) {
    uint32_t value = 0;
    const size_t count = std::min<size_t>(4, data.size() - i);
    for (size_t j = 0; j < 4; ++j) value = value << 8 | (j < count ? data[i + j] : 0);
    if (value == 0 && count == 4) {
      out.push_back('z');
      continue;
    }
    char digits[5];
    for (int j = 4; j >= 0; --j, value /= 85) digits[j] = static_cast<char>('!' + value % 85);
    out.insert(out.end(), digits, digits + count + 1);
    if (i % 64 == 0) out.push_back('\r');
  }
  out.push_back('~');
  out.push_back('>');
  return out;
}

// Runs of repeated bytes as repeats, the rest as literal runs.
TBytes RunLength(const TBytes& data) {
  TBytes out;
  for (size_t i = 0; i < data.size();) {
    size_t run = 1;
    while (i + run < data.size() && run < 128 && data[i + run] == data[i]) ++run;
    if (run > 2) {
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(data[i]);
    } else {
      run = std::min<size_t>(data.size() - i, 1 + i % 128);
      out.push_back(static_cast<uint8_t>(run - 1));
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                 data.begin() + static_cast<std::ptrdiff_t>(i + run));
    }
    i += run;
  }
  out.push_back(128);
  return out;
}

// The encoding of the data for a filter chain given in decoding order.
TBytes Encode(TBytes data, const std::vector<std::string>& filters) {
  for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
    if (*it == "FlateDecode") data = TdxPDFFlateDecodeFilter::Encode(data);
    if (*it == "LZWDecode") data = EncodeLZW(data, true);
    if (*it == "ASCIIHexDecode") data = HexOf(data);
    if (*it == "ASCII85Decode") data = Base85(data);
    if (*it == "RunLengthDecode") data = RunLength(data);
  }
  return data;
}

RefPtr<TdxPDFStream> Stream(TBytes data, const std::vector<std::string>& filters) {
  auto dictionary = MakeRef<TdxPDFDictionary>();
  auto names = MakeRef<TdxPDFArray>();
  for (const std::string& filter : filters) names->AddName(filter);
  dictionary->Add("Filter", names);
  return MakeRef<TdxPDFStream>(TSharedBytes(std::move(data)), dictionary);
}

// What the reader gives read in pieces of the size; empty where it fails.
TBytes ReadInPieces(TdxPDFStream& stream, size_t size) {
  auto reader = TdxPDFFilterChainReader::Create(TdxPDFStreamFilters::Create(stream.Dictionary()),
                                                stream.DecryptedData());
  if (!reader) return {TBytes{'?'}};
  TBytes data;
  try {
    for (;;) {
      const size_t at = data.size();
      data.resize(at + size);
      const size_t got = reader->Read(std::span<uint8_t>(data.data() + at, size));
      data.resize(at + got);
      if (got < size) break;
    }
  } catch (const EdxPDFAbortException&) {
    data.clear();
  }
  return data;
}

// Every chain of filters that decode in pieces gives, in pieces of any size,
// what the filters' whole decodes give: for good data, for data cut short,
// and for data with bytes changed anywhere (damage, bad codes, a "~" that no
// ">" follows, a decode past the budget).
TEST(FilterChainReader, PiecesGiveWhatTheWholeDecodeGives) {
  const TBytes text = Text(700);  // some 13 KB
  const std::vector<std::vector<std::string>> chains = {
      {},
      {"FlateDecode"},
      {"LZWDecode"},
      {"ASCIIHexDecode"},
      {"ASCII85Decode"},
      {"RunLengthDecode"},
      {"ASCII85Decode", "FlateDecode"},
      {"FlateDecode", "ASCIIHexDecode"},
      {"ASCIIHexDecode", "LZWDecode", "RunLengthDecode"},
      {"RunLengthDecode", "ASCII85Decode", "FlateDecode"},
      {"UnknownDecode", "FlateDecode"},
  };
  uint32_t random = 7;
  for (const auto& chain : chains) {
    std::string name;
    for (const auto& filter : chain) name += filter + " ";
    SCOPED_TRACE(name);
    const TBytes encoded = Encode(text, chain);
    std::vector<TBytes> inputs = {encoded, TBytes(encoded.begin(), encoded.end() - 7), {}};
    for (int i = 0; i < 12; ++i) {
      TBytes changed = encoded;
      for (int j = 0; j <= i % 3; ++j) {
        random = random * 1103515245 + 12345;
        changed[(random >> 8) % changed.size()] = static_cast<uint8_t>(random >> 24);
      }
      inputs.push_back(changed);
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
      RefPtr<TdxPDFStream> stream = Stream(inputs[i], chain);
      for (int64_t budget : {int64_t(1) << 30, int64_t(9000)}) {
        TFilterBudget limit(budget);
        const TBytes whole = stream->UncompressedData();
        if (i == 0 && budget > 9000) {
          ASSERT_EQ(whole, text);
        }
        for (size_t size : {1, 5, 4096, 1 << 20})
          EXPECT_EQ(ReadInPieces(*stream, size), whole)
              << "input " << i << ", budget " << budget << ", pieces of " << size;
      }
    }
  }
  // Filters that cannot decode in pieces are left to the whole decode.
  auto predicted = MakeRef<TdxPDFDictionary>();
  predicted->Add("Filter", MakeRef<TdxPDFName>("FlateDecode"));
  auto parameters = MakeRef<TdxPDFDictionary>();
  parameters->Add("Predictor", MakeRef<TdxPDFInteger>(12));
  predicted->Add("DecodeParms", parameters);
  EXPECT_FALSE(TdxPDFFilterChainReader::Create(TdxPDFStreamFilters::Create(predicted.get()), {}));
}

// A chain as long as the limit decodes, in pieces as whole; a longer one (the
// hostile 100,000 filters) is refused as one filter that decodes to nothing,
// whole, in pieces and through the content chunks, having made no filter of it.
TEST(FilterChainReader, ChainsPastTheLimitAreRefused) {
  const TBytes text = Text(300);
  std::vector<std::string> longest = {"FlateDecode", "ASCIIHexDecode"};
  while (longest.size() < static_cast<size_t>(TdxPDFBaseLimits::MaxFilterChainLength))
    longest.push_back(longest.size() % 2 ? "RunLengthDecode" : "UnknownDecode");
  RefPtr<TdxPDFStream> stream = Stream(Encode(text, longest), longest);
  EXPECT_EQ(stream->UncompressedData(), text);
  for (size_t size : {1, 4096, 1 << 20}) EXPECT_EQ(ReadInPieces(*stream, size), text);

  for (size_t count : {longest.size() + 1, size_t(100000)}) {
    SCOPED_TRACE(count);
    std::vector<std::string> chain(count, "ASCIIHexDecode");
    RefPtr<TdxPDFStream> refused = Stream(TBytes{'4', '1', '>'}, chain);
    const TdxPDFStreamFilters filters = TdxPDFStreamFilters::Create(refused->Dictionary());
    EXPECT_TRUE(filters.Refused());
    EXPECT_EQ(filters.Count(), 1);
    EXPECT_TRUE(refused->UncompressedData().empty());
    EXPECT_EQ(ReadInPieces(*refused, 4096), TBytes{'?'});
    // At most the space that follows each stream.
    EXPECT_LE(TdxPDFContentDataChunks({refused}).ReadAll().size(), 1u);
  }
}

// Content of several filters read in chunks holds a window of it, never the
// whole of any filter's output (which its whole decode would hold twice).
TEST(FilterChainReader, LargeContentIsNotHeldWhole) {
  if (!__sanitizer_get_current_allocated_bytes) GTEST_SKIP() << "needs the sanitizer's heap";
  struct TCountAhead {
    int64_t Saved = TdxPDFBaseLimits::DecodeCountAheadSize;
    TCountAhead() { TdxPDFBaseLimits::DecodeCountAheadSize = 64 << 10; }
    ~TCountAhead() { TdxPDFBaseLimits::DecodeCountAheadSize = Saved; }
  } countAhead;
  const TBytes text = Text(100000);  // some 2 MB
  for (const auto& chain : std::vector<std::vector<std::string>>{
           {"ASCIIHexDecode", "FlateDecode"}, {"FlateDecode", "ASCIIHexDecode"}, {"LZWDecode"}}) {
    SCOPED_TRACE(chain.front());
    TdxPDFContentDataChunks chunks({Stream(Encode(text, chain), chain)});
    const size_t before = __sanitizer_get_current_allocated_bytes();
    size_t most = 0, total = 0;
    TBytes data;
    bool first = true;
    while (chunks.Read(data, 64 << 10)) {
      most = std::max(most, __sanitizer_get_current_allocated_bytes() - before);
      // The first chunk equals the start of the text.
      if (first) {
        EXPECT_TRUE(std::equal(data.begin(), data.end(), text.begin()));
      }
      first = false;
      total += data.size();
      data.clear();
    }
    EXPECT_EQ(total, text.size() + 1);
    EXPECT_LT(most, text.size() / 4);
  }
}

}  // namespace
