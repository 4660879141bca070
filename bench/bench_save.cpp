// Loading a document and saving it as a new file, for the largest files of the
// corpus, against qpdf (`qpdf IN OUT`) and MuPDF (`mutool clean IN OUT`) run as
// processes on the same files. Ours runs both as a process (`qvpdf-tool save`,
// the fair comparison) and in this process (the engine's own time).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "pdf/document/document.h"
#include "pdf/interactive/pdf_engine.h"
#include "platform/temporary_folder.h"

namespace {

using BenchSupport::Run;

// The largest files of the corpus that all three tools save.
std::vector<std::string>& Files() {
  static std::vector<std::string> files;
  return files;
}

// Where the outputs go; each run writes over the one before.
std::string& OutputFolder() {
  static std::string folder;
  return folder;
}

std::string Output(const char* tool) {
  return OutputFolder() + tool + ".pdf";
}

// qpdf reports warnings with status 3; the file is written all the same.
bool Saved(int status) {
  return status == 0 || status == 3;
}

void FindFiles(size_t count) {
  Files() = BenchSupport::FindLargestFiles(count, [](const std::string& path) {
    return Run({QV_TOOL_PATH, "save", path, Output("ours")}) == 0 &&
           Run({"mutool", "clean", path, Output("mutool")}) == 0 &&
           Saved(Run({"qpdf", path, Output("qpdf")}));
  });
}

void BM_OursInProcess(benchmark::State& state) {
  const std::string output = Output("in-process");
  for (auto _ : state)
    for (const std::string& path : Files()) {
      TdxPDFDocument document;
      document.LoadFromFile(path);
      document.SaveToFile(output);
    }
}

void BM_OursProcess(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({QV_TOOL_PATH, "save", path, Output("ours")});
}

void BM_Qpdf(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({"qpdf", path, Output("qpdf")});
}

void BM_MutoolClean(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({"mutool", "clean", path, Output("mutool")});
}

}  // namespace

int main(int argc, char** argv) {
  TdxPDFEngine::Initialize();
  benchmark::Initialize(&argc, argv);
  TTemporaryFolder folder("qv-bench-save-");
  OutputFolder() = folder.Path();
  FindFiles(8);
  if (!BenchSupport::PrintFiles("bench_save", Files())) return 0;
  BenchSupport::RegisterRepeated({{"BM_OursInProcess", &BM_OursInProcess},
                                  {"BM_OursProcess", &BM_OursProcess},
                                  {"BM_Qpdf", &BM_Qpdf},
                                  {"BM_MutoolClean", &BM_MutoolClean}});
  BenchSupport::RunAndPrintRatios(
      {{"Load and save (process) vs qpdf IN OUT", "BM_OursProcess", "BM_Qpdf"},
       {"Load and save (process) vs mutool clean IN OUT", "BM_OursProcess", "BM_MutoolClean"},
       {"Load and save (in process) vs qpdf IN OUT", "BM_OursInProcess", "BM_Qpdf"}});
  benchmark::Shutdown();
  return 0;
}
