// Loading a document and counting its pages, for the largest files of the
// corpus, against MuPDF (`mutool info`, and `mutool pages`, which like ours
// lists every page's size) and qpdf (`qpdf --show-npages`) run as processes
// on the same files. Ours runs both as a process (`qvpdf-tool info`,
// the fair comparison) and in this process (the engine's own time).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "pdf/document/document.h"
#include "pdf/interactive/pdf_engine.h"

namespace {

using BenchSupport::Run;

// The largest files of the corpus that all three tools open.
std::vector<std::string>& Files() {
  static std::vector<std::string> files;
  return files;
}

void FindFiles(size_t count) {
  Files() = BenchSupport::FindLargestFiles(count, [](const std::string& path) {
    return Run({QV_TOOL_PATH, "info", path}) == 0 && Run({"mutool", "info", path}) == 0 &&
           Run({"qpdf", "--show-npages", path}) == 0;
  });
}

void BM_OursInProcess(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) {
      TdxPDFDocument document;
      document.LoadFromFile(path);
      benchmark::DoNotOptimize(document.PageCount());
    }
}

void BM_OursProcess(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({QV_TOOL_PATH, "info", path});
}

void BM_MutoolInfo(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({"mutool", "info", path});
}

void BM_MutoolPages(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({"mutool", "pages", path});
}

void BM_QpdfShowNPages(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({"qpdf", "--show-npages", path});
}

}  // namespace

int main(int argc, char** argv) {
  TdxPDFEngine::Initialize();
  // The repetitions of the tools in turns, so that a change in the machine's
  // load falls on all of them alike (a flag on the command line still wins).
  setenv("BENCHMARK_ENABLE_RANDOM_INTERLEAVING", "true", 0);
  benchmark::Initialize(&argc, argv);
  FindFiles(8);
  if (!BenchSupport::PrintFiles("bench_load", Files())) return 0;
  BenchSupport::RegisterRepeated({{"BM_OursInProcess", &BM_OursInProcess},
                                  {"BM_OursProcess", &BM_OursProcess},
                                  {"BM_MutoolInfo", &BM_MutoolInfo},
                                  {"BM_MutoolPages", &BM_MutoolPages},
                                  {"BM_QpdfShowNPages", &BM_QpdfShowNPages}});
  BenchSupport::RunAndPrintRatios(
      {{"Load and count pages (process) vs mutool info", "BM_OursProcess", "BM_MutoolInfo"},
       {"Load and count pages (process) vs mutool pages", "BM_OursProcess", "BM_MutoolPages"},
       {"Load and count pages (process) vs qpdf --show-npages", "BM_OursProcess",
        "BM_QpdfShowNPages"},
       {"Load and count pages (in process) vs mutool info", "BM_OursInProcess", "BM_MutoolInfo"}});
  benchmark::Shutdown();
  return 0;
}
