// Reading the outline (with the named destinations its items go through) of
// the corpus files with the largest outlines, against `mutool show FILE
// outline`, and saving those files against qpdf; all run as processes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"

namespace {

using BenchSupport::Run;

std::vector<std::string>& Files() {
  static std::vector<std::string> files;
  return files;
}

size_t CountLines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The files with the most outline items (as mutool counts them) that all tools open.
void FindFiles(size_t count) {
  std::vector<std::pair<size_t, std::string>> ranked;
  for (const std::string& path :
       BenchSupport::FindLargestFiles(100000, [](const std::string&) { return true; })) {
    const size_t items = CountLines(BenchSupport::Output(
        "timeout 20 mutool show " + BenchSupport::Quote(path) + " outline 2>/dev/null"));
    if (items == 0 || Run({QV_TOOL_PATH, "outline", path}) != 0 ||
        Run({"qpdf", "--check", path}) == 2)
      continue;
    ranked.emplace_back(items, path);
  }
  std::sort(ranked.rbegin(), ranked.rend());
  for (size_t i = 0; i < ranked.size() && i < count; ++i) Files().push_back(ranked[i].second);
}

const char* const kOut = "/tmp/qv-bench-outline.pdf";

void BM_OursOutline(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({QV_TOOL_PATH, "outline", path});
}

void BM_MutoolOutline(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({"mutool", "show", path, "outline"});
}

void BM_OursSave(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({QV_TOOL_PATH, "save", path, kOut});
}

void BM_QpdfSave(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({"qpdf", path, kOut});
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FindFiles(8);
  if (!BenchSupport::PrintFiles("bench_outline", Files())) return 0;
  BenchSupport::RegisterRepeated({{"BM_OursOutline", &BM_OursOutline},
                                  {"BM_MutoolOutline", &BM_MutoolOutline},
                                  {"BM_OursSave", &BM_OursSave},
                                  {"BM_QpdfSave", &BM_QpdfSave}});
  BenchSupport::RunAndPrintRatios(
      {{"Outline read (process) vs mutool show outline", "BM_OursOutline", "BM_MutoolOutline"},
       {"Save of outlined files (process) vs qpdf", "BM_OursSave", "BM_QpdfSave"}});
  benchmark::Shutdown();
  std::remove(kOut);
  return 0;
}
