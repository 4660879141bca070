/*
 * Runs the JBIG2 decoder over the PDF files of the corpus and checks each page bitmap against
 * other decoders. pdfimages lists the images of a file, qpdf gives the dictionary and stream bytes
 * of each one, and the same bytes then go to TdxJBIG2Image::Decode and to the jbig2dec tool. Where
 * the two bitmaps differ, the one pdfimages extracts is tried before the image counts as wrong.
 * Files in one temporary folder carry the data between the tools, and counters gathered over the
 * whole sweep are reported at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/jbig2_image.h"
#include "pdf/base/filters/image_decoder_services.h"
#include "tests/imaging/jbig2_test_support.h"
#include "tests/support/corpus.h"
#include "tests/support/process.h"

namespace {

// One row of the pdfimages listing: the object number leads qpdf to the stream, the size is what
// the decoder is asked for, and the page numbering finds the image again in pdfimages's output
// files.
struct TJBIG2Image {
  int Object = 0, Width = 0, Height = 0;
  int Page = 0, IndexOnPage = 0;  // pdfimages's numbering
};

// Parses the table printed by pdfimages, splitting rows on white space. A tool that fails or runs
// into the timeout prints no rows, so the list comes back empty and the file adds nothing to the
// sweep.
std::vector<TJBIG2Image> ListJBIG2Images(const std::string& path) {
  std::vector<TJBIG2Image> images;
  std::istringstream lines(
      TestProcess::Run("timeout 20 pdfimages -list " + TestProcess::Quote(path) + " 2>/dev/null")
          .Out);
  std::string line;
  int lastPage = 0, firstIndex = 0;
  // The table starts with two lines of headings.
  for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {
  }
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string page, index, type, width, height, color, comp, bpc, encoding, interp, object;
    if (!(fields >> page >> index >> type >> width >> height >> color >> comp >> bpc >> encoding >>
          interp >> object) ||
        !std::isdigit((unsigned char)page[0]))
      continue;
    int pageNumber = std::stoi(page);
    // Indexes run on through the whole file, so the first one of each page is kept as its base.
    // This has to come before the encoding is tested, because images of other kinds count too: if
    // a page lists 7, 8 and 9 and only 8 is JBIG2, its IndexOnPage is 1.
    if (pageNumber != lastPage) firstIndex = std::stoi(index), lastPage = pageNumber;
    if (encoding != "jbig2" || object.empty() || !std::isdigit((unsigned char)object[0])) continue;
    TJBIG2Image image{std::stoi(object), std::stoi(width), std::stoi(height), pageNumber,
                      std::stoi(index) - firstIndex};
    // An image drawn on several pages is listed for each of them; the first row is enough, as the
    // stream is the same.
    bool seen = false;
    for (const auto& other : images) seen |= other.Object == image.Object;
    if (!seen) images.push_back(image);
  }
  return images;
}

// The names of a /Filter entry in qpdf's text of the dictionary, separated by spaces.
std::string FilterNames(const std::string& dictionary) {
  // The 7 added below is the length of "/Filter", which leaves the words after the key.
  size_t at = dictionary.find("/Filter");
  if (at == std::string::npos) return {};
  std::istringstream words(dictionary.substr(at + 7));
  std::string word, names;
  if (!(words >> word)) return {};
  // A single name comes without its slash. An array such as "[ /FlateDecode /JBIG2Decode ]" gives
  // "FlateDecode JBIG2Decode", which the caller's comparison with "JBIG2Decode" turns down.
  if (word != "[") return word.substr(1);
  while (words >> word && word[0] == '/') names += (names.empty() ? "" : " ") + word.substr(1);
  return names;
}

// The object number of /JBIG2Globals N 0 R, or empty.
std::string GlobalsObject(const std::string& dictionary) {
  size_t at = dictionary.find("/JBIG2Globals");
  if (at == std::string::npos) return {};
  std::istringstream words(dictionary.substr(at + 13));
  std::string number;
  words >> number;
  return number;
}

// Every JBIG2 image of the corpus whose stream is JBIG2Decode alone: our page
// equals jbig2dec's, or we give no image (for the coding methods we leave out);
// halftone regions, which we skip, are left out of the comparison.
// `make test` takes every other file with JBIG2 in it; `make bench` all.
TEST(JBIG2Corpus, PagesEqualJbig2decOrAreRefused) {
  QV_REQUIRE_CORPUS();
  // The process id keeps test processes that run at the same time out of each other's files.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qv-jbig2-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string pageFile = (folder / "page.bin").string(),
                    globalsFile = (folder / "globals.bin").string();
  // The images in popplerOnly are also in equal, and those in halftoned also in compared; refused
  // ones are in neither.
  int compared = 0, equal = 0, refused = 0, popplerOnly = 0, halftoned = 0;
  std::vector<std::string> refusedNames;
  const int step = TestCorpus::FullSweep() ? 1 : 2;
  int withJBIG2 = 0;
  for (const std::string& path : TestCorpus::PdfFiles()) {
    // withJBIG2 advances only for files that contain the word, so a step of 2 takes the first,
    // third and fifth of those, whatever lies between them.
    if (TestProcess::ReadFile(path).find("JBIG2") == std::string::npos || withJBIG2++ % step != 0)
      continue;
    for (const TJBIG2Image& image : ListJBIG2Images(path)) {
      std::string object = std::to_string(image.Object);
      std::string dictionary =
          TestProcess::Run("qpdf --show-object=" + object + " " + TestProcess::Quote(path)).Out;
      // JBIG2Decode alone: the raw stream is the decoder's input.
      if (FilterNames(dictionary) != "JBIG2Decode") continue;
      TestProcess::Run("qpdf --show-object=" + object + " --raw-stream-data " +
                       TestProcess::Quote(path) + " > " + pageFile);
      std::string globalsArgument;
      TBytes globals;
      // Globals are taken with their filters undone, unlike the page stream, whose only filter is
      // the JBIG2 coding itself.
      if (std::string reference = GlobalsObject(dictionary); !reference.empty()) {
        TestProcess::Run("qpdf --show-object=" + reference + " --filtered-stream-data " +
                         TestProcess::Quote(path) + " > " + globalsFile);
        std::string text = TestProcess::ReadFile(globalsFile);
        globals.assign(text.begin(), text.end());
        globalsArgument = globalsFile + " ";
      }
      std::string pageText = TestProcess::ReadFile(pageFile);
      TBytes page(pageText.begin(), pageText.end());
      // Without this, a jbig2dec run that writes nothing would leave the previous image's page to
      // be compared.
      std::filesystem::remove(folder / "out.pbm");
      TestProcess::Run("timeout 20 jbig2dec -q -e -t pbm -o " + (folder / "out.pbm").string() +
                       " " + globalsArgument + pageFile + " 2>/dev/null");
      TJBIG2Page expected = ReadPBM((folder / "out.pbm").string());
      if (expected.Width <= 0) continue;  // the oracle has no page either
      SCOPED_TRACE(path + " object " + object);
      TBytes mine = TdxJBIG2Image::Decode(page, globals.empty() ? nullptr : &globals,
                                          TdxSize{image.Width, image.Height});
      // An empty result means refusal, which passes only if the stream uses a feature the decoder
      // leaves out.
      if (mine.empty()) {
        EXPECT_TRUE(UsesLeftOutFeature(page, globals)) << "refused without a reason";
        ++refused;
        refusedNames.push_back(std::filesystem::path(path).filename().string());
        continue;
      }
      ++compared;
      // Rows are one bit per pixel, padded to whole bytes: 61 pixels take 8 bytes. The comparison
      // below relies on this size.
      ASSERT_EQ(mine.size(), size_t((image.Width + 7) / 8) * size_t(image.Height));
      const std::vector<TdxRect> halftones = HalftoneRegions(page);
      halftoned += !halftones.empty();
      int differing = CountDifferingPixels(mine, image.Width, image.Height, expected, halftones);
      if (differing != 0) {
        // Where jbig2dec fails on a page, poppler's decoder is the second opinion.
        TestProcess::Run("timeout 20 pdfimages -f " + std::to_string(image.Page) + " -l " +
                         std::to_string(image.Page) + " " + TestProcess::Quote(path) + " " +
                         (folder / "p").string() + " 2>/dev/null");
        char name[32];
        // pdfimages starts numbering at 0 for the page range it is given, hence the index on the
        // page: 1 is p-001.pbm.
        std::snprintf(name, sizeof name, "p-%03d.pbm", image.IndexOnPage);
        TJBIG2Page poppler = ReadPBM((folder / name).string());
        if (poppler.Width > 0 &&
            CountDifferingPixels(mine, image.Width, image.Height, poppler, halftones) == 0) {
          differing = 0;
          ++popplerOnly;
        }
      }
      // By now differing is 0 if either decoder agreed.
      EXPECT_EQ(differing, 0);
      equal += differing == 0;
    }
  }
  std::filesystem::remove_all(folder);
  std::string names;
  for (const auto& name : refusedNames) names += name + " ";
  RecordProperty("compared", compared);
  RecordProperty("refused", refused);
  RecordProperty("refused_files", names);
  std::printf(
      "JBIG2 corpus: %d compared (%d without their halftone regions), %d equal (%d to poppler's "
      "only), %d refused: %s\n",
      compared, halftoned, equal, popplerOnly, refused, names.c_str());
  // A sweep that compared nothing, for example because jbig2dec gave no pages, must not pass.
  EXPECT_GT(compared, 0);
}

}  // namespace
