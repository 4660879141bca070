#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What the benchmarks that race other tools share: running a tool, finding the
// corpus files to race on, and printing our time against theirs.
namespace BenchSupport {

// Runs the command (looked up on PATH) with its output discarded; its exit
// status, -1 when it did not start or did not exit.
int Run(const std::vector<std::string>& arguments);

// What the shell command prints on its standard output.
std::string Output(const std::string& commandLine);

// The text quoted for the shell.
std::string Quote(const std::string& text);

// The corpus folder: QV_CORPUS_DIR in the environment, else the one beside the project.
std::string CorpusRoot();

// The corpus's largest .pdf files, largest first, for which accept holds; at
// most count of them. QV_CORPUS_DIR in the environment points elsewhere.
std::vector<std::string> FindLargestFiles(size_t count,
                                          const std::function<bool(const std::string&)>& accept);

// Prints each file's path and size, so that a reader knows what was measured;
// without files, says that the program has nothing to measure and returns false.
bool PrintFiles(const char* program, const std::vector<std::string>& files);

// Registers each benchmark to run seven times in milliseconds and report the
// aggregates only: the machine is shared, the medians are what the ratios use.
void RegisterRepeated(
    std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>> benchmarks);

// One line printed after the table: the median time of ours over theirs.
struct TRatio {
  const char* What;
  const char* Ours;
  const char* Theirs;
};

// Runs the benchmarks the command line selects, then prints each ratio whose
// two benchmarks ran.
void RunAndPrintRatios(std::initializer_list<TRatio> ratios);

// Keeps each run's time so the ratios can be printed after the table.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void PrintRatio(const char* what, const std::string& ours, const std::string& theirs);

 private:
  std::map<std::string, double> FTimes;
};

}  // namespace BenchSupport
