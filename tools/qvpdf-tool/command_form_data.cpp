#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/interactive/form.h"
#include "tools/qvpdf-tool/tool_commands.h"

// qvpdf-tool form FILE [--password PW] --export DATA
// qvpdf-tool form FILE [--password PW] --import DATA --out OUT
// --export writes the field values to DATA in the format its extension names
// (.fdf, .xfd, .xml, else text); --import reads DATA, in the format its
// content shows, into the fields and saves the document to OUT. A failure
// prints its message and ends with status 1, writing nothing.
int FormData(int argc, char** argv) {
  std::string exportName, importName, out;
  std::vector<std::string> rest;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--export" && i + 1 < argc)
      exportName = argv[++i];
    else if (argument == "--import" && i + 1 < argc)
      importName = argv[++i];
    else if (argument == "--out" && i + 1 < argc)
      out = argv[++i];
    else
      rest.push_back(argument);
  }
  if (exportName.empty() && importName.empty()) return -1;
  if (!exportName.empty() == !importName.empty() || importName.empty() != out.empty())
    return Usage();
  std::string fileName;
  TdxPDFDocument document;
  if (int status = LoadDocumentArgument(rest, document, fileName)) return status;
  LeaveToProcessEnd(document);
  try {
    TdxPDFForm& form = TdxPDFForm::Of(document);
    if (!exportName.empty()) {
      form.SaveDataToFile(exportName);
    } else {
      form.LoadDataFromFile(importName);
      document.SaveToFile(out);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
