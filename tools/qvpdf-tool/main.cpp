// qvpdf-tool: the command-line harness through which tests, benchmarks and
// independent checks drive the engine.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_texts.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/catalog.h"
#include "pdf/document/document.h"
#include "pdf/document/document_information.h"
#include "pdf/document/document_loader.h"
#include "pdf/document/document_repository.h"
#include "pdf/document/page_tree.h"

namespace {

int Usage() {
  std::fputs(
      "usage: qvpdf-tool --version\n"
      "       qvpdf-tool info FILE [--password PW]\n"
      "         prints the version, page count, encryption, page sizes and rotations as JSON\n"
      "       qvpdf-tool save IN OUT [--password PW]\n"
      "         loads IN and saves it to OUT as a new file (OUT is replaced only when complete)\n"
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
    TdxPDFStructureDocument document;
    document.SetPasswordAttemptsLimit(1);
    if (password)
      document.OnGetPassword = [password](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
        text = *password;
        return true;
      };
    document.LoadFromFile(fileName);
    TdxPDFDocumentRepository* repository = document.Repository();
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
    std::printf("error %s\n", e.what());
  }
  return false;
}

// Loads the file for info and save: 0 when it loads; otherwise the engine's
// message goes to stderr and the exit status is 3 for a wrong or missing
// password, 1 for anything else.
int LoadDocument(TdxPDFDocument& document, const std::string& fileName, const std::string& password,
                 bool hasPassword) {
  // The password is given once: a second question is refused.
  document.OnGetPassword = [answered = !hasPassword, password](TdxPDFCustomEncryptionAlgorithm*,
                                                               std::string& text) mutable {
    if (answered) return false;
    answered = true;
    text = password;
    return true;
  };
  try {
    document.LoadFromFile(fileName);
  } catch (const EdxPDFEncryptionException& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return std::string(e.what()) == dxPDFGetText(sdxPDFDocumentIncorrectPassword) ? 3 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

// A page side as the JSON output shows it: to four decimals (the engine keeps
// boxes in single precision), never with an exponent.
std::string JsonNumber(double value) {
  return TdxPDFUtils::FormatPDFNumber(std::round(value * 1e4) / 1e4);
}

// qvpdf-tool info FILE [--password PW]: the document's version, page count,
// encryption, and each page's crop-box size (before rotation) and rotation.
int Info(int argc, char** argv) {
  std::string fileName, password;
  bool hasPassword = false;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--password" && i + 1 < argc) {
      password = argv[++i];
      hasPassword = true;
    } else if (argument.rfind("--", 0) == 0 || !fileName.empty()) {
      return Usage();
    } else {
      fileName = argument;
    }
  }
  if (fileName.empty()) return Usage();
  TdxPDFDocument document;
  if (int status = LoadDocument(document, fileName, password, hasPassword)) return status;
  TdxPDFPageList* pages = document.Catalog()->Pages();
  std::string sizes, rotations;
  for (int i = 0; i < pages->Count(); ++i) {
    TdxPDFPage* page = pages->GetPage(i);
    TdxRectF bounds = page->Bounds();
    if (i > 0) {
      sizes += ", ";
      rotations += ", ";
    }
    sizes += '[';
    sizes += JsonNumber(std::fabs(bounds.Right - bounds.Left));
    sizes += ", ";
    sizes += JsonNumber(std::fabs(bounds.Top - bounds.Bottom));
    sizes += ']';
    // Quarter turns only; any other angle is shown, and drawn, unrotated.
    int32_t rotation = page->RotationAngle() % 360;
    if (rotation < 0) rotation += 360;
    if (rotation % 90 != 0) rotation = 0;
    rotations += std::to_string(rotation);
  }
  std::printf(
      "{\"version\": \"%s\", \"pages\": %d, \"encrypted\": %s, \"pageSizes\": [%s], "
      "\"rotations\": [%s]}\n",
      VersionText(document.Information()->Version()), pages->Count(),
      document.IsEncrypted() ? "true" : "false", sizes.c_str(), rotations.c_str());
  return 0;
}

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
  if (command == "info") return Info(argc, argv);
  if (command == "save") return Save(argc, argv);
  return Usage();
}
