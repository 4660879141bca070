// qvpdf-tool: the command-line harness through which tests, benchmarks and
// independent checks drive the engine.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/document_loader.h"
#include "pdf/document/document_repository.h"
#include "platform/stream.h"

namespace {

int Usage() {
  std::fputs(
      "usage: qvpdf-tool --version\n"
      "       qvpdf-tool objects FILE... [--password PW] [--max-decoded BYTES] [--list]\n"
      "         loads each file through the document repository and fetches every object;\n"
      "         --list prints each object's number and kind\n",
      stderr);
  return 2;
}

const char* VersionText(TdxPDFVersion version) {
  static const char* const kTexts[] = {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7"};
  return kTexts[version];
}

// Loads one file and prints what fetching its objects gave; false when it does not load.
bool ReadObjects(const std::string& fileName, const std::string* password, int64_t maxDecoded,
                 bool list) {
  std::printf("file %s\n", fileName.c_str());
  try {
    auto stream = std::make_unique<TMemoryStream>(ReadFileBytes(fileName));
    RefPtr<TdxPDFDocumentRepository> repository =
        MakeRef<TdxPDFDocumentRepository>(std::move(stream));
    TdxGetPasswordEvent onGetPassword;
    if (password)
      onGetPassword = [password](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
        text = *password;
        return true;
      };
    TdxPDFDocumentStructure structure = LoadDocumentStructure(*repository, 1, onGetPassword);
    std::vector<std::string> lines;
    TdxPDFObjectSummary summary =
        ReadEveryObject(*repository, maxDecoded, [&](int32_t number, TdxPDFBase* object) {
          if (list)
            lines.push_back("object " + std::to_string(number) + " " +
                            (object ? GetObjectKindName(object) : "none"));
        });
    std::printf("version %s\n", VersionText(structure.Version));
    std::printf("encrypted %s\n", structure.Encrypted ? "yes" : "no");
    std::printf("repaired %s\n", structure.Repaired ? "yes" : "no");
    std::printf("root %d\n", structure.RootObjectNumber);
    std::printf("objects %d\n", summary.Objects);
    std::printf("missing %d\n", summary.Missing);
    std::printf("errors %d\n", summary.Errors);
    std::printf("kinds");
    for (const auto& [kind, count] : summary.Kinds) std::printf(" %s=%d", kind.c_str(), count);
    std::printf("\nstreams %d decoded %d\n", summary.Streams, summary.DecodedStreams);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    repository->Clear();
    return true;
  } catch (const EdxPDFAbortException&) {
    std::printf("error The document format is not recognized as valid PDF.\n");
  } catch (const std::exception& e) {
    std::printf("error %s\n", e.what());
  }
  return false;
}

int Objects(int argc, char** argv) {
  std::vector<std::string> files;
  std::string password;
  bool hasPassword = false;
  bool list = false;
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
  TdxPDFFilterLimits::MaxDecodedSize = std::max<int64_t>(maxDecoded, 1);
  bool all = true;
  for (const std::string& file : files)
    all = ReadObjects(file, hasPassword ? &password : nullptr, maxDecoded, list) && all;
  return all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "--version" || command == "version") {
    std::printf("qvpdf-tool %s\n", QV_VERSION);
    return 0;
  }
  if (command == "objects") return Objects(argc, argv);
  return Usage();
}
