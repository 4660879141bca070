#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pdf/content/document_export.h"
#include "pdf/content/render_parameters.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "platform/installed_fonts_loader.h"
#include "platform/pixel_memory.h"
#include "platform/task_group.h"
#include "tools/qvpdf-tool/page_content_kinds.h"
#include "tools/qvpdf-tool/tool_commands.h"

namespace {

bool ParseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == 0;
}

}  // namespace

// qvpdf-tool render FILE [--password PW] [--page N] [--dpi D]
//   [--format png|ppm|tiff] [--threads T] [--no-annotations] --out PREFIX
// Draws pages through the page export into PREFIX<N>.<ext>, N from 1, with
// the annotations the screen shows unless --no-annotations.
// With --classify first prints each page's number and what its content
// draws ("vector" for paths only; see ClassifyPageContent); without --out
// it draws nothing. --details (implies --classify) adds what the page uses
// in detail: fonts, image filters, shading types, clipping, thin strokes.
int Render(int argc, char** argv) {
  std::string fileName, password, prefix, format = "png";
  bool hasPassword = false, classify = false, details = false, annotations = true;
  double dpi = 72, page = 0;
  double threads = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    bool hasValue = i + 1 < argc;
    if (argument == "--password" && hasValue) {
      password = argv[++i];
      hasPassword = true;
    } else if (argument == "--page" && hasValue) {
      if (!ParseNumber(argv[++i], page) || page < 1 || page > 1e9) return Usage();
    } else if (argument == "--dpi" && hasValue) {
      if (!ParseNumber(argv[++i], dpi) || !(dpi > 0) || dpi > 10000) return Usage();
    } else if (argument == "--threads" && hasValue) {
      if (!ParseNumber(argv[++i], threads) || threads < 1 || threads > 1024) return Usage();
    } else if (argument == "--format" && hasValue) {
      format = argv[++i];
      if (format != "png" && format != "ppm" && format != "tiff") return Usage();
    } else if (argument == "--no-annotations") {
      annotations = false;
    } else if (argument == "--classify") {
      classify = true;
    } else if (argument == "--details") {
      classify = details = true;
    } else if (argument == "--out" && hasValue) {
      prefix = argv[++i];
    } else if (argument.rfind("--", 0) == 0 || !fileName.empty()) {
      return Usage();
    } else {
      fileName = argument;
    }
  }
  if (fileName.empty() || (prefix.empty() && !classify)) return Usage();
  // The engine's own loops (JPEG 2000 tiles, colour conversion) keep to the
  // threads asked for too: --threads 1 runs on one thread.
  TTaskGroup::SetThreadLimit(static_cast<int>(threads));
  // Substitute fonts are likely wanted: fontconfig reads its set-up meanwhile.
  if (!prefix.empty()) InstalledFonts::StartLoading();
  TdxPDFDocument document;
  if (int status = LoadDocument(document, fileName, password, hasPassword)) return status;
  LeaveToProcessEnd(document);
  int count = document.Catalog()->Pages()->Count();
  std::vector<int> indexes;
  if (page > 0) {
    if (page > count) {
      std::fprintf(stderr, "Page %d does not exist: the document has %d pages.\n",
                   static_cast<int>(page), count);
      return 1;
    }
    indexes.push_back(static_cast<int>(page) - 1);
  } else {
    for (int i = 0; i < count; ++i) indexes.push_back(i);
  }
  if (classify) {
    for (int index : indexes) {
      std::string kinds;
      try {
        kinds = ClassifyPageContent(document.Catalog()->Pages()->GetPage(index), details);
      } catch (const std::exception& e) {
        kinds = "error";
      }
      std::printf("%d %s\n", index + 1, kinds.c_str());
    }
    std::fflush(stdout);
    if (prefix.empty()) return 0;
  }
  if (threads == 1) document.Repository()->ImageDataStorage().SetSinglePass(true);
  // Pages drawn one after another, each bitmap written and dropped: the next
  // page takes the last one's memory.
  PixelMemory::SetKeepSpare(true);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorLock;
  auto work = [&] {
    for (size_t k; (k = next++) < indexes.size();) {
      int index = indexes[k];
      std::string name = prefix + std::to_string(index + 1) + "." + format;
      std::string error;
      try {
        TdxPDFPage* pageObject = document.Catalog()->Pages()->GetPage(index);
        auto parameters = TdxPDFDocumentExport::CreateRenderParameters(&document, pageObject, 0,
                                                                       dpi / 96, ra0, nullptr);
        parameters->ExportAnnotations = annotations;
        std::unique_ptr<TdxGPBitmap> bitmap =
            TdxPDFDocumentExport::ExportPage(pageObject, *parameters);
        // A PPM page clears its bitmap white as it is written: the next
        // page takes the memory without a fill.
        bool written =
            bitmap && (format == "png" ? bitmap->SaveToPNG(name)
                       : format == "ppm"
                           ? TdxGPBitmap::SaveToPPMAndRelease(std::move(bitmap), name, 0xFFFFFFFF)
                           : TdxGPBitmap::SaveToTIFF(name, {bitmap.get()}));
        if (!written) error = "cannot write " + name;
      } catch (const std::exception& e) {
        error = e.what();
      }
      // Each page is drawn once: what it parsed need not outlive it, and on
      // one thread neither need the images it decoded (the next page decodes
      // again the few it shares).
      document.Catalog()->Pages()->GetPage(index)->PackData();
      if (threads == 1) document.Repository()->ImageDataStorage().ReleaseDecodedData();
      if (!error.empty()) {
        failed = true;
        std::lock_guard<std::mutex> lock(errorLock);
        std::fprintf(stderr, "page %d: %s\n", index + 1, error.c_str());
      }
    }
  };
  size_t threadCount = std::min(indexes.size(), static_cast<size_t>(threads));
  std::vector<std::thread> pool;
  for (size_t i = 1; i < threadCount; ++i) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();
  return failed ? 1 : 0;
}
