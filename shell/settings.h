#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/file_list_writer.h"

class TqvBaseFormDesigner;

// Copies a file from a source path to a destination path for an embedding
// host (server copies of the settings files); the flag asks for no exception.
using TqvBaseDownloadUploadHandlerFunc =
    std::function<bool(const std::string& source, const std::string& destination, bool noThrow)>;

// An entry of the recent or pinned list as the gallery shows it.
struct TqvFileListItem {
  std::string Caption;      // the file's name without its folder
  std::string Description;  // the full path a click opens
  bool Pinned = false;
};

// The per-user configuration: the interface language in settings.ini, the
// recently used files in recent.ini (newest first, at most 50) and the pinned
// files in pinned.ini, under the controller's per-user folder.
class TqvBaseSettings {
 public:
  static constexpr int MaxFileListCount = 50;

  explicit TqvBaseSettings(TqvBaseFormDesigner* designer = nullptr);
  virtual ~TqvBaseSettings() = default;

  // Rebuilds every path from the controller's root paths and user id.
  void FillFilePaths();
  // Reads the language code; a missing, unreadable or malformed file gives
  // "eng", and so does a code that names none of the languages.
  void Load();
  // Writes the language code into settings.ini, keeping the file's other
  // lines; raises std::runtime_error when the folder or file cannot be written.
  void Save();

  void AppendToRecentFiles(const std::string& fileName);
  void AppendToPinnedFiles(const std::string& fileName);
  void DeleteFromRecentFiles(const std::string& fileName);
  void DeleteFromPinnedFiles(const std::string& fileName);
  // The gallery's items from the list, in file order; empty when unreadable.
  std::vector<TqvFileListItem> LoadRecentFilesToGallery() const;
  std::vector<TqvFileListItem> LoadPinnedFilesToGallery() const;

  // The list rules: blank, "{..." and tmp/temp folder names are not recorded;
  // an existing file moves (or is added) to the top, matched without regard to
  // case; a file that no longer exists leaves the list; at most 50 lines.
  // Without a writer the list is written at once and std::runtime_error
  // raised when its folder or file cannot be written; with one, the writer
  // writes it and reports a failure to its error handler.
  static void AppendToFileList(const std::string& listFile, const std::string& fileName,
                               TqvFileListWriter* writer = nullptr);
  // Removes runs of doubled separators ("//" twice over).
  static std::string CleanPath(const std::string& path);

  TqvBaseFormDesigner* BaseFormDesigner;
  std::string LanguageCode = "eng";
  std::string LanguageFile;
  std::string SaveDocumentQueryText = "Do you want to save changes to file?";
  std::string ButtonOKCaption = "OK";
  std::string ButtonYesCaption = "Yes";
  std::string ButtonNoCaption = "No";
  std::string ButtonCancelCaption = "Cancel";
  TqvBaseDownloadUploadHandlerFunc DownloadFunc;
  TqvBaseDownloadUploadHandlerFunc UploadFunc;
  std::string ServerUsersRootPath;

  const std::string& SettingsFileName() const { return FSettingsFileName; }
  const std::string& RecentFileName() const { return FRecentFileName; }
  const std::string& PinnedFileName() const { return FPinnedFileName; }
  // The recent and pinned lists are written by this, off the caller's thread.
  TqvFileListWriter& ListWriter() { return FListWriter; }

 private:
  bool HasServer() const;
  void DeleteFromFileList(const std::string& listFile, const std::string& serverFile,
                          const std::string& fileName);
  std::vector<TqvFileListItem> LoadFileListToGallery(const std::string& serverFile, bool pinned,
                                                     const std::string& listFile) const;

  std::string FSettingsFileName;
  std::string FRecentFileName;
  std::string FPinnedFileName;
  std::string FServerSettingsFileName;
  std::string FServerRecentFileName;
  std::string FServerPinnedFileName;
  mutable TqvFileListWriter FListWriter;
};

class TqvPdfFormDesignerSettings : public TqvBaseSettings {
 public:
  using TqvBaseSettings::TqvBaseSettings;
};
