// qvpdf-tool: the command-line harness through which tests, benchmarks and
// independent checks drive the engine.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
  std::fputs(
      "usage: qvpdf-tool --version\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "--version" || command == "version") {
    std::printf("qvpdf-tool %s\n", QV_VERSION);
    return 0;
  }
  return Usage();
}
