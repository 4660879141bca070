/*
 * Loads each file named on the command line, fetches its objects and prints a plain-text report of
 * the document's properties and the object counts. The files are handled independently: one that
 * fails gets an error line in place of its report, and the next is still read. The decoding limit
 * is process-wide and is set before the first file is loaded.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/document/document.h"
#include "pdf/document/document_loader.h"
#include "pdf/document/model/document_information.h"
#include "pdf/document/repository/document_repository.h"
#include "tools/qvpdf-tool/tool_commands.h"

namespace {

// Loads one file and prints what fetching its objects gave; false when it does not load.
bool ReadObjects(const std::string& fileName, const std::string* password, int64_t maxDecoded,
                 bool list) {
  std::printf("file %s\n", fileName.c_str());
  try {
    TdxPDFStructureDocument document;
    // The callback below gives the same password each time, so a second attempt could not turn out
    // differently.
    document.SetPasswordAttemptsLimit(1);
    if (password)
      document.OnGetPassword = [password](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
        text = *password;
        return true;
      };
    document.LoadFromFile(fileName);
    TdxPDFDocumentRepository* repository = document.Repository();
    // The object lines are gathered during the walk and printed last, because the summary that
    // precedes them is complete only when the walk ends.
    std::vector<std::string> lines;
    TdxPDFObjectSummary summary =
        ReadEveryObject(*repository, maxDecoded, [&](int32_t number, TdxPDFBase* object) {
          if (list)
            lines.push_back("object " + std::to_string(number) + " " +
                            (object ? GetObjectKindName(object) : "none"));
        });
    std::printf("version %s\n", VersionText(document.Information()->Version()));
    std::printf("encrypted %s\n", document.IsEncrypted() ? "yes" : "no");
    std::printf("repaired %s\n", document.Repaired() ? "yes" : "no");
    std::printf("root %d\n", document.RootObjectNumber());
    std::printf("objects %d\n", summary.Objects);
    std::printf("missing %d\n", summary.Missing);
    std::printf("errors %d\n", summary.Errors);
    std::printf("kinds");
    for (const auto& [kind, count] : summary.Kinds) std::printf(" %s=%d", kind.c_str(), count);
    std::printf("\nstreams %d decoded %d\n", summary.Streams, summary.DecodedStreams);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    return true;
  } catch (const std::exception& e) {
    // Goes to stdout, under the file's own line, so the report shows which file failed.
    std::printf("error %s\n", e.what());
  }
  return false;
}

}  // namespace

// Takes any number of files, with one password and one decoding budget for all of them; the status
// is 0 only if every file could be read.
int Objects(int argc, char** argv) {
  std::vector<std::string> files;
  std::string password;
  bool hasPassword = false;
  bool list = false;
  // 256 shifted left by 20 is 268435456 bytes, the budget when --max-decoded is not given.
  int64_t maxDecoded = int64_t(256) << 20;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--password" && i + 1 < argc) {
      password = argv[++i];
      hasPassword = true;
    } else if (argument == "--max-decoded" && i + 1 < argc) {
      maxDecoded = std::strtoll(argv[++i], nullptr, 10);
    } else if (argument == "--list") {
      list = true;
    } else if (argument.rfind("--", 0) == 0) {
      return Usage();
    } else {
      files.push_back(argument);
    }
  }
  if (files.empty()) return Usage();
  // One stream may not produce more than the whole budget either.
  TdxPDFBaseLimits::MaxDecodedSize = std::max<int64_t>(maxDecoded, 1);
  // ReadObjects stands to the left of the && below, so it runs for every file even after one has
  // failed.
  bool all = true;
  for (const std::string& file : files)
    all = ReadObjects(file, hasPassword ? &password : nullptr, maxDecoded, list) && all;
  return all ? 0 : 1;
}
