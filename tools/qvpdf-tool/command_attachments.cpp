#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>
#include <unordered_map>

#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/file_attachment.h"
#include "platform/stream.h"
#include "tools/qvpdf-tool/navigation_text.h"
#include "tools/qvpdf-tool/tool_commands.h"

namespace {

// A new file in the folder under the safe name, "name (2)" and so on when it
// is taken: never an existing file, never through a link. The copies of one
// name go on from the last number used (kept in copies), so that many
// attachments of one name cost one probe each, not a probe per copy before.
bool ExtractTo(const std::string& folder, TdxPDFFileAttachment& attachment,
               std::unordered_map<std::string, int>& copies, std::string& path) {
  // Read before any file is made: one that does not decode leaves none.
  const TBytes data = attachment.ReadData();
  const std::string name = attachment.FileName().empty() ? "attachment" : attachment.FileName();
  int& copy = copies[name];
  // Files already in the folder are probed past, each once for the run.
  while (copy < std::numeric_limits<int>::max()) {
    ++copy;
    path = folder + "/" + (copy == 1 ? name : name + " (" + std::to_string(copy) + ")");
    int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (handle < 0 && errno == EEXIST) continue;
    if (handle < 0) return false;
    TFileStream stream(handle, path);
    stream.WriteBytes(data);
    return true;
  }
  return false;
}

}  // namespace

// qvpdf-tool attachments FILE [--password PW] [--extract DIR]: each
// attachment's name, size and description; --extract writes them into DIR.
int Attachments(int argc, char** argv) {
  std::string fileName, password, folder;
  bool hasPassword = false;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--password" && i + 1 < argc) {
      password = argv[++i];
      hasPassword = true;
    } else if (argument == "--extract" && i + 1 < argc) {
      folder = argv[++i];
    } else if (argument.rfind("--", 0) == 0 || !fileName.empty()) {
      return Usage();
    } else {
      fileName = argument;
    }
  }
  if (fileName.empty()) return Usage();
  TdxPDFDocument document;
  if (int status = LoadDocument(document, fileName, password, hasPassword)) return status;
  LeaveToProcessEnd(document);
  TdxPDFFileAttachmentList& list = document.Catalog()->FileAttachments();
  int status = 0;
  std::unordered_map<std::string, int> copies;
  for (int i = 0; i < list.Count(); ++i) {
    TdxPDFFileAttachment* attachment = list.Item(i);
    // The size declared, else counted without keeping the bytes; "-" for a
    // file that does not decode, which is an error.
    const int64_t size = attachment->Size();
    std::printf("%s\t%s\t%s\n", OneLine(attachment->FileName()).c_str(),
                size < 0 ? "-" : std::to_string(size).c_str(),
                OneLine(attachment->Description()).c_str());
    if (size < 0) {
      std::fprintf(stderr, "%s\n", attachment->ReadError().c_str());
      status = 1;
      continue;
    }
    if (folder.empty()) continue;
    std::string path;
    try {
      if (!ExtractTo(folder, *attachment, copies, path)) {
        std::fprintf(stderr, "Cannot write %s\n", path.c_str());
        status = 1;
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      status = 1;
    }
  }
  return status;
}
