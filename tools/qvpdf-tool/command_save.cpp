#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "tools/qvpdf-tool/tool_commands.h"

// qvpdf-tool save IN OUT [--password PW]: 0 saved; 1 the load or the save
// failed; 3 a wrong or missing password. OUT is written under a temporary
// name and renamed only when complete.
int Save(int argc, char** argv) {
  std::vector<std::string> files;
  std::string password;
  bool hasPassword = false;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--password" && i + 1 < argc) {
      password = argv[++i];
      hasPassword = true;
    } else if (argument.rfind("--", 0) == 0) {
      return Usage();
    } else {
      files.push_back(argument);
    }
  }
  if (files.size() != 2) return Usage();
  TdxPDFDocument document;
  if (int status = LoadDocument(document, files[0], password, hasPassword)) return status;
  LeaveToProcessEnd(document);
  if (document.IsEmpty()) {
    // A document without pages is saved as nothing at all: say so.
    std::fprintf(stderr, "The document has no pages to save.\n");
    return 1;
  }
  try {
    document.SaveToFile(files[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
