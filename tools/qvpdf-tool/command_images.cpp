/*
 * Replays the content of each page through an interpreter that only gathers the images drawn, then
 * decodes the gathered images and writes them as PGM, PPM or PNG. A page passes through two
 * stages: its content is read into a command list and exported to a collector, and only then are
 * the collected images turned into rasters. An exception from reading a page or decoding an image
 * does not end the run, so later images and pages are still listed. Both writers take pixels of
 * four bytes in the order blue, green, red, alpha.
 */
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "imaging/image_raster.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/content/command_interpreter_base.h"
#include "pdf/content/content_reader.h"
#include "pdf/document/document.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"
#include "platform/invalid_graphic.h"
#include "tools/qvpdf-tool/tool_commands.h"

namespace {

// Collects the images a page draws, in drawing order, forms included.
class TImageCollector : public TdxPDFCustomCommandInterpreter {
 public:
  // Holds references, not bare pointers: the command list and the resources are released when the
  // page's try block ends, while the images are decoded after it.
  std::vector<RefPtr<TdxPDFDocumentImage>> FImages;
  void DrawImage(TdxPDFDocumentImage* image) override { FImages.emplace_back(image); }
};

// Writes binary PNM, dropping the fourth byte of each pixel: P5 with one byte a pixel for gray, P6
// with three for colour. A colour raster of 2 by 1 pixels gives six bytes after the header.
bool WritePNM(const std::string& fileName, const TdxPDFImageRaster& raster) {
  FILE* file = std::fopen(fileName.c_str(), "wb");
  if (!file) return false;
  const bool gray = raster.FIsGray;
  std::fprintf(file, "P%c\n%d %d\n255\n", gray ? '5' : '6', raster.FSize.Width,
               raster.FSize.Height);
  std::vector<uint8_t> row;
  for (int y = 0; y < raster.FSize.Height; ++y) {
    row.clear();
    // The row number is widened before the multiplication, so the byte offset into a large raster
    // does not overflow int.
    const uint8_t* in = raster.FPixels.data() + int64_t(y) * raster.Stride();
    for (int x = 0; x < raster.FSize.Width; ++x, in += 4) {
      if (gray) {
        row.push_back(in[0]);
      } else {
        // PNM wants red first, so the stored bytes 10 20 30 255 come out as 30 20 10.
        row.push_back(in[2]);
        row.push_back(in[1]);
        row.push_back(in[0]);
      }
    }
    std::fwrite(row.data(), 1, row.size(), file);
  }
  return std::fclose(file) == 0;
}

// The BGRA format matches the raster's byte order, so libpng reads the pixels straight from the
// raster and no row is copied or reordered here.
bool WritePNG(const std::string& fileName, const TdxPDFImageRaster& raster) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(raster.FSize.Width);
  image.height = png_uint_32(raster.FSize.Height);
  image.format = PNG_FORMAT_BGRA;
  return png_image_write_to_file(&image, fileName.c_str(), 0, raster.FPixels.data(),
                                 png_int_32(raster.Stride()), nullptr) != 0;
}

}  // namespace

// qvpdf-tool images FILE [--password PW] [--page N] [--no-masks] --out PREFIX:
// decodes each image each page draws at its own size and writes it to
// PREFIX-PAGE-INDEX.pgm (gray), .ppm (colour) or .png (with alpha from its
// masks; --no-masks leaves them out). One line per image on stdout: page,
// index, object number (0 inline), width, height, the file or "none".
int Images(int argc, char** argv) {
  std::string fileName, password, prefix;
  bool hasPassword = false, noMasks = false;
  int onlyPage = 0;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--password" && i + 1 < argc) {
      password = argv[++i];
      hasPassword = true;
    } else if (argument == "--page" && i + 1 < argc) {
      onlyPage = std::atoi(argv[++i]);
      // atoi gives 0 for text that is not a number, so that is refused here too; 0 stays free to
      // mean every page.
      if (onlyPage < 1) return Usage();
    } else if (argument == "--out" && i + 1 < argc) {
      prefix = argv[++i];
    } else if (argument == "--no-masks") {
      noMasks = true;
    } else if (argument.rfind("--", 0) == 0 || !fileName.empty()) {
      return Usage();
    } else {
      fileName = argument;
    }
  }
  if (fileName.empty() || prefix.empty()) return Usage();
  TdxPDFDocument document;
  if (int status = LoadDocument(document, fileName, password, hasPassword)) return status;
  LeaveToProcessEnd(document);
  TdxPDFDocumentRepository* repository = document.Repository();
  TdxPDFPageList* pages = document.Pages().GetPageList();
  int failures = 0;
  for (int p = 0; pages && p < pages->Count(); ++p) {
    if (onlyPage && p + 1 != onlyPage) continue;
    // A new collector for each page makes the image index restart at 0; it stands outside the try
    // block so that its images outlive an exception.
    TImageCollector collector;
    try {
      TdxPDFPage* page = pages->GetPage(p);
      RefPtr<TdxPDFPageData> data = page ? page->GetPageData() : nullptr;
      if (!data) continue;
      auto commands = MakeRef<TdxPDFCommandList>();
      RefPtr<TdxPDFResources> resources =
          TdxPDFRepositoryObjects::CreateResources(repository, page->GetResourcesOwner());
      TdxPDFContentReader::ReadPage(*commands, *data, repository, resources.get());
      collector.Export(commands.get(), nullptr);
    } catch (const std::exception&) {
      // A page whose content fails still lists the images drawn before.
    }
    for (size_t i = 0; i < collector.FImages.size(); ++i) {
      TdxPDFDocumentImage* image = collector.FImages[i].get();
      TdxSize size{image->GetWidth(), image->GetHeight()};
      TdxPDFImageRaster raster;
      // An exception caught here leaves the raster empty, so the image is still listed, with
      // "none" for its file, and does not count as a failure. The first two handlers are silent;
      // the last one prints a message.
      try {
        if (noMasks) {
          TdxPDFImageParameters parameters = TdxPDFImageParameters::Create(size, false, false);
          raster = TdxPDFImageRasterizer::CreateRaster(
              image->CreateScanlineTransformation(parameters), size);
        } else {
          raster = TdxPDFImageRasterizer::DecodeImage(image, size);
        }
      } catch (const EdxInvalidGraphic&) {
      } catch (const EdxPDFAbortException&) {
      } catch (const std::exception& error) {
        // The renderer would count a failed command; the listing goes on.
        std::fprintf(stderr, "page %d image %d: %s\n", p + 1, int(i), error.what());
      }
      std::string output = "none";
      if (!raster.IsEmpty()) {
        char name[64];
        // Alpha is tested before gray because only the PNG output keeps it: the first image of
        // page 2, gray with alpha, goes to PREFIX-002-000.png.
        std::snprintf(name, sizeof name, "-%03d-%03d.%s", p + 1, int(i),
                      raster.FHasAlpha ? "png"
                      : raster.FIsGray ? "pgm"
                                       : "ppm");
        output = prefix + name;
        bool written = raster.FHasAlpha ? WritePNG(output, raster) : WritePNM(output, raster);
        if (!written) {
          output = "none";
          // Files that could not be written are what turns the exit status to 1.
          ++failures;
        }
      }
      int number = image->IsInline() ? 0 : image->Number();
      std::printf("%d %d %d %d %d %s\n", p + 1, int(i), number < 0 ? 0 : number, size.Width,
                  size.Height, output.c_str());
    }
  }
  return failures ? 1 : 0;
}
