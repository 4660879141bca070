// Loading a document and counting its pages, for the largest files of the
// corpus, against MuPDF (`mutool info`) and qpdf (`qpdf --show-npages`) run as
// processes on the same files. Ours runs both as a process (`qvpdf-tool info`,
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

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The largest files of the corpus that all three tools open.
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

void FindFiles(size_t count) {
  const char* env = std::getenv("QV_CORPUS_DIR");
  const std::string root = env && *env ? env : QV_CORPUS_DIR;
  std::vector<std::pair<uintmax_t, std::string>> all;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".pdf")
      all.emplace_back(it->file_size(), it->path().string());
  std::sort(all.rbegin(), all.rend());
  for (const auto& [size, path] : all) {
    if (Files().size() == count) break;
    if (Run({QV_TOOL_PATH, "info", path}) == 0 && Run({"mutool", "info", path}) == 0 &&
        Run({"qpdf", "--show-npages", path}) == 0)
      Files().push_back(path);
  }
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

void BM_QpdfShowNPages(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& path : Files()) Run({"qpdf", "--show-npages", path});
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
  FindFiles(8);
  if (Files().empty()) {
    std::printf("bench_load: no corpus files found; nothing to measure\n");
    return 0;
  }
  for (const std::string& path : Files())
    std::printf("file %s (%ju bytes)\n", path.c_str(), static_cast<uintmax_t>(fs::file_size(path)));
  for (auto [name, function] : {std::pair{"BM_OursInProcess", &BM_OursInProcess},
                                {"BM_OursProcess", &BM_OursProcess},
                                {"BM_MutoolInfo", &BM_MutoolInfo},
                                {"BM_QpdfShowNPages", &BM_QpdfShowNPages}})
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("Load and count pages (process) vs mutool info", "BM_OursProcess",
                      "BM_MutoolInfo");
  reporter.PrintRatio("Load and count pages (process) vs qpdf --show-npages", "BM_OursProcess",
                      "BM_QpdfShowNPages");
  reporter.PrintRatio("Load and count pages (in process) vs mutool info", "BM_OursInProcess",
                      "BM_MutoolInfo");
  benchmark::Shutdown();
  return 0;
}
