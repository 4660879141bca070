// The text of whole documents: qvpdf-tool text against poppler (`pdftotext`)
// and MuPDF (`mutool draw -F txt`), run as processes on the corpus's largest
// files that hold text (pdftotext finds at least 500 words in them).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"

namespace {

using BenchSupport::Quote;

using BenchSupport::Run;

// Filled by main before the benchmarks run, so that all three go through the same files in the
// same order.
std::vector<std::string>& Files() {
  static std::vector<std::string> files;
  return files;
}

// Counts by a shell pipeline, hence the quoted path. Where no number can be read the result is 0,
// which keeps the file out of the selection.
size_t WordCount(const std::string& path) {
  size_t words = 0;
  if (FILE* pipe = popen(("pdftotext -q " + Quote(path) + " - | wc -w").c_str(), "r")) {
    if (std::fscanf(pipe, "%zu", &words) != 1) words = 0;
    pclose(pipe);
  }
  return words;
}

// The process id keeps two runs at once from writing to one file. Both other tools write here,
// each over the last output.
const std::string& Scratch() {
  static const std::string path = "/tmp/qv_bench_text_" + std::to_string(getpid()) + ".txt";
  return path;
}

// No output file is given: what the tool prints goes to /dev/null through Run.
void BM_OursText(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({QV_TOOL_PATH, "text", path});
}

void BM_Pdftotext(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({"pdftotext", "-q", path, Scratch()});
}

void BM_MutoolText(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files())
      Run({"mutool", "draw", "-q", "-F", "txt", "-o", Scratch(), path});
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Files are tried from the largest down until six pass. mutool is started only for those with
  // enough words.
  Files() = BenchSupport::FindLargestFiles(6, [](const std::string& path) {
    return WordCount(path) >= 500 && Run({"mutool", "info", path}) == 0;
  });
  if (!BenchSupport::PrintFiles("bench_text", Files())) return 0;
  BenchSupport::RegisterRepeated({{"BM_OursText", &BM_OursText},
                                  {"BM_Pdftotext", &BM_Pdftotext},
                                  {"BM_MutoolText", &BM_MutoolText}});
  BenchSupport::RunAndPrintRatios(
      {{"Document text vs pdftotext", "BM_OursText", "BM_Pdftotext"},
       {"Document text vs mutool draw -F txt", "BM_OursText", "BM_MutoolText"}});
  // Both tools that write it have finished by now, as Run waits for each process.
  unlink(Scratch().c_str());
  return 0;
}
