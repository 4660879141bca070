/*
 * Compares the project's JPEG 2000 decoder with opj_decompress on images taken from the corpus's
 * PDF files. Shell tools list the image objects, qpdf extracts the undecoded streams, and both
 * decoders get the same bytes. A refusal by exception is only counted, while a pixel difference
 * fails the test.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "imaging/jpx_exception.h"
#include "tests/imaging/jpx_test_support.h"
#include "tests/support/corpus.h"
#include "tests/support/process.h"

using namespace JPXTestSupport;

namespace {

struct TJPXObject {
  std::string File;
  int Object = 0;
};

// The JPEG 2000 images of the corpus, as pdfimages lists them.
std::vector<TJPXObject> CorpusJPXObjects() {
  std::vector<TJPXObject> result;
  auto files = TestProcess::Run("grep -rl --include=*.pdf JPXDecode " +
                                TestProcess::Quote(TestCorpus::Root()) + " | sort");
  std::istringstream names(files.Out);
  std::string file;
  while (std::getline(names, file)) {
    // Column 9 of the listing is the encoding and column 11 the object number. An image used on
    // several pages is listed for each of them, so sort -un keeps one entry.
    auto list = TestProcess::Run("timeout 10 pdfimages -list " + TestProcess::Quote(file) +
                                 " 2>/dev/null | awk '$9 == \"jpx\" {print $11}' | sort -un");
    std::istringstream objects(list.Out);
    int object;
    while (objects >> object) result.push_back({file, object});
  }
  return result;
}

// Every JPEG 2000 image of the corpus that we decode equals what
// opj_decompress gives (within 1, for the 9-7 path); the others (the
// position-major progressions, images opj_decompress cannot read) are
// refused, never crash.
TEST(JPXCorpus, ImagesEqualOpenJpeg) {
  QV_REQUIRE_CORPUS();
  if (!OpenJpegAvailable() || !TestProcess::QpdfAvailable())
    GTEST_SKIP() << "opj_decompress or qpdf not installed";
  int compared = 0, refused = 0;
  for (const TJPXObject& entry : CorpusJPXObjects()) {
    SCOPED_TRACE(entry.File + " object " + std::to_string(entry.Object));
    auto raw =
        TestProcess::Run("qpdf --show-object=" + std::to_string(entry.Object) +
                         " --raw-stream-data " + TestProcess::Quote(entry.File) + " 2>/dev/null");
    TBytes data(raw.Out.begin(), raw.Out.end());
    if (data.empty()) continue;
    // A bare codestream starts with the marker FF 4F, a JP2 file with a box length whose first
    // byte is 0.
    const bool boxes = data[0] != 0xFF;
    TPixels expected = ReferenceDecode(data, boxes ? "jp2" : "j2k");
    TPixels actual;
    try {
      // If the reference failed, Components is 0 and the image's own count is used, so our decoder
      // still runs on such data.
      actual = Decode(data, expected.Components);
    } catch (const EdxJPXException&) {
      ++refused;
      continue;
    } catch (const EdxPDFAbortException&) {
      ++refused;
      continue;
    }
    if (expected.Data.empty()) continue;
    ++compared;
    EXPECT_LE(MaxDifference(actual, expected), 1);
    // Unequal sizes give -1, which would pass the upper bound alone.
    EXPECT_GE(MaxDifference(actual, expected), 0);
  }
  RecordProperty("compared", compared);
  RecordProperty("refused", refused);
  EXPECT_GT(compared, 0);
}

}  // namespace
