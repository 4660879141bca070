// qvpdf-tool: the command-line harness through which tests, benchmarks and
// independent checks drive the engine. One file per command.
#include <cstdio>
#include <cstring>
#include <string>

#include "pdf/interactive/pdf_engine.h"
#include "platform/interrupt_cleanup.h"
#include "tools/qvpdf-tool/tool_commands.h"

namespace {

struct TToolCommand {
  const char* Name;
  int (*Run)(int argc, char** argv);
};

const TToolCommand kCommands[] = {
    {"images", Images},         {"info", Info},       {"jbig2", JBIG2},
    {"interpret", Interpret},   {"objects", Objects}, {"save", Save},
    {"render", Render},         {"search", Search},   {"text", Text},
    {"outline", Outline},       {"links", Links},     {"attachments", Attachments},
    {"signatures", Signatures}, {"sign", Sign},       {"form", Form},
};

}  // namespace

int main(int argc, char** argv) {
  // A save ended by a signal leaves no temporary file behind.
  TInterruptCleanup::Install();
  TdxPDFEngine::Initialize();
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "--version" || command == "version") {
    std::printf("qvpdf-tool %s\n", QV_VERSION);
    return 0;
  }
  for (const TToolCommand& entry : kCommands)
    if (command == entry.Name) return entry.Run(argc, argv);
  return Usage();
}
