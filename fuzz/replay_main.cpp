// Runs the fuzz targets over files, without libFuzzer: one program holds every
// target (the build renames each one's entry points to <target>_TestOneInput
// and <target>_Initialize and lists them in replay_targets.inc), the first
// argument names the target, each further argument is a file or a directory
// of files (a seed corpus, fixed findings). A finding that comes back crashes,
// aborts or is reported by the sanitizers, as it did under the fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using TTestOneInput = int (*)(const uint8_t* data, size_t size);
using TInitialize = int (*)(int* argc, char*** argv);

struct TReplayTarget {
  const char* Name;
  TTestOneInput TestOneInput;
  TInitialize Initialize;  // null when the target has none
};

}  // namespace

// REPLAY_TARGET(name) for every target, written by the build.
#define REPLAY_TARGET(name)                                             \
  extern "C" int name##_TestOneInput(const uint8_t* data, size_t size); \
  extern "C" __attribute__((weak)) int name##_Initialize(int* argc, char*** argv);
#include "replay_targets.inc"
#undef REPLAY_TARGET

namespace {

const TReplayTarget kTargets[] = {
#define REPLAY_TARGET(name) {#name, name##_TestOneInput, name##_Initialize},
#include "replay_targets.inc"
#undef REPLAY_TARGET
};

int RunFile(TTestOneInput test, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  test(data.data(), data.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const TReplayTarget* target = nullptr;
  for (const TReplayTarget& candidate : kTargets)
    if (argc > 1 && std::strcmp(argv[1], candidate.Name) == 0) target = &candidate;
  if (!target) {
    std::fprintf(stderr, "usage: %s TARGET FILE_OR_FOLDER...; the targets:", argv[0]);
    for (const TReplayTarget& candidate : kTargets) std::fprintf(stderr, " %s", candidate.Name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  // The target sees its files as its arguments, as under the fuzzer.
  argv[1] = argv[0];
  ++argv;
  --argc;
  if (target->Initialize) target->Initialize(&argc, &argv);
  int failures = 0, inputs = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path argument(argv[i]);
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(argument)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(argument))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else if (std::filesystem::exists(argument)) {
      files.push_back(argument);
    }
    for (const auto& file : files) {
      failures += RunFile(target->TestOneInput, file);
      ++inputs;
    }
  }
  std::printf("%d inputs replayed\n", inputs);
  return failures == 0 ? 0 : 1;
}
