/*
 * Runs small hand-made byte strings through filters that TdxPDFStreamFilterFactory makes by name,
 * and compares the bytes that come out. The chain tests instead start from a stream dictionary, so
 * they also cover how Filter names are paired with their DecodeParms. Malformed input is as much a
 * part of the decoder tables as good input: it gives a shorter or empty result, not an exception.
 * The last test goes the other way and has filters write their parameters back into a dictionary.
 */
#include <gtest/gtest.h>

#include "pdf/base/filters/ascii_filters.h"
#include "pdf/base/filters/ccitt_fax_filter.h"
#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/base/filters/run_length_filter.h"
#include "pdf/base/filters/stream_filter_factory.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "tests/pdf/base/filters/filter_test_support.h"

namespace {

RefPtr<TdxPDFName> Name(const char* value) {
  return MakeRef<TdxPDFName>(value);
}

RefPtr<TdxPDFDictionary> PredictorParameters(int predictor, int columns) {
  auto parameters = MakeRef<TdxPDFDictionary>();
  parameters->Add("Predictor", MakeRef<TdxPDFInteger>(predictor));
  parameters->Add("Columns", MakeRef<TdxPDFInteger>(columns));
  return parameters;
}

TBytes DecodeWith(const char* filterName, const TBytes& data,
                  TdxPDFDictionary* parameters = nullptr) {
  return TdxPDFStreamFilterFactory::Create(filterName, parameters)->Decode(data);
}

TEST(StreamFilterRegistry, FullAndShortNames) {
  struct {
    const char* Name;
    const char* FullName;
  } cases[] = {
      {"FlateDecode", "FlateDecode"},
      {"Fl", "FlateDecode"},
      {"LZWDecode", "LZWDecode"},
      {"LZW", "LZWDecode"},
      {"ASCIIHexDecode", "ASCIIHexDecode"},
      {"AHx", "ASCIIHexDecode"},
      {"ASCII85Decode", "ASCII85Decode"},
      {"A85", "ASCII85Decode"},
      {"RunLengthDecode", "RunLengthDecode"},
      {"RL", "RunLengthDecode"},
      {"CCITTFaxDecode", "CCITTFaxDecode"},
      {"CCF", "CCITTFaxDecode"},
  };
  for (const auto& c : cases) {
    auto filter = TdxPDFStreamFilterFactory::Create(c.Name, nullptr);
    EXPECT_EQ(filter->GetName(), c.FullName) << c.Name;
  }
  // Six classes, each under two names; the image filters come from the imaging library.
  EXPECT_EQ(TdxPDFStreamFilterFactory::Instance().Count(), 12);
}

// Names match exactly, including case: flatedecode and AHX are as unknown as Foo. The factory
// still returns a filter, known by the short name _, that hands the data back unchanged, so an
// unknown name doesn't give null.
TEST(StreamFilterRegistry, UnknownNamesPassThrough) {
  for (const char* name : {"Foo", "flatedecode", "", "AHX"}) {
    auto filter = TdxPDFStreamFilterFactory::Create(name, nullptr);
    EXPECT_EQ(filter->GetShortName(), "_") << name;
    EXPECT_EQ(filter->Decode(ToBytes("abc")), ToBytes("abc")) << name;
  }
}

TEST(StreamFilterChain, FromFilterAndDecodeParms) {
  // /Filter /AHx: one filter, data through it.
  auto dictionary = MakeRef<TdxPDFDictionary>();
  dictionary->Add("Filter", Name("AHx"));
  TdxPDFStream stream(ToBytes("48 69>"), dictionary);
  EXPECT_EQ(stream.UncompressedData(), ToBytes("Hi"));

  // No /Filter, or a /Filter of another kind: no filters.
  EXPECT_EQ(TdxPDFStreamFilters::Create(nullptr).Count(), 0);
  auto other = MakeRef<TdxPDFDictionary>();
  EXPECT_EQ(TdxPDFStreamFilters::Create(other.get()).Count(), 0);
  // An integer is neither a name nor an array, so the chain is empty; this isn't an error.
  other->Add("Filter", MakeRef<TdxPDFInteger>(3));
  EXPECT_EQ(TdxPDFStreamFilters::Create(other.get()).Count(), 0);

  // Two filters in order: ASCII85 text of hex text.
  auto chained = MakeRef<TdxPDFDictionary>();
  auto names = MakeRef<TdxPDFArray>();
  // The first name decodes first. A85 reads 1bggB as 16*85^4 + 65*85^3 + 70*85^2 + 70*85 + 33 =
  // 0x34313432, the text 4142, and AHx turns that into AB.
  names->AddName("A85");
  names->AddName("AHx");
  chained->Add("Filter", names);
  TdxPDFStream twice(ToBytes("1bggB~>"), chained);  // "4142" in ASCII85
  EXPECT_EQ(twice.UncompressedData(), ToBytes("AB"));
}

TEST(StreamFilterChain, LastParametersServeLaterFilters) {
  auto dictionary = MakeRef<TdxPDFDictionary>();
  auto names = MakeRef<TdxPDFArray>();
  names->AddName("FlateDecode");
  names->AddName("FlateDecode");
  names->AddName("RunLengthDecode");
  dictionary->Add("Filter", names);
  auto parameters = MakeRef<TdxPDFArray>();
  // The null holds index 0, so the first filter keeps its default predictor of 1 and the
  // dictionary goes to the second. The third filter has no entry at its index; what is checked is
  // that it is still created.
  parameters->AddNull();
  parameters->Add(RefPtr<TdxPDFBase>(PredictorParameters(12, 4)));
  dictionary->Add("DecodeParms", parameters);
  TdxPDFStreamFilters filters = TdxPDFStreamFilters::Create(dictionary.get());
  ASSERT_EQ(filters.Count(), 3);
  EXPECT_EQ(static_cast<TdxPDFFlateDecodeFilter*>(filters[0])->Predictor(), 1);
  EXPECT_EQ(static_cast<TdxPDFFlateDecodeFilter*>(filters[1])->Predictor(), 12);
  EXPECT_EQ(static_cast<TdxPDFFlateDecodeFilter*>(filters[1])->Columns(), 4);
  EXPECT_EQ(filters[2]->GetName(), "RunLengthDecode");
}

// A single parameters dictionary beside a one-element /Filter array belongs to
// that filter; dropping it leaves the predictor in the data.
TEST(StreamFilterChain, SingleDictionaryWithOneElementFilterArray) {
  // With Columns 4 a row is five bytes: the tag 2, then four differences from the row above. The
  // first row has zeros above it and stays 1 2 3 4; the second adds 1 to each, giving 2 3 4 5.
  TBytes rows = {2, 1, 2, 3, 4, 2, 1, 1, 1, 1};  // two PNG "Up" rows of four bytes
  auto dictionary = MakeRef<TdxPDFDictionary>();
  auto names = MakeRef<TdxPDFArray>();
  names->AddName("FlateDecode");
  dictionary->Add("Filter", names);
  dictionary->Add("DecodeParms", PredictorParameters(12, 4));
  TdxPDFStream stream(TdxPDFFlateDecodeFilter::Encode(rows), dictionary);
  EXPECT_EQ(stream.UncompressedData(), (TBytes{1, 2, 3, 4, 2, 3, 4, 5}));

  // A filter name with a one-element parameter array is the mirror case.
  auto named = MakeRef<TdxPDFDictionary>();
  named->Add("Filter", MakeRef<TdxPDFName>("FlateDecode"));
  auto single = MakeRef<TdxPDFArray>();
  single->Add(RefPtr<TdxPDFBase>(PredictorParameters(12, 4)));
  named->Add("DecodeParms", single);
  TdxPDFStream namedStream(TdxPDFFlateDecodeFilter::Encode(rows), named);
  EXPECT_EQ(namedStream.UncompressedData(), (TBytes{1, 2, 3, 4, 2, 3, 4, 5}));

  // With two filters a lone dictionary stays unassigned, as before.
  names->AddName("AHx");
  // The dictionary holds the same array object, so the AHx just added to names shows up here,
  // while DecodeParms is still the single dictionary.
  TdxPDFStreamFilters filters = TdxPDFStreamFilters::Create(dictionary.get());
  ASSERT_EQ(filters.Count(), 2);
  EXPECT_EQ(static_cast<TdxPDFFlateDecodeFilter*>(filters[0])->Predictor(), 1);
}

// A digit without a partner is the high half of a byte, so 4 gives 0x40. White space is skipped,
// but another character such as x ends the data just as > does.
TEST(ASCIIHexFilter, Cases) {
  struct {
    const char* Input;
    TBytes Output;
  } cases[] = {
      {"4>", {0x40}}, {"41 42x43", {'A', 'B'}}, {"6a6B\r\n\t 7", {0x6A, 0x6B, 0x70}}, {"", {}},
      {">41", {}},    {"414", {'A', 0x40}},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeWith("AHx", ToBytes(c.Input)), c.Output) << c.Input;
  auto filter = TdxPDFStreamFilterFactory::Create("AHx", nullptr);
  ASSERT_NE(filter->EODToken(), nullptr);
  EXPECT_EQ(filter->EODToken()->Sequence(), ToBytes(">"));
}

// Five characters are the base-85 digits, offset by 33, of one 32-bit value; a short group is
// filled up with u, digit 84. A lone 9 becomes 1305015624, whose top byte is 77, so even one
// character gives a byte. s8W- filled with u comes to 4294967379, above 2^32 - 1, and clamping is
// what keeps FF FF FF: wrapping would give zeros.
TEST(ASCII85Filter, Cases) {
  struct {
    const char* Input;
    TBytes Output;
  } cases[] = {
      {"z!!!!!~>", TBytes(8, 0)},
      {"", {}},
      {"87cURD]i,\"Ebo80~>", ToBytes("Hello World!")},
      {"87cUR D]i,\n\"Ebo80", ToBytes("Hello World!")},  // no end marker
      {"9jqo^~>", ToBytes("Man ")},
      {"9jqo~>", ToBytes("Man")},  // a partial group gives k - 1 bytes
      {"9~>",
       {static_cast<uint8_t>((('9' - 33) * 52200625LL + 84 * 614125 + 84 * 7225 + 84 * 85 + 84) >>
                             24)}},
      {"!!z!!!~>", TBytes(4, 0)},  // z inside a group is ignored
      {"s8W-~>", {0xFF, 0xFF, 0xFF}},
      {"uuuuu~>", {0xFF, 0xFF, 0xFF, 0xFF}},  // above 2^32 - 1: clamped
      {"9jqo^~x", {}},                        // ~ without >: silent abort
      {"9jqo^~", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeWith("A85", ToBytes(c.Input)), c.Output) << c.Input;
}

// A length byte n below 128 copies the next n + 1 bytes; above 128 it repeats the next byte 257 -
// n times, so 0xFE gives 257 - 254 = 3 and 0x81 the longest run, 128. 0x80 ends the data.
TEST(RunLengthFilter, Cases) {
  struct {
    TBytes Input;
    TBytes Output;
  } cases[] = {
      {{0x02, 'A', 'B', 'C', 0xFE, 'D', 0x80}, ToBytes("ABCDDD")},
      {{0x80, 0x00, 'A'}, {}},
      {{0x03, 'A', 'B'}, ToBytes("AB")},  // literal run cut by the end
      {{0x81, 'x'}, TBytes(128, 'x')},
      {{0xFF}, {}},  // repeat without its byte
      {{0x00, 'Q', 0xFF, 'R'}, ToBytes("QRR")},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeWith("RL", c.Input), c.Output);
}

TEST(RunLengthFilter, OutputBeyondBudgetIsEmpty) {
  TBytes input;
  for (int i = 0; i < 100; ++i) input.insert(input.end(), {0x81, 'x'});
  EXPECT_EQ(DecodeWith("RL", input).size(), 12800u);
  // The budget isn't passed to the decoder but takes effect by existing, so the unlimited decode
  // (100 * 128 = 12800 bytes) has to come before this line. Going past 1000 drops the whole result
  // instead of cutting it short.
  TFilterBudget budget(1000);
  EXPECT_TRUE(DecodeWith("RL", input).empty());
}

TEST(FilterParameters, WrittenBack) {
  auto parameters = MakeRef<TdxPDFDictionary>();
  parameters->Add("Predictor", MakeRef<TdxPDFInteger>(12));
  parameters->Add("Columns", MakeRef<TdxPDFDouble>(4.5));  // a real rounds half to even
  parameters->Add("EarlyChange", MakeRef<TdxPDFInteger>(0));
  auto lzw = TdxPDFStreamFilterFactory::Create("LZW", parameters.get());
  auto written = MakeRef<TdxPDFDictionary>();
  lzw->Write(written.get());
  EXPECT_EQ(written->Count(), 3);
  EXPECT_EQ(PDFCast<TdxPDFInteger>(written->GetObject("Predictor"))->Value(), 12);
  EXPECT_EQ(PDFCast<TdxPDFInteger>(written->GetObject("Columns"))->Value(), 4);
  EXPECT_EQ(PDFCast<TdxPDFInteger>(written->GetObject("EarlyChange"))->Value(), 0);

  auto flate = TdxPDFStreamFilterFactory::Create("Fl", nullptr);
  auto none = MakeRef<TdxPDFDictionary>();
  flate->Write(none.get());
  EXPECT_EQ(none->Count(), 0);

  auto fax = MakeRef<TdxPDFDictionary>();
  fax->Add("K", MakeRef<TdxPDFInteger>(4));
  fax->Add("Columns", MakeRef<TdxPDFInteger>(100));
  fax->Add("BlackIs1", MakeRef<TdxPDFBoolean>(true));
  auto ccitt = TdxPDFStreamFilterFactory::Create("CCF", fax.get());
  auto faxWritten = MakeRef<TdxPDFDictionary>();
  // EndOfBlock wasn't supplied, yet it is written with its default of true, and K has to be the
  // first entry. So the fax filter, unlike Flate above, also writes defaults: with no parameters
  // it still writes Columns 1728, though not K.
  ccitt->Write(faxWritten.get());
  EXPECT_EQ(PDFCast<TdxPDFInteger>(faxWritten->GetObject("K"))->Value(), 4);
  EXPECT_EQ(PDFCast<TdxPDFInteger>(faxWritten->GetObject("Columns"))->Value(), 100);
  EXPECT_TRUE(PDFCast<TdxPDFBoolean>(faxWritten->GetObject("BlackIs1"))->Value());
  EXPECT_TRUE(PDFCast<TdxPDFBoolean>(faxWritten->GetObject("EndOfBlock"))->Value());
  EXPECT_EQ(faxWritten->Entries().front().first, "K");

  auto oneDimensional = TdxPDFStreamFilterFactory::Create("CCF", nullptr);
  auto defaults = MakeRef<TdxPDFDictionary>();
  oneDimensional->Write(defaults.get());
  EXPECT_FALSE(defaults->Contains("K"));
  EXPECT_EQ(PDFCast<TdxPDFInteger>(defaults->GetObject("Columns"))->Value(), 1728);
}

}  // namespace
