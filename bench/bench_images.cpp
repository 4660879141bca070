// Decoding the corpus's largest images (8-bit Flate and DCT, as pdfimages
// lists them) to raw images, against poppler (`pdfimages`, PPM) and MuPDF
// (`mutool extract -r`, PNG; it writes JPEG data out undecoded, so that ratio
// mostly measures the Flate images) run as processes on the same pages and
// objects. The in-process run decodes the same objects without the tools'
// start-up and file writing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "imaging/image_raster.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/document/document.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/interactive/pdf_engine.h"

namespace {

using BenchSupport::Output;
using BenchSupport::Quote;

using BenchSupport::Run;

// One page of a file and the objects of its large images.
struct TTarget {
  std::string Path;
  // Page number as pdfimages lists it, passed on unchanged to the tools.
  int Page = 0;
  // Object numbers in listing order; an image listed twice on the page is kept twice, and its
  // pixels count twice.
  std::vector<int> Objects;
  int64_t Pixels = 0;
};

std::vector<TTarget>& Targets() {
  // Filled by main before the benchmarks run, as these receive only their state and read the
  // targets from here.
  static std::vector<TTarget> targets;
  return targets;
}

// The page with the most pixels of 8-bit Flate or DCT images of the file.
TTarget LargestImages(const std::string& path) {
  // Starts with zero pixels, so a file without a suitable image returns that and main drops it. On
  // a tie the earlier page stays.
  TTarget best;
  // The timeout bounds what a slow file can cost; if nothing is printed, no page is found.
  std::istringstream lines(Output("timeout 20 pdfimages -list " + Quote(path) + " 2>/dev/null"));
  std::string line;
  std::vector<TTarget> pages;
  // Skips the column titles and the rule beneath them.
  for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {
  }
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int page, index, width, height, bits;
    std::string type, color, comp, encoding, interp, object;
    if (!(fields >> page >> index >> type >> width >> height >> color >> comp >> bits >> encoding >>
          interp >> object))
      continue;
    // Masks, other depths and other colour spaces are left out. The object column is read as text
    // and its first character tested, because it may not hold a number and std::stoi would throw.
    if (type != "image" || bits != 8 || (encoding != "image" && encoding != "jpeg") ||
        (color != "gray" && color != "rgb") || object.empty() || !std::isdigit(object[0]))
      continue;
    auto found =
        std::find_if(pages.begin(), pages.end(), [&](const TTarget& t) { return t.Page == page; });
    // insert may move the vector's elements, so found is taken again from its result.
    if (found == pages.end()) found = pages.insert(pages.end(), TTarget{path, page, {}, 0});
    found->Objects.push_back(std::stoi(object));
    // Widened before multiplying: 50000 × 50000 is 2.5 billion, more than a 32-bit int holds.
    found->Pixels += int64_t(width) * height;
  }
  for (const TTarget& target : pages)
    if (target.Pixels > best.Pixels) best = target;
  return best;
}

const std::string& Scratch() {
  static const std::string folder = [] {
    // The process id keeps simultaneous runs from sharing a folder.
    std::string name = "/tmp/qv_bench_images_" + std::to_string(getpid());
    std::filesystem::create_directories(name);
    return name;
  }();
  return folder;
}

void BM_OursInProcess(benchmark::State& state) {
  for (auto _ : state)
    for (const TTarget& target : Targets()) {
      // A new document in each pass, so loading and parsing are timed too and nothing resolved
      // earlier is reused.
      TdxPDFDocument document;
      document.LoadFromFile(target.Path);
      TdxPDFDocumentRepository* repository = document.Repository();
      for (int number : target.Objects) {
        auto* stream = PDFCast<TdxPDFStream>(repository->GetObject(number));
        if (!stream || !stream->Dictionary()) continue;
        // Set before CreateXObject, so that the dictionary carries its object number when the
        // image is made from it.
        stream->Dictionary()->SetNumber(number);
        RefPtr<TdxPDFXObject> xobject =
            TdxPDFRepositoryObjects::CreateXObject(repository, stream->Dictionary(), "Image");
        auto* image = dynamic_cast<TdxPDFDocumentImage*>(xobject.get());
        if (!image) continue;
        // The image's own size is the target size, so the raster is made without scaling.
        TdxSize size{image->GetWidth(), image->GetHeight()};
        TdxPDFImageRaster raster = TdxPDFImageRasterizer::CreateRaster(
            image->CreateScanlineTransformation(TdxPDFImageParameters::Create(size, false, false)),
            size);
        benchmark::DoNotOptimize(raster.FPixels.data());
      }
      // Called once per file, after its last image: the raw stream pointers from GetObject are not
      // used beyond this point.
      TdxPDFRepositoryObjects::ReleaseResolvedObjects(repository);
    }
}

void BM_OursImages(benchmark::State& state) {
  for (auto _ : state)
    for (const TTarget& target : Targets())
      Run({QV_TOOL_PATH, "images", target.Path, "--page", std::to_string(target.Page), "--no-masks",
           "--out", Scratch() + "/q"});
}

void BM_Pdfimages(benchmark::State& state) {
  for (auto _ : state)
    for (const TTarget& target : Targets())
      Run({"pdfimages", "-f", std::to_string(target.Page), "-l", std::to_string(target.Page),
           target.Path, Scratch() + "/p"});
}

void BM_MutoolExtract(benchmark::State& state) {
  for (auto _ : state)
    for (const TTarget& target : Targets()) {
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on
      // " " + std::to_string(...).
      std::string command = "cd ";
      // mutool extract writes into the current directory, hence the shell and the cd. The && stops
      // it from writing elsewhere if cd fails. The target's path has to be absolute, since it is
      // resolved after the cd.
      command += Quote(Scratch());
      command += " && mutool extract -r ";
      command += Quote(target.Path);
      for (int number : target.Objects) {
        command += ' ';
        command += std::to_string(number);
      }
      command += " >/dev/null 2>&1";
      Run({"sh", "-c", command});
    }
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the first document is loaded, which happens in BM_OursInProcess.
  TdxPDFEngine::Initialize();
  benchmark::Initialize(&argc, argv);
  // The files whose largest image page has the most pixels.
  std::vector<TTarget> all;
  // Candidates are chosen by file size and only then ranked by pixels, so a small file with a huge
  // image may not be considered.
  for (const std::string& path : BenchSupport::FindLargestFiles(60, [](const std::string& path) {
         return Run({"mutool", "info", path}) == 0;
       })) {
    TTarget target = LargestImages(path);
    if (target.Pixels > 0) all.push_back(target);
  }
  std::sort(all.begin(), all.end(),
            [](const TTarget& a, const TTarget& b) { return a.Pixels > b.Pixels; });
  if (all.size() > 6) all.resize(6);
  // Has to be set before RunAndPrintRatios, or the benchmarks would loop over an empty list.
  Targets() = all;
  std::vector<std::string> files;
  for (const TTarget& target : all) files.push_back(target.Path);
  // Leaving here needs no clean-up of the scratch folder: it is created on the first call of
  // Scratch(), which only the benchmarks and the end of main make.
  if (!BenchSupport::PrintFiles("bench_images", files)) return 0;
  for (const TTarget& target : all)
    std::printf("  page %d: %zu images, %.1f Mpixel\n", target.Page, target.Objects.size(),
                double(target.Pixels) / 1e6);
  BenchSupport::RegisterRepeated({{"BM_OursInProcess", &BM_OursInProcess},
                                  {"BM_OursImages", &BM_OursImages},
                                  {"BM_Pdfimages", &BM_Pdfimages},
                                  {"BM_MutoolExtract", &BM_MutoolExtract}});
  // These names have to match the registered ones. The in-process case has no start-up or file
  // writing, so its ratio is not like for like.
  BenchSupport::RunAndPrintRatios(
      {{"Largest images decoded vs pdfimages", "BM_OursImages", "BM_Pdfimages"},
       {"Largest images decoded vs mutool extract", "BM_OursImages", "BM_MutoolExtract"},
       {"Largest images in process vs pdfimages", "BM_OursInProcess", "BM_Pdfimages"}});
  // Removes the output of all three tools, and only after the last run, since each pass writes
  // there again.
  std::filesystem::remove_all(Scratch());
  benchmark::Shutdown();
  return 0;
}
