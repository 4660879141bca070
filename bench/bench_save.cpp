// Loading a document and saving it as a new file, for the largest files of the
// corpus, against qpdf (`qpdf IN OUT`) and MuPDF (`mutool clean IN OUT`) run as
// processes on the same files. Ours runs both as a process (`qvpdf-tool save`,
// the fair comparison) and in this process (the engine's own time).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "platform/temporary_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The largest files of the corpus that all three tools save.
std::vector<std::string>& Files() {
  static std::vector<std::string> files;
  return files;
}

// Runs the command with its output discarded; its exit status.
int Run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  const char* env = std::getenv("QV_CORPUS_DIR");
  const std::string root = env && *env ? env : QV_CORPUS_DIR;
  std::vector<std::pair<uintmax_t, std::string>> all;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".pdf")
      all.emplace_back(it->file_size(), it->path().string());
  std::sort(all.rbegin(), all.rend());
  for (const auto& [size, path] : all) {
    if (Files().size() == count) break;
    if (Run({QV_TOOL_PATH, "save", path, Output("ours")}) == 0 &&
        Run({"mutool", "clean", path, Output("mutool")}) == 0 &&
        Saved(Run({"qpdf", path, Output("qpdf")})))
      Files().push_back(path);
  }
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

// Keeps each run's time so the ratios can be printed after the table.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "median")
        FTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio(const char* what, const std::string& ours, const std::string& theirs) {
    if (!FTimes.count(ours) || !FTimes.count(theirs)) return;
    std::printf("%s: %.3f (median time of ours / median time of theirs)\n", what,
                FTimes[ours] / FTimes[theirs]);
  }

 private:
  std::map<std::string, double> FTimes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TTemporaryFolder folder("qv-bench-save-");
  OutputFolder() = folder.Path();
  FindFiles(8);
  if (Files().empty()) {
    std::printf("bench_save: no corpus files found; nothing to measure\n");
    return 0;
  }
  for (const std::string& path : Files())
    std::printf("file %s (%ju bytes)\n", path.c_str(), static_cast<uintmax_t>(fs::file_size(path)));
  for (auto [name, function] : {std::pair{"BM_OursInProcess", &BM_OursInProcess},
                                {"BM_OursProcess", &BM_OursProcess},
                                {"BM_Qpdf", &BM_Qpdf},
                                {"BM_MutoolClean", &BM_MutoolClean}})
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("Load and save (process) vs qpdf IN OUT", "BM_OursProcess", "BM_Qpdf");
  reporter.PrintRatio("Load and save (process) vs mutool clean IN OUT", "BM_OursProcess",
                      "BM_MutoolClean");
  reporter.PrintRatio("Load and save (in process) vs qpdf IN OUT", "BM_OursInProcess", "BM_Qpdf");
  benchmark::Shutdown();
  return 0;
}
