/*
 * Runs the images of a corpus of PDF files through the decoder and compares a selection with what
 * pdfimages extracts. Each test instance walks its own shard of the file list. For each file that
 * loads, the first pass decodes the image objects at a small size and counts them as decoded or
 * refused, and the second decodes chosen plain images at full size and compares them byte by byte.
 * One set of totals goes through both passes and is judged at the end of the shard.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/image_raster.h"
#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/document.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/xobject.h"
#include "platform/invalid_graphic.h"
#include "tests/support/corpus.h"
#include "tests/support/process.h"

namespace {

// Used both as the number of test instances and in the step through the file list; the two must
// agree, or files would be skipped or visited twice.
constexpr int kShards = 8;
// Beyond these the comparison is a benchmark's job.
constexpr int64_t kMaxComparedPixels = int64_t(4) << 20;
constexpr int kMaxComparedPerFile = 12;
// 30 MiB, or 31457280 bytes.
constexpr int64_t kMaxFileBytes = int64_t(30) << 20;

// Decoded and Refused split Images between them, and Equal is the part of Compared that matched.
struct TTotals {
  int Images = 0, Decoded = 0, Refused = 0, Compared = 0, Equal = 0;
};

// A row of `pdfimages -list`: the image's number in the output and its object.
struct TListedImage {
  int Page = 0, Index = 0, Object = 0, Width = 0, Height = 0;
  std::string Type, Color, Encoding;
  int Bits = 0;
};

std::vector<TListedImage> ListImages(const std::string& path) {
  // The time limit keeps a damaged file from hanging the test. If the tool gives no output, the
  // list is empty and the file simply has no comparison.
  TestProcess::TResult result =
      TestProcess::Run("timeout 10 pdfimages -list " + TestProcess::Quote(path) + " 2>/dev/null");
  std::vector<TListedImage> images;
  std::istringstream lines(result.Out);
  std::string line;
  // The first two lines are the column titles and a rule.
  for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {
  }
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    TListedImage image;
    std::string comp, interp, object;
    // Columns are read by position, so comp and interp are read only to reach the object column. A
    // row that doesn't parse is left out. The object is read as text because inline images have no
    // number there.
    if (!(fields >> image.Page >> image.Index >> image.Type >> image.Width >> image.Height >>
          image.Color >> comp >> image.Bits >> image.Encoding >> interp >> object))
      continue;
    // Inline images have no object: 0.
    if (!object.empty() && std::isdigit(static_cast<unsigned char>(object[0])))
      image.Object = std::stoi(object);
    images.push_back(image);
  }
  return images;
}

// A PPM's pixels (pdfimages writes gray images as PPM too).
std::vector<uint8_t> ReadPPM(const std::string& path, TdxSize& size) {
  std::string data = TestProcess::ReadFile(path);
  std::istringstream header(data);
  std::string magic;
  int maximum = 0;
  // An empty result stands for a file that is absent or isn't a binary colour PPM.
  if (!(header >> magic >> size.Width >> size.Height >> maximum) || magic != "P6") return {};
  // The stream stands just behind the maximum's last digit; one more byte of white space separates
  // it from the pixels.
  size_t start = size_t(header.tellg()) + 1;
  return std::vector<uint8_t>(data.begin() + std::ptrdiff_t(std::min(start, data.size())),
                              data.end());
}

// Gives null for anything that can't be used as an image: an object that fails to load, isn't a
// stream, has another subtype or fails in construction. Callers therefore need one null test and
// no exception handling.
RefPtr<TdxPDFDocumentImage> ImageObject(TdxPDFDocumentRepository* repository, int32_t number) {
  TdxPDFStream* stream = nullptr;
  try {
    stream = PDFCast<TdxPDFStream>(repository->GetObject(number));
  } catch (const std::exception&) {
    return nullptr;
  }
  if (!stream || !stream->Dictionary()) return nullptr;
  TdxPDFDictionary* dictionary = stream->Dictionary();
  auto* subtype = PDFCast<TdxPDFString>(
      TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue("Subtype")));
  if (!subtype || subtype->Value() != "Image") return nullptr;
  dictionary->SetNumber(number);
  try {
    RefPtr<TdxPDFXObject> xobject =
        TdxPDFRepositoryObjects::CreateXObject(repository, dictionary, "Image");
    return RefPtr<TdxPDFDocumentImage>(dynamic_cast<TdxPDFDocumentImage*>(xobject.get()));
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Decoded as the renderer would ask at a small device size: nothing may crash or
// leak; an image is drawn or refused.
void DecodeEveryImage(TdxPDFDocumentRepository* repository, TTotals& totals) {
  for (int32_t number : repository->ObjectNumbers()) {
    RefPtr<TdxPDFDocumentImage> image = ImageObject(repository, number);
    if (!image) continue;
    ++totals.Images;
    // Sides are limited to 1 to 96: an image of 2000 by 50 is asked for at 96 by 50, and a zero
    // side becomes 1.
    TdxSize device{std::clamp(image->GetWidth(), 1, 96), std::clamp(image->GetHeight(), 1, 96)};
    try {
      TdxPDFImageRaster raster = TdxPDFImageRasterizer::DecodeImage(image.get(), device);
      // An empty raster counts as a refusal, like the three engine exceptions below. Other
      // exceptions aren't caught here and fail the test.
      ++(raster.IsEmpty() ? totals.Refused : totals.Decoded);
    } catch (const EdxInvalidGraphic&) {
      ++totals.Refused;
    } catch (const EdxPDFException&) {
      ++totals.Refused;
    } catch (const EdxPDFAbortException&) {
      ++totals.Refused;
    }
  }
}

bool IsDeviceGrayOrRGB(TdxPDFDocumentImage* image) {
  TdxPDFCustomColorSpace* colorSpace = image->ColorSpace();
  return colorSpace &&
         (colorSpace->GetTypeName() == "DeviceGray" || colorSpace->GetTypeName() == "DeviceRGB");
}

// 8-bit DeviceGray and DeviceRGB images, Flate or DCT, against pdfimages.
void CompareWithPdfimages(const std::string& path, TdxPDFDocumentRepository* repository,
                          TTotals& totals) {
  std::vector<TListedImage> listed = ListImages(path);
  std::vector<std::pair<TListedImage, RefPtr<TdxPDFDocumentImage>>> chosen;
  for (const TListedImage& entry : listed) {
    // The limit counts chosen images, not listed rows, so unsuitable rows don't use it up.
    if (int(chosen.size()) >= kMaxComparedPerFile) break;
    if (entry.Type != "image" || entry.Object <= 0 || entry.Bits != 8 ||
        (entry.Color != "gray" && entry.Color != "rgb") ||
        (entry.Encoding != "image" && entry.Encoding != "jpeg") ||
        int64_t(entry.Width) * entry.Height > kMaxComparedPixels)
      continue;
    RefPtr<TdxPDFDocumentImage> image = ImageObject(repository, entry.Object);
    if (!image || !IsDeviceGrayOrRGB(image.get()) || image->GetWidth() != entry.Width ||
        image->GetHeight() != entry.Height)
      continue;
    // Sample data shorter than the rows (a damaged stream) is filled differently by each reader.
    if (entry.Encoding == "image") {
      // Bytes for 8-bit samples without row padding: 10 by 10 in rgb needs 300. JPEG entries skip
      // this test, since their stream length says nothing about the rows.
      int64_t needed = int64_t(entry.Width) * entry.Height * (entry.Color == "rgb" ? 3 : 1);
      if (int64_t(image->GetStreamData().size()) < needed) continue;
    }
    chosen.push_back({entry, image});
  }
  if (chosen.empty()) return;
  // The process id keeps shards that run as separate processes out of each other's folders.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("qv-images-" + std::to_string(::getpid()) + "-" + std::to_string(totals.Images));
  std::filesystem::create_directories(folder);
  // Only the pages of the chosen images; pdfimages numbers images from the first page it reads.
  int first = chosen.front().first.Page, last = chosen.back().first.Page;
  TestProcess::Run("timeout 30 pdfimages -f " + std::to_string(first) + " -l " +
                   std::to_string(last) + " " + TestProcess::Quote(path) + " " +
                   TestProcess::Quote((folder / "p").string()) + " 2>/dev/null");
  // Output numbers start at 0 with the first image of the first page read, chosen or not, so the
  // minimum is taken over the whole list. If that page lists images 5, 6 and 7 and only 7 was
  // chosen, its file is p-002.ppm.
  int firstIndex = chosen.front().first.Index;
  for (const TListedImage& entry : listed)
    if (entry.Page == first) firstIndex = std::min(firstIndex, entry.Index);
  for (auto& [entry, image] : chosen) {
    char name[32];
    std::snprintf(name, sizeof name, "p-%03d.ppm", entry.Index - firstIndex);
    TdxSize size;
    std::vector<uint8_t> expected = ReadPPM((folder / name).string(), size);
    // An image for which no usable PPM came out isn't counted as compared, so it can't fail the
    // test.
    if (expected.empty()) continue;
    ++totals.Compared;
    TdxSize own{image->GetWidth(), image->GetHeight()};
    TdxPDFImageRaster raster;
    // Decoding at the image's own size avoids scaling, which would change the bytes. After an
    // exception the raster has no pixels and can't equal the expected data, so the failure is
    // reported below as a difference.
    try {
      raster = TdxPDFImageRasterizer::CreateRaster(
          image->CreateScanlineTransformation(TdxPDFImageParameters::Create(own, false, false)),
          own);
    } catch (const std::exception&) {
    }
    std::vector<uint8_t> mine;
    // The raster stores blue, green, red, alpha. Pixel 10, 20, 30, 255 becomes 30, 20, 10 and its
    // alpha is dropped.
    for (size_t i = 0; i + 3 < raster.FPixels.size(); i += 4)
      mine.insert(mine.end(), {raster.FPixels[i + 2], raster.FPixels[i + 1], raster.FPixels[i]});
    if (mine == expected)
      ++totals.Equal;
    else
      ADD_FAILURE() << path << " object " << entry.Object << " (" << entry.Encoding << ", "
                    << entry.Color << ") differs from pdfimages";
  }
  std::filesystem::remove_all(folder);
}

void CheckFile(const std::string& path, TTotals& totals) {
  std::error_code error;
  // On error file_size returns the largest value of its type, so a file whose size can't be read
  // is skipped like one that is too big.
  if (std::filesystem::file_size(path, error) > uint64_t(kMaxFileBytes)) return;
  TdxPDFDocument document;
  document.SetPasswordAttemptsLimit(0);
  // Refuses each password request, so no file can make the test wait for input.
  document.OnGetPassword = [](TdxPDFCustomEncryptionAlgorithm*, std::string&) { return false; };
  try {
    document.LoadFromFile(path);
  } catch (const std::exception&) {
    return;
  }
  TdxPDFDocumentRepository* repository = document.Repository();
  DecodeEveryImage(repository, totals);
  CompareWithPdfimages(path, repository, totals);
  // Comes last, when the image references held by the two passes have gone out of scope.
  TdxPDFRepositoryObjects::ReleaseResolvedObjects(repository);
}

class ImageCorpus : public testing::TestWithParam<int> {};

TEST_P(ImageCorpus, ImagesDecodeOrAreRefusedAndEqualPdfimages) {
  QV_REQUIRE_CORPUS();
  // The limit is shared by the whole process, so it is lowered to 64 MiB for this test and put
  // back after the loop.
  int64_t savedLimit = TdxPDFBaseLimits::MaxDecodedSize;
  TdxPDFBaseLimits::MaxDecodedSize = int64_t(64) << 20;
  TTotals totals;
  std::vector<std::string> files = TestCorpus::PdfFiles();
  // `make test` takes every other file of a shard; `make bench` all of them.
  const size_t step = kShards * (TestCorpus::FullSweep() ? 1 : 2);
  // Shard 3 takes files 3, 19, 35 with the step of 16, and 3, 11, 19 with the full sweep's step of
  // 8.
  for (size_t i = size_t(GetParam()); i < files.size(); i += step) {
    SCOPED_TRACE(files[i]);
    CheckFile(files[i], totals);
  }
  TdxPDFBaseLimits::MaxDecodedSize = savedLimit;
  RecordProperty("images", totals.Images);
  RecordProperty("decoded", totals.Decoded);
  RecordProperty("refused", totals.Refused);
  RecordProperty("compared", totals.Compared);
  // Without this, a shard in which no image was found would pass with 0 equal to 0.
  EXPECT_GT(totals.Images, 0);
  EXPECT_EQ(totals.Equal, totals.Compared);
}

// Range leaves out its end, so the shards are 0 to 7.
INSTANTIATE_TEST_SUITE_P(Shards, ImageCorpus, testing::Range(0, kShards));

}  // namespace
