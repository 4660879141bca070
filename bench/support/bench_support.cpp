/*
 * Finds the corpus files to measure, runs programs on them and compares median times. Candidates
 * are offered from the largest down to a test given by the caller, which often starts the
 * competing tools itself. Programs are started either directly, with their output discarded, or
 * through a shell when the text they print is wanted. Benchmarks have to be registered before they
 * are run for ratios: the repetitions set at registration produce the medians that the reporter
 * collects by name, and the ratios are taken from these once all runs are over.
 */
#include "bench/support/bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace BenchSupport {

// The command goes to a shell, so file names in it need Quote. The exit status is dropped; a
// command that cannot be started gives an empty text.
std::string Output(const std::string& commandLine) {
  std::string text;
  if (FILE* pipe = popen(commandLine.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

// Inside single quotes the shell takes everything literally except the quote itself, which is
// written by closing, adding an escaped quote and opening again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

namespace fs = std::filesystem;

// Starts the program without a shell, looking it up in PATH, and waits for it. The first argument
// is the program, so the list must not be empty.
int Run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // Stays -1 when the program cannot be started; that value does not count as a normal exit, so
  // the result is -1, as it is for a program ended by a signal.
  int status = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CorpusRoot() {
  const char* env = std::getenv("QV_CORPUS_DIR");
  // A variable that is set but empty counts as unset.
  return env && *env ? env : QV_CORPUS_DIR;
}

std::vector<std::string> FindLargestFiles(size_t count,
                                          const std::function<bool(const std::string&)>& accept) {
  const std::string root = CorpusRoot();
  std::vector<std::pair<uintmax_t, std::string>> all;
  // With the error code, a root that cannot be opened ends the loop and gives an empty list
  // instead of an exception.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".pdf")
      all.emplace_back(it->file_size(), it->path().string());
  // Sorting through reverse iterators puts the largest first; equal sizes are ordered by path, so
  // the choice does not depend on directory order.
  std::sort(all.rbegin(), all.rend());
  std::vector<std::string> files;
  for (const auto& [size, path] : all) {
    if (files.size() == count) break;
    if (accept(path)) files.push_back(path);
  }
  return files;
}

bool PrintFiles(const char* program, const std::vector<std::string>& files) {
  if (files.empty()) {
    std::printf("%s: no corpus files found; nothing to measure\n", program);
    return false;
  }
  for (const std::string& path : files)
    std::printf("file %s (%ju bytes)\n", path.c_str(), static_cast<uintmax_t>(fs::file_size(path)));
  return true;
}

// The repetitions are what makes the library compute a median, the one figure TRatioReporter
// keeps.
void RegisterRepeated(
    std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>> benchmarks) {
  for (auto [name, function] : benchmarks)
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
}

void RunAndPrintRatios(std::initializer_list<TRatio> ratios) {
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const TRatio& ratio : ratios) reporter.PrintRatio(ratio.What, ratio.Ours, ratio.Theirs);
}

// The key is the plain function name, without the suffixes of repetitions and aggregates. All
// benchmarks share one time unit, so it cancels out in the ratios.
void TRatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs)
    if (run.aggregate_name == "median")
      FTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
  ConsoleReporter::ReportRuns(runs);
}

void TRatioReporter::PrintRatio(const char* what, const std::string& ours,
                                const std::string& theirs) {
  // A benchmark left out of the run has no median. Below 1 ours is faster: 20 ms against 40 ms
  // prints 0.500.
  if (!FTimes.count(ours) || !FTimes.count(theirs)) return;
  std::printf("%s: %.3f (median time of ours / median time of theirs)\n", what,
              FTimes[ours] / FTimes[theirs]);
}

}  // namespace BenchSupport
