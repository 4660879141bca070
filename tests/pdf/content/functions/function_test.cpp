/*
 * Builds PDF function objects from text, parses them through TdxPDFCustomFunction::Parse and
 * compares their evaluated outputs with values worked out by hand. One table of cases feeds two
 * tests: one evaluates each entry, the other also writes functions out, parses the result and
 * compares the two. The remaining tests cover input that must be refused, sample tables that are
 * too short or packed at odd widths, a function nested in itself, and two threads sharing the same
 * function objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/functions/calculator_function.h"
#include "pdf/document/resources/functions/pdf_function.h"
#include "pdf/document/resources/functions/sampled_function.h"
#include "tests/pdf/content/content_test_support.h"

namespace {

// A stream object in PDF syntax with its length filled in.
std::string FunctionStream(const std::string& entries, const std::string& data) {
  // Length counts the data alone, not the line break before endstream. It comes from the string's
  // size, so data holding zero bytes is measured in full.
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// GoogleTest builds a new fixture for each test, so an object added to the repository by one test
// is not seen by another.
class FunctionTest : public ::testing::Test {
 protected:
  // The function of the object text; null when it gives none, "abort" cases throw.
  RefPtr<TdxPDFCustomFunction> Read(const std::string& text) {
    // The local reference keeps the parsed object alive while Parse works on the bare pointer.
    RefPtr<TdxPDFBase> raw = ContentTest::ParseObject(text, &FRepository);
    return TdxPDFCustomFunction::Parse(&FRepository, raw.get());
  }
  // Indirect references in the object text, such as 7 0 R, are looked up here, so the objects they
  // name must be added before Read is called.
  TdxPDFDocumentRepository FRepository;
};

// One evaluation: the object text, the inputs and the outputs expected for them. The number of
// outputs is part of the expectation. Object is a std::string because sample data may contain zero
// bytes.
struct TFunctionCase {
  const char* Name;
  std::string Object;
  std::vector<double> Inputs;
  std::vector<double> Outputs;
};

// Expected values follow from the text. The 4-bit bytes 0F 50 hold the samples 0, 15 and 5, so
// input 2 gives 5/15. In the bilinear case the four corners 0, 1, 1, 1 average to 0.75. Encode [1
// 0] reverses the table, so input 0 reads the last sample. When stitching, an input equal to the
// bound 0.5 belongs to the second piece, is encoded to 0 and gives that piece's C0, which is 1.
std::vector<TFunctionCase> FunctionCases() {
  // The explicit length is needed: the first byte is zero, and without it the string would end
  // there and be empty.
  std::string twoSamples("\x00\xFF", 2);
  // The "calculator" case turns 0.5 0.25 into 0.5 0.25 0.75 by copy and add, halves the top to
  // 0.375, rolls it to the bottom, multiplies the other two to 0.125 and swaps. Outputs are the
  // stack from bottom to top; when values are missing, the zeros come first, so an empty program
  // with two outputs turns 0.5 into 0, 0.5.
  return {
      {"exponential identity", "<< /FunctionType 2 /Domain [0 1] /N 1 >>", {0.3}, {0.3}},
      {"exponential square", "<< /FunctionType 2 /Domain [0 1] /N 2 >>", {0.5}, {0.25}},
      {"exponential C0 C1",
       "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>",
       {0.25},
       {0.75, 0, 0.25}},
      {"exponential domain clip", "<< /FunctionType 2 /Domain [0 1] /N 1 >>", {1.5}, {1}},
      {"exponential range clip",
       "<< /FunctionType 2 /Domain [0 1] /Range [0 0.5] /N 1 >>",
       {0.8},
       {0.5}},
      {"exponential negative base fractional N",
       "<< /FunctionType 2 /Domain [-1 1] /N 0.5 >>",
       {-0.25},
       {0}},
      {"exponential unclipped when counts differ",
       "<< /FunctionType 2 /Domain [0 1] /N 1 >>",
       {3, 4},
       {3, 4}},
      {"sampled two samples",
       FunctionStream("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] "
                      "/BitsPerSample 8",
                      twoSamples),
       {0.5},
       {127.5 / 255}},
      {"sampled top corner",
       FunctionStream("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] "
                      "/BitsPerSample 8",
                      twoSamples),
       {1},
       {1}},
      {"sampled 4-bit",
       FunctionStream("/FunctionType 0 /Domain [0 2] /Range [0 1] /Size [3] "
                      "/BitsPerSample 4",
                      std::string("\x0F\x50", 2)),
       {2},
       {5.0 / 15}},
      {"sampled 4-bit low half",
       FunctionStream("/FunctionType 0 /Domain [0 2] /Range [0 1] /Size [3] "
                      "/BitsPerSample 4",
                      std::string("\x0F\x50", 2)),
       {1},
       {1}},
      {"sampled 12-bit",
       FunctionStream("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] "
                      "/BitsPerSample 12",
                      std::string("\x00\x0F\xFF", 3)),
       {1},
       {1}},
      {"sampled 16-bit decode",
       FunctionStream("/FunctionType 0 /Domain [0 1] /Range [0 10] /Size [2] "
                      "/BitsPerSample 16 /Decode [0 10]",
                      std::string("\x00\x00\xFF\xFF", 4)),
       {0.5},
       {5}},
      {"sampled 2-D bilinear",
       FunctionStream("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] "
                      "/Size [2 2] /BitsPerSample 8",
                      std::string("\x00\xFF\xFF\xFF", 4)),
       {0.5, 0.5},
       {0.75}},
      {"sampled encode",
       FunctionStream("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] "
                      "/BitsPerSample 8 /Encode [1 0]",
                      twoSamples),
       {0},
       {1}},
      {"stitching first piece",
       "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions "
       "[<< /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [1] "
       "/C1 [0] /N 1 >>] >>",
       {0.25},
       {0.5}},
      {"stitching second piece",
       "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions "
       "[<< /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [1] "
       "/C1 [0] /N 1 >>] >>",
       {0.5},
       {1}},
      {"calculator",
       FunctionStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1]",
                      "{2 copy add 2 div 3 1 roll mul exch}"),
       {0.5, 0.25},
       {0.125, 0.375}},
      {"calculator leaving too few values",
       FunctionStream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1]", "{}"),
       {0.5},
       {0, 0.5}},
      {"calculator added operators",
       FunctionStream("/FunctionType 4 /Domain [0 1] /Range [-10 10 -10 10 -10 10]",
                      "{dup neg exch dup 10 mul cvi 3 mod exch 0.5 ge {1} {0} ifelse}"),
       {0.7},
       {-0.7, 1, 1}},
      {"calculator sin stays as the Part leaves it",
       FunctionStream("/FunctionType 4 /Domain [0 360] /Range [-1 1]", "{90 add sin}"),
       {0},
       {1}},
      {"calculator division by zero pops nothing",
       FunctionStream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1]", "{dup 0 div}"),
       {0.5},
       {0, 0.5}},
      {"calculator hostile loop gives zeros",
       FunctionStream("/FunctionType 4 /Domain [0 1] /Range [0 1]", "{{dup exec} dup exec}"),
       {0.5},
       {0}},
      {"calculator not a procedure gives zeros",
       FunctionStream("/FunctionType 4 /Domain [0 1] /Range [0 1]", "1 2"),
       {0.5},
       {0}},
      {"gray to CMYK",
       FunctionStream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]",
                      "{dup 0 mul exch dup 0 mul exch dup 0 mul exch 1 mul }"),
       {0.3},
       {0, 0, 0, 0.3}},
      {"identity", "/Identity", {0.3, 7}, {0.3, 7}},
  };
}

}  // namespace

TEST_F(FunctionTest, EvaluatesEveryKind) {
  for (const TFunctionCase& test : FunctionCases()) {
    RefPtr<TdxPDFCustomFunction> function = Read(test.Object);
    ASSERT_NE(function, nullptr) << test.Name;
    std::vector<double> outputs = function->CreateTransformedComponents(test.Inputs);
    // A wrong count ends the test here, before the loop indexes the expected outputs by the actual
    // size.
    ASSERT_EQ(outputs.size(), test.Outputs.size()) << test.Name;
    for (size_t i = 0; i < outputs.size(); ++i)
      EXPECT_NEAR(outputs[i], test.Outputs[i], 1e-9) << test.Name << " output " << i;
  }
}

// Takes each function from text to object, to written form and back to an object, then compares
// definition and results.
TEST_F(FunctionTest, WrittenFunctionsReadBackTheSame) {
  for (const TFunctionCase& test : FunctionCases()) {
    RefPtr<TdxPDFCustomFunction> function = Read(test.Object);
    // Stitching functions write references to their pieces: the writer's business.
    if (function->Number() < 0 || function->Number() == 3) continue;
    TdxPDFWriterHelper helper;
    RefPtr<TdxPDFBase> written = function->CreateWriterObject(helper);
    RefPtr<TdxPDFWriterDictionary> dictionary(PDFCast<TdxPDFWriterDictionary>(written.get()));
    ASSERT_NE(dictionary, nullptr) << test.Name;
    // A function without data, such as an exponential one, is parsed from the bare dictionary; one
    // with data must be wrapped as a stream again first.
    RefPtr<TdxPDFBase> source = dictionary;
    if (dictionary->HasStreamData())
      source = MakeRef<TdxPDFStream>(dictionary->StreamData(), dictionary);
    // No repository is passed, so the written form has to be complete in itself, without indirect
    // references to look up.
    RefPtr<TdxPDFCustomFunction> again = TdxPDFCustomFunction::Parse(nullptr, source.get());
    ASSERT_NE(again, nullptr) << test.Name;
    // Calculator functions are compared by their program text, the other kinds by IsSame.
    if (auto* calculator = dynamic_cast<TdxPDFPostScriptCalculatorFunction*>(function.get())) {
      auto* other = dynamic_cast<TdxPDFPostScriptCalculatorFunction*>(again.get());
      ASSERT_NE(other, nullptr) << test.Name;
      EXPECT_EQ(other->Code(), calculator->Code()) << test.Name;
    } else {
      EXPECT_TRUE(function->IsSame(again.get())) << test.Name;
    }
    // The comparison is exact, with no tolerance: numbers that went through writing and reading
    // must still give identical doubles.
    EXPECT_EQ(again->CreateTransformedComponents(test.Inputs),
              function->CreateTransformedComponents(test.Inputs))
        << test.Name;
  }
}

TEST_F(FunctionTest, ReadingAbortsOnMalformedFunctions) {
  // In the last entry the sample count is 2^32 times 2^32, or 2^64, which wraps to 0 in 64-bit
  // arithmetic; a limit tested only on the finished product would miss it.
  const std::string aborting[] = {
      // A required Range missing.
      FunctionStream("/FunctionType 0 /Domain [0 1] /Size [2] /BitsPerSample 8", "ab"),
      FunctionStream("/FunctionType 4 /Domain [0 1]", "{}"),
      // BitsPerSample missing; N missing; C0 and C1 of different lengths.
      FunctionStream("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2]", "ab"),
      "<< /FunctionType 2 /Domain [0 1] >>",
      "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1] /N 1 >>",
      // Sizes below 1, too many inputs, too many samples.
      FunctionStream("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8", "ab"),
      FunctionStream(
          "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 "
          "2] /BitsPerSample 8",
          "ab"),
      FunctionStream("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [4294967296 4294967296] "
                     "/BitsPerSample 8",
                     "ab"),
  };
  for (const std::string& text : aborting) EXPECT_THROW(Read(text), EdxPDFAbortException) << text;
  // Unknown function types, other names and arrays are no abort: Parse answers null, which callers
  // have to check.
  EXPECT_EQ(Read("<< /FunctionType 1 /Domain [0 1] >>"), nullptr);
  EXPECT_EQ(Read("<< /FunctionType 5 /Domain [0 1] >>"), nullptr);
  EXPECT_EQ(Read("/Other"), nullptr);
  EXPECT_EQ(Read("[1 2]"), nullptr);
  // Sub-functions with different output counts.
  EXPECT_THROW(Read("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Functions [<< "
                    "/FunctionType 2 /N 1 >> << /FunctionType 2 /C0 [0 0] /C1 [1 1] /N 1 >>] >>"),
               EdxPDFException);
}

// Four 8-bit samples need four bytes and only two are there. The function is still created, but
// with an empty table, and evaluates to 0 for its single output.
TEST_F(FunctionTest, ShortSampleDataLeavesNoSamples) {
  RefPtr<TdxPDFCustomFunction> function = Read(FunctionStream(
      "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [4] /BitsPerSample 8", "ab"));
  auto* sampled = dynamic_cast<TdxPDFSampledFunction*>(function.get());
  ASSERT_NE(sampled, nullptr);
  EXPECT_TRUE(sampled->Samples().empty());
  EXPECT_EQ(function->CreateTransformedComponents({0.5}), std::vector<double>{0});
}

// The table is read packed as stored: every width gives at each node the sample
// the plain bit reader gives, including samples that straddle or share bytes.
TEST_F(FunctionTest, PackedSamplesReadAtEveryWidth) {
  // With an odd count, the 1, 2, 4 and 12-bit tables end inside a byte: seven 12-bit samples take
  // 84 bits, ten and a half bytes.
  const int count = 7;
  std::string data;
  // Four bytes a sample is enough for the widest case, 32 bits. As 97 is odd, the 28 bytes all
  // differ, so a sample read from the wrong place is likely to show.
  for (int i = 0; i < 4 * count; ++i) data += static_cast<char>((i * 97 + 31) & 0xFF);
  const TBytes bytes(data.begin(), data.end());
  for (int bits : {1, 2, 4, 8, 12, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    // Rounded up to whole bytes, so the stream holds exactly what the table needs: 84 bits become
    // 11 bytes.
    const std::string stored = data.substr(0, static_cast<size_t>((count * bits + 7) / 8));
    // Domain [0 6] over seven samples puts each whole number on a node, so the outputs are plain
    // samples with no interpolation between neighbours.
    RefPtr<TdxPDFCustomFunction> function = Read(FunctionStream(
        "/FunctionType 0 /Domain [0 " + std::to_string(count - 1) + "] /Range [0 1] /Size [" +
            std::to_string(count) + "] /BitsPerSample " + std::to_string(bits),
        stored));
    ASSERT_NE(function, nullptr);
    std::vector<int64_t> expected = TdxPDFSampledFunction::UnpackSamples(bytes, bits, count);
    ASSERT_EQ(static_cast<int>(expected.size()), count);
    EXPECT_EQ(dynamic_cast<TdxPDFSampledFunction*>(function.get())->Samples(), expected);
    // The largest sample value, by which outputs are scaled to the range 0 to 1. Computed as a
    // double because 1 shifted by 32 would overflow an int.
    const double maxValue = std::ldexp(1.0, bits) - 1;
    for (int i = 0; i < count; ++i) {
      std::vector<double> out = function->CreateTransformedComponents({double(i)});
      ASSERT_EQ(out.size(), 1u);
      EXPECT_NEAR(out[0], double(expected[size_t(i)]) / maxValue, 1e-12) << "sample " << i;
    }
  }
}

TEST_F(FunctionTest, SelfNestedStitchingEnds) {
  // Object 7 names itself as its only piece, so following the reference without a limit would
  // recurse until the stack ran out.
  ContentTest::AddObject(FRepository, 7, "<< /FunctionType 3 /Domain [0 1] /Functions [7 0 R] >>");
  EXPECT_THROW(Read("7 0 R"), EdxPDFAbortException);
}

TEST_F(FunctionTest, TwoThreadsEvaluateOneFunctionAtOnce) {
  // For input x the program leaves x squared, then 1 or 0 for x at least 0.5: 0.7 gives 0.49 and
  // 1.
  RefPtr<TdxPDFCustomFunction> calculator =
      Read(FunctionStream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1]",
                          "{dup dup mul exch 0.5 ge {1} {0} ifelse}"));
  std::string samples;
  // Sample i has the value i, so the table is a straight ramp and interpolation must return the
  // input itself.
  for (int i = 0; i < 256; ++i) samples += static_cast<char>(i);
  RefPtr<TdxPDFCustomFunction> sampled = Read(FunctionStream(
      "/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [256] /BitsPerSample 8", samples));
  ASSERT_NE(calculator, nullptr);
  ASSERT_NE(sampled, nullptr);
  auto work = [&](int seed, int& failures) {
    for (int i = 0; i < 2000; ++i) {
      // Inputs run from 0 to 1 in steps of 1/999. As 37 shares no factor with 1000, the 2000
      // rounds meet each step twice, and the seed makes the threads start at different ones.
      double x = ((i * 37 + seed * 11) % 1000) / 999.0;
      std::vector<double> c = calculator->CreateTransformedComponents({x});
      std::vector<double> s = sampled->CreateTransformedComponents({x});
      // Sizes are tested before the elements they protect. Mismatches are only counted here and
      // asserted after the threads have ended.
      if (c.size() != 2 || std::fabs(c[0] - x * x) > 1e-12 || c[1] != (x >= 0.5 ? 1 : 0) ||
          s.size() != 1 || std::fabs(s[0] - x) > 1e-9)
        ++failures;
    }
  };
  // Each thread writes a counter of its own, so the functions are the only objects both use.
  // std::ref is needed because std::thread copies its arguments.
  int failures1 = 0, failures2 = 0;
  std::thread first(work, 1, std::ref(failures1));
  std::thread second(work, 2, std::ref(failures2));
  // Both joins must come before the counters are read; until then the threads may still be writing
  // them.
  first.join();
  second.join();
  EXPECT_EQ(failures1, 0);
  EXPECT_EQ(failures2, 0);
}
