// Drawing the first page of the corpus's largest vector-only pages at
// 150 dpi into raw images, single-threaded, against MuPDF (`mutool draw`,
// PAM) and poppler (`pdftoppm`, PPM) run as processes on the same pages.
// A page is vector-only when qvpdf-tool render --classify says so (paths
// only: no text, images, shadings, patterns, soft masks or annotations).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"

namespace {

using BenchSupport::Output;

using BenchSupport::Run;

std::vector<std::string>& Files() {
  static std::vector<std::string> files;
  return files;
}

bool IsVectorPage(const std::string& path) {
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  return Output(std::string(QV_TOOL_PATH) + " render " + quoted + " --page 1 --classify 2>/dev/null") ==
         "1 vector\n";
}

const std::string& Scratch() {
  static const std::string prefix = "/tmp/qv_bench_render_" + std::to_string(getpid());
  return prefix;
}

void BM_OursRender(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files())
      Run({QV_TOOL_PATH, "render", path, "--page", "1", "--dpi", "150", "--format", "ppm",
           "--threads", "1", "--out", Scratch()});
}

void BM_MutoolDraw(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files())
      Run({"mutool", "draw", "-q", "-r", "150", "-o", Scratch() + ".pam", path, "1"});
}

void BM_Pdftoppm(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files())
      Run({"pdftoppm", "-q", "-cropbox", "-r", "150", "-f", "1", "-l", "1", "-singlefile", path,
           Scratch()});
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Files() = BenchSupport::FindLargestFiles(8, [](const std::string& path) {
    return IsVectorPage(path) && Run({"mutool", "info", path}) == 0;
  });
  if (!BenchSupport::PrintFiles("bench_render", Files())) return 0;
  BenchSupport::RegisterRepeated({{"BM_OursRender", &BM_OursRender},
                                  {"BM_MutoolDraw", &BM_MutoolDraw},
                                  {"BM_Pdftoppm", &BM_Pdftoppm}});
  BenchSupport::RunAndPrintRatios(
      {{"Vector page at 150 dpi vs mutool draw", "BM_OursRender", "BM_MutoolDraw"},
       {"Vector page at 150 dpi vs pdftoppm", "BM_OursRender", "BM_Pdftoppm"}});
  for (const char* suffix : {".pam", ".ppm", "1.ppm"}) std::remove((Scratch() + suffix).c_str());
  benchmark::Shutdown();
  return 0;
}
