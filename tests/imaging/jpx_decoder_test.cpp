#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "imaging/jpx_exception.h"
#include "imaging/jpx_image.h"
#include "platform/task_group.h"
#include "tests/imaging/jpx_test_support.h"

using namespace JPXTestSupport;

namespace {

struct TAgreementCase {
  const char* Name;
  int Width, Height, Components;
  const char* Options;
  int Tolerance;  // 0 for the reversible path, 1 for 9-7
};

// Our pixels against opj_decompress's, over images made by opj_compress.
TEST(JPXDecoder, AgreesWithOpenJpeg) {
  if (!OpenJpegAvailable()) GTEST_SKIP() << "opj_compress/opj_decompress not installed";
  const TAgreementCase cases[] = {
      {"gray 5-3", 67, 45, 1, "", 0},
      {"rgb 5-3", 70, 51, 3, "", 0},
      {"rgb 5-3 one level", 40, 33, 3, "-n 1", 0},
      {"gray 5-3 no transform level", 19, 23, 1, "-n 1", 0},
      {"rgb 5-3 six levels", 130, 97, 3, "-n 6", 0},
      {"rgb tiles 32", 100, 70, 3, "-t 32,32", 0},
      {"gray tiles 17x40", 90, 91, 1, "-t 24,40 -n 3", 0},
      {"rgb precincts", 150, 120, 3, "-c [64,64],[32,32],[32,32] -b 16,16", 0},
      {"gray code-blocks 8x32", 80, 77, 1, "-b 8,32", 0},
      {"rgb RLCP layers", 90, 60, 3, "-p RLCP -r 40,10,1", 0},
      {"rgb RPCL precincts", 120, 90, 3, "-p RPCL -c [32,32] -n 3", 0},
      {"gray LRCP layers", 64, 64, 1, "-r 30,8,1", 0},
      {"rgb 9-7", 70, 51, 3, "-I", 1},
      {"gray 9-7 tiles", 77, 66, 1, "-I -t 32,32", 1},
      {"rgb 9-7 rate", 96, 80, 3, "-I -r 20", 1},
      {"rgb no mct", 50, 40, 3, "-mct 0", 0},
      {"rgb sop eph", 60, 40, 3, "-SOP -EPH", 0},
      {"gray segmentation symbols", 60, 40, 1, "-M 32", 0},
      {"gray context reset", 60, 40, 1, "-M 2", 0},
      {"gray vertically causal", 60, 40, 1, "-M 8", 0},
      // Signals shorter than five samples at some level.
      {"gray 3x2 one level", 3, 2, 1, "-n 1", 0},
      {"rgb 4x4 two levels", 4, 4, 3, "-n 2", 0},
      {"gray 7x3 two levels", 7, 3, 1, "-n 2", 0},
      {"gray 5x9 9-7 two levels", 5, 9, 1, "-I -n 2", 1},
      {"image offset and tile offset", 60, 50, 1, "-d 3,5 -T 1,2 -t 16,16 -n 2", 0},
      // One-sample-wide or -high levels at odd positions: halved, not filtered.
      {"gray one column at an odd offset", 1, 21, 1, "-d 3,0 -n 3", 0},
      {"rgb one row at an odd offset", 37, 1, 3, "-d 0,5 -n 3", 0},
  };
  for (const TAgreementCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPixels picture = MakePicture(c.Width, c.Height, c.Components);
    const TBytes data = Encode(picture, c.Options);
    ASSERT_FALSE(data.empty());
    const TPixels expected = ReferenceDecode(data);
    ASSERT_EQ(expected.Width, c.Width);
    const TPixels actual = Decode(data);
    EXPECT_LE(MaxDifference(actual, expected), c.Tolerance);
    EXPECT_GE(MaxDifference(actual, expected), 0);
  }
}

// With the finest levels left out, our pixels are opj_decompress -r's: the
// image at a half, a quarter, an eighth, over tiles whose reduced edges
// fall inside samples, image and tile offsets, precincts and progressions.
TEST(JPXDecoder, ReducedAgreesWithOpenJpegsReduce) {
  if (!OpenJpegAvailable()) GTEST_SKIP() << "opj_compress/opj_decompress not installed";
  const TAgreementCase cases[] = {
      {"gray 5-3", 67, 45, 1, "", 0},
      {"rgb 5-3 six levels", 130, 97, 3, "-n 6", 0},
      {"rgb tiles 32", 100, 70, 3, "-t 32,32", 0},
      {"gray tiles 24x40", 90, 91, 1, "-t 24,40 -n 4", 0},
      {"rgb precincts", 150, 120, 3, "-c [64,64],[32,32],[32,32] -b 16,16", 0},
      {"rgb RPCL precincts", 120, 90, 3, "-p RPCL -c [32,32] -n 4", 0},
      {"rgb RLCP layers", 90, 60, 3, "-p RLCP -r 40,10,1", 0},
      {"rgb 9-7", 70, 51, 3, "-I", 1},
      {"gray 9-7 tiles", 77, 66, 1, "-I -t 32,32", 1},
      {"image offset and tile offset", 60, 50, 1, "-d 3,5 -T 1,2 -t 16,16 -n 4", 0},
      {"rgb four rows at an odd offset", 37, 4, 3, "-d 0,5 -n 3", 0},
  };
  for (const TAgreementCase& c : cases) {
    const TPixels picture = MakePicture(c.Width, c.Height, c.Components);
    const TBytes data = Encode(picture, c.Options);
    ASSERT_FALSE(data.empty()) << c.Name;
    // opj_compress's -n counts resolutions: one more than the levels.
    const int levels = dynamic_cast<TdxJPXCodestreamImage&>(*TdxJPXImage::DecodeImage(data))
                           .Header()
                           .MaxReduction();
    for (int reduction = 1; reduction <= std::min(levels, 3); ++reduction) {
      SCOPED_TRACE(std::string(c.Name) + ", reduced by " + std::to_string(reduction));
      const TPixels expected = ReferenceDecode(data, "j2k", reduction);
      ASSERT_GT(expected.Width, 0);
      const TPixels actual = Decode(data, 0, reduction);
      EXPECT_EQ(actual.Width, expected.Width);
      EXPECT_EQ(actual.Height, expected.Height);
      EXPECT_GE(MaxDifference(actual, expected), 0);
      EXPECT_LE(MaxDifference(actual, expected), c.Tolerance);
    }
  }
}

// The threads of this process, counted in /proc.
int ProcessThreads() {
  int count = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
       it.increment(error))
    ++count;
  return count;
}

// Limited to one thread (qvpdf-tool render --threads 1), a decode of tiles
// large enough for threads runs on the calling thread alone: the process's
// threads, counted all through the decode, stay as many as before it (tiles
// were built on helper threads whatever the limit).
TEST(JPXDecoder, OneThreadWhenLimitedToOne) {
  if (!OpenJpegAvailable()) GTEST_SKIP() << "opj_compress/opj_decompress not installed";
  const TBytes data = Encode(MakePicture(1024, 512, 3), "-t 256,256");
  ASSERT_FALSE(data.empty());
  TTaskGroup::SetThreadLimit(1);
  std::atomic<bool> done{false};
  std::atomic<int> most{0};
  std::thread sampler([&] {
    while (!done) {
      const int now = ProcessThreads();
      if (now > most) most = now;
    }
  });
  const int before = ProcessThreads();
  const TPixels pixels = Decode(data);
  done = true;
  sampler.join();
  TTaskGroup::SetThreadLimit(0);
  EXPECT_EQ(pixels.Width, 1024);
  EXPECT_LE(most.load(), before);
}

}  // namespace
