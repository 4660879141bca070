/*
 * Keeps the chosen language in an ini file and the recent and pinned documents in plain lists, one
 * path a line. FillFilePaths derives the local and server paths first; Load and Save do nothing
 * while the settings path is empty. Where transfer functions are set, files are downloaded before
 * they are read and uploaded after they are written. List changes go through FListWriter, which
 * may still hold a text not yet on disk: reads ask it first, and it is flushed before a transfer
 * touches the list files.
 */
#include "shell/settings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "platform/text_encoding.h"
#include "shell/base_connector.h"
#include "shell/file_list_writer.h"
#include "shell/form_designer.h"
#include "shell/trim.h"

namespace fs = std::filesystem;

namespace {

// Larger files are not ours: they read as unreadable.
constexpr std::uintmax_t MaxSettingsFileSize = 1 << 20;
// The UTF-8 byte-order mark: written at the head of the lists, dropped on reading.
const std::string Bom = "\xEF\xBB\xBF";

std::string Lower(const std::string& text) {
  return TqvLanguages::LowerCase(text);
}

// The file as UTF-8 text without its byte-order mark; nothing when it cannot
// be read, is too large or is no UTF-8 text.
std::optional<std::string> ReadText(const std::string& fileName) {
  std::error_code error;
  std::uintmax_t size = fs::file_size(fileName, error);
  // The size is checked before reading, so a huge file never gets into memory; exactly 1 << 20
  // bytes still pass.
  if (error || size > MaxSettingsFileSize) return std::nullopt;
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  // Left in place, the mark would become part of the first line and keep it from matching a path
  // or a section.
  if (text.compare(0, Bom.size(), Bom) == 0) text.erase(0, Bom.size());
  if (!TextEncoding::IsValidUtf8(text) || text.find('\0') != std::string::npos) return std::nullopt;
  return text;
}

// Takes both line endings: "a\r\nb\n" gives "a" and "b". A final line break adds no empty line,
// while blank lines in between are kept.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::optional<std::vector<std::string>> ReadList(const std::string& fileName) {
  std::optional<std::string> text = ReadText(fileName);
  if (!text) return std::nullopt;
  return SplitLines(*text);
}

std::string ListText(const std::vector<std::string>& lines) {
  std::string text = Bom;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The list as it will be once the writes given to the writer have landed.
std::optional<std::vector<std::string>> ReadPendingList(const std::string& fileName,
                                                        const TqvFileListWriter* writer) {
  // A text still waiting is newer than the file, so it wins; reading the disk here would lose the
  // latest change when the list is written back. It comes from ListText and so starts with the
  // mark.
  if (writer) {
    if (std::optional<std::string> text = writer->Pending(fileName)) {
      if (text->compare(0, Bom.size(), Bom) == 0) text->erase(0, Bom.size());
      return SplitLines(*text);
    }
  }
  return ReadList(fileName);
}

void WriteList(const std::string& fileName, const std::vector<std::string>& lines,
               TqvFileListWriter* writer) {
  if (writer) {
    writer->Write(fileName, ListText(lines));
  } else {
    TqvFileListWriter::WriteNow(fileName, ListText(lines));
  }
}

// The index of the line naming the file, compared without regard to case.
int IndexOf(const std::vector<std::string>& lines, const std::string& fileName) {
  std::string lower = Lower(fileName);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Lower(lines[i]) == lower) return static_cast<int>(i);
  }
  return -1;
}

// Sets the name only when the line is a section, so callers keep the last section's name over
// other lines. " [ app ] " gives "app".
bool IsSectionLine(const std::string& line, std::string& name) {
  std::string trimmed = Trim(line);
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return false;
  name = Trim(trimmed.substr(1, trimmed.size() - 2));
  return true;
}

// The value of a key in a section of an ini text; names without regard to case.
std::optional<std::string> IniValue(const std::string& text, const std::string& section,
                                    const std::string& key) {
  std::string current;
  bool inSection = false;
  for (const std::string& line : SplitLines(text)) {
    if (IsSectionLine(line, current)) {
      inSection = Lower(current) == Lower(section);
      continue;
    }
    // Splits at the first equals sign: "a=b=c" is the key "a" with the value "b=c". Lines before
    // the first section belong to none and are passed over.
    size_t equals = line.find('=');
    if (inSection && equals != std::string::npos &&
        Lower(Trim(line.substr(0, equals))) == Lower(key))
      return Trim(line.substr(equals + 1));
  }
  return std::nullopt;
}

// The ini text with the key set in the section, other lines kept.
std::string SetIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value) {
  std::vector<std::string> lines = SplitLines(text);
  std::string current;
  // Line indexes, -1 until found. sectionEnd is the next section's header and stays -1 when the
  // wanted section is the last one.
  int sectionLine = -1, keyLine = -1, sectionEnd = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsSectionLine(lines[i], current)) {
      if (sectionLine >= 0 && sectionEnd < 0) sectionEnd = static_cast<int>(i);
      if (sectionLine < 0 && Lower(current) == Lower(section)) sectionLine = static_cast<int>(i);
      continue;
    }
    size_t equals = lines[i].find('=');
    // Only lines inside the first matching section count, so the same key in another section is
    // left alone.
    if (sectionLine >= 0 && sectionEnd < 0 && keyLine < 0 && equals != std::string::npos &&
        Lower(Trim(lines[i].substr(0, equals))) == Lower(key))
      keyLine = static_cast<int>(i);
  }
  std::string entry = key + "=" + value;
  if (keyLine >= 0) {
    lines[keyLine] = entry;
  } else if (sectionLine >= 0) {
    // Adds the key after the section's last filled line, before the blank lines that set it off.
    // For "[app]", "x=1", "", "[b]" the end is 3, steps back to 2, and the entry lands right under
    // "x=1".
    int at = sectionEnd >= 0 ? sectionEnd : static_cast<int>(lines.size());
    while (at > sectionLine + 1 && Trim(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + at, entry);
  } else {
    // A new section is set off by one blank line, except in an empty text or after a line that is
    // blank already.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back({});
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
  std::string result;
  // Line breaks come out as a plain "\n", also where the text had "\r\n".
  for (const std::string& line : lines) result += line + "\n";
  return result;
}

}  // namespace

TqvBaseSettings::TqvBaseSettings(TqvBaseFormDesigner* designer) : BaseFormDesigner(designer) {
  FillFilePaths();
}

std::string TqvBaseSettings::CleanPath(const std::string& path) {
  std::string result = path;
  // A pass turns each pair of slashes into one, so two passes bring runs of up to four down to
  // one: "a////b" becomes "a//b", then "a/b".
  for (int pass = 0; pass < 2; ++pass) {
    std::string next;
    for (size_t i = 0; i < result.size(); ++i) {
      next += result[i];
      if (result[i] == '/' && i + 1 < result.size() && result[i + 1] == '/') ++i;
    }
    result = next;
  }
  return result;
}

bool TqvBaseSettings::HasServer() const {
  return !Trim(ServerUsersRootPath).empty();
}

void TqvBaseSettings::FillFilePaths() {
  TqvBaseFormDesigner* designer = BaseFormDesigner;
  if (!designer) return;
  // The setters normalise, so writing back cleaned values settles at once.
  std::string root = Trim(CleanPath(designer->RootPath()));
  std::string local = Trim(CleanPath(designer->LocalAppDataRootPath()));
  // Without a root the paths stay as they were.
  if (root.empty()) return;
  std::string userID = Trim(designer->UserID());
  LanguageFile = root + "/data/lang.xml";
  // With local "/home/a/app" and user "7" the settings path is first
  // "/home/a/app/users/7//data/settings.ini"; the CleanPath loop at the end removes the doubled
  // slash.
  std::string base = userID.empty() ? local : local + "/users/" + userID + "/";
  FSettingsFileName = base + "/data/settings.ini";
  FRecentFileName = base + "/data/recent.ini";
  FPinnedFileName = base + "/data/pinned.ini";
  // Cleared first, so a call without a server or user leaves no server paths from an earlier one.
  FServerSettingsFileName.clear();
  FServerRecentFileName.clear();
  FServerPinnedFileName.clear();
  if (TqvBaseServerInfo* server =
          designer->BaseConnector ? &designer->BaseConnector->ServerInfo : nullptr) {
    ServerUsersRootPath = server->UsersRootPath;
    if (!Trim(ServerUsersRootPath).empty() && !userID.empty()) {
      std::string folder = ServerUsersRootPath + "/" + userID + "/" + server->AppFolder + "/apps/" +
                           designer->ApplicationInfo().Folder + "/data";
      FServerSettingsFileName = folder + "/settings.ini";
      FServerRecentFileName = folder + "/recent.ini";
      FServerPinnedFileName = folder + "/pinned.ini";
    } else {
      // Server folders are kept per user. With no user ID the root is emptied too, which makes
      // HasServer false.
      ServerUsersRootPath.clear();
    }
  }
  for (std::string* path :
       {&LanguageFile, &FSettingsFileName, &FRecentFileName, &FPinnedFileName,
        &FServerSettingsFileName, &FServerRecentFileName, &FServerPinnedFileName})
    *path = CleanPath(*path);
}

void TqvBaseSettings::Load() {
  if (FSettingsFileName.empty()) return;
  // Comes before the local read, so the language read below is the one just fetched.
  if (DownloadFunc && HasServer()) {
    DownloadFunc(FServerSettingsFileName, FSettingsFileName, true);
    DownloadFunc(FServerRecentFileName, FRecentFileName, true);
    DownloadFunc(FServerPinnedFileName, FPinnedFileName, true);
  }
  // The default is set first: an unreadable file, a missing key or an unknown code all end in
  // English.
  LanguageCode = TqvLanguages::English;
  std::optional<std::string> text = ReadText(FSettingsFileName);
  if (!text) return;
  std::optional<std::string> value = IniValue(*text, "app", "language");
  if (value && TqvLanguages::IsKnownCode(*value)) LanguageCode = *value;
}

void TqvBaseSettings::Save() {
  FSettingsFileName = CleanPath(FSettingsFileName);
  if (FSettingsFileName.empty()) return;
  // The present text is read again so that its other lines survive. With no file yet the result is
  // just "[app]" and, say, "language=de".
  std::optional<std::string> text = ReadText(FSettingsFileName);
  TqvFileListWriter::WriteNow(FSettingsFileName,
                              SetIniValue(text.value_or(""), "app", "language", LanguageCode));
  if (UploadFunc && HasServer()) {
    // The upload takes the files from disk, so list changes still waiting must land there first.
    FListWriter.Flush();
    UploadFunc(FSettingsFileName, FServerSettingsFileName, true);
    UploadFunc(FRecentFileName, FServerRecentFileName, true);
    UploadFunc(FPinnedFileName, FServerPinnedFileName, true);
  }
}

void TqvBaseSettings::AppendToFileList(const std::string& listFile, const std::string& fileName,
                                       TqvFileListWriter* writer) {
  if (Trim(listFile).empty()) return;
  std::string list = CleanPath(listFile);
  std::string file = CleanPath(fileName);
  fs::path path(file);
  // Only the folder directly above counts: "/tmp/x.pdf" is not listed, "/tmp/a/x.pdf" is.
  std::string folderName = Trim(path.parent_path().filename().string());
  // The name up to its last dot: ".pdf" has an empty base name.
  std::string name = path.filename().string();
  std::string baseName = Trim(name.substr(0, name.rfind('.')));
  if (baseName.empty() || baseName[0] == '{' || folderName == "tmp" || folderName == "temp") return;
  std::error_code error;
  std::optional<std::vector<std::string>> lines;
  // A list counts as present when it is on disk or its first write is still waiting.
  const bool existed = (writer && writer->Pending(list)) || fs::exists(list, error);
  if (existed) {
    lines = ReadPendingList(list, writer);
    // A list that is there but cannot be read is left alone; going on would replace it with a
    // single entry.
    if (!lines) return;
  } else {
    lines.emplace();
  }
  const std::vector<std::string> before = *lines;
  int index = IndexOf(*lines, file);
  // An existing document goes to the top, a missing one leaves the list. That makes this call also
  // the way to drop a file that failed to be found.
  if (fs::is_regular_file(file, error)) {
    if (index < 0) {
      lines->insert(lines->begin(), file);
    } else {
      // Moves one entry to the front and keeps the order of the others: with index 2, A B C D
      // becomes C A B D.
      std::rotate(lines->begin(), lines->begin() + index, lines->begin() + index + 1);
    }
  } else if (index >= 0) {
    lines->erase(lines->begin() + index);
  }
  // New entries come in at the front, so what is cut off the end is the longest unused.
  if (lines->size() > MaxFileListCount) lines->resize(MaxFileListCount);
  // A list that stays the same is not written again: reopening the file at
  // its top (as a start with the last document does) waits for no disk.
  if (existed && *lines == before) return;
  WriteList(list, *lines, writer);
}

void TqvBaseSettings::AppendToRecentFiles(const std::string& fileName) {
  AppendToFileList(FRecentFileName, fileName, &FListWriter);
  if (UploadFunc && HasServer()) {
    // Needed only for the upload; without a server the write stays with the writer and the caller
    // need not wait for it.
    FListWriter.Flush();
    UploadFunc(FRecentFileName, FServerRecentFileName, true);
  }
}

void TqvBaseSettings::AppendToPinnedFiles(const std::string& fileName) {
  std::error_code error;
  // With no local list yet the server's is fetched first, so the new entry joins it. Otherwise the
  // upload below would replace the server's list with this one entry.
  if (!fs::exists(FPinnedFileName, error) && DownloadFunc)
    DownloadFunc(FServerPinnedFileName, FPinnedFileName, true);
  AppendToFileList(FPinnedFileName, fileName, &FListWriter);
  if (UploadFunc) {
    FListWriter.Flush();
    UploadFunc(FPinnedFileName, FServerPinnedFileName, true);
  }
}

void TqvBaseSettings::DeleteFromFileList(const std::string& listFile, const std::string& serverFile,
                                         const std::string& fileName) {
  // An unreadable list ends the call before the upload, so the server's copy is not touched.
  std::optional<std::vector<std::string>> lines = ReadPendingList(listFile, &FListWriter);
  if (!lines) return;
  // The name is not cleaned here: apart from case, it must be spelled as the list holds it.
  int index = IndexOf(*lines, fileName);
  if (index >= 0) {
    lines->erase(lines->begin() + index);
    WriteList(listFile, *lines, &FListWriter);
  }
  // Reached also when no entry matched; the list is then sent as it stands.
  if (UploadFunc) {
    FListWriter.Flush();
    UploadFunc(listFile, serverFile, true);
  }
}

void TqvBaseSettings::DeleteFromRecentFiles(const std::string& fileName) {
  DeleteFromFileList(FRecentFileName, FServerRecentFileName, fileName);
}

void TqvBaseSettings::DeleteFromPinnedFiles(const std::string& fileName) {
  DeleteFromFileList(FPinnedFileName, FServerPinnedFileName, fileName);
}

std::vector<TqvFileListItem> TqvBaseSettings::LoadFileListToGallery(
    const std::string& serverFile, bool pinned, const std::string& listFile) const {
  std::vector<TqvFileListItem> items;
  try {
    if (DownloadFunc) {
      // The order matters: a change still waiting would otherwise be written over the downloaded
      // list, and ReadPendingList would prefer it to the new file.
      FListWriter.Flush();
      DownloadFunc(serverFile, listFile, true);
    }
    std::optional<std::vector<std::string>> lines = ReadPendingList(listFile, &FListWriter);
    if (!lines) return items;
    for (const std::string& line : *lines) {
      if (Trim(line).empty()) continue;
      // The gallery shows the bare file name and keeps the whole path: "/home/a/b.pdf" is shown as
      // "b.pdf". Whether the file still exists is not checked.
      items.push_back({fs::path(line).filename().string(), line, pinned});
    }
  } catch (const std::exception&) {
    // The gallery keeps what it got so far.
  }
  return items;
}

std::vector<TqvFileListItem> TqvBaseSettings::LoadRecentFilesToGallery() const {
  return LoadFileListToGallery(FServerRecentFileName, false, FRecentFileName);
}

std::vector<TqvFileListItem> TqvBaseSettings::LoadPinnedFilesToGallery() const {
  return LoadFileListToGallery(FServerPinnedFileName, true, FPinnedFileName);
}
