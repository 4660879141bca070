#pragma once

#include <string>

#include "platform/bytes.h"

// Where a document's attachments are written to be opened: a private folder
// (0700) under the system's temporary folder, named with the process id so
// that a later run can tell a folder left by a crashed one. Files are 0600,
// never executable, and always inside the folder; the folder goes when the
// document closes.
class TdxPDFViewerAttachmentFolder {
 public:
  TdxPDFViewerAttachmentFolder() = default;
  ~TdxPDFViewerAttachmentFolder();
  TdxPDFViewerAttachmentFolder(const TdxPDFViewerAttachmentFolder&) = delete;
  TdxPDFViewerAttachmentFolder& operator=(const TdxPDFViewerAttachmentFolder&) = delete;

  // The file name reduced to a safe base name (a random one for an empty
  // name), written into the folder (made on first use) under a new file,
  // or in a numbered subfolder when that name was written already. The
  // path written; std::runtime_error when nothing could be written safely.
  std::string Write(const std::string& fileName, const TBytes& data);
  // Removes the folder and what it holds; the next Write makes a new one.
  void Remove() noexcept;
  // The folder with a trailing "/"; empty until something was written.
  const std::string& Path() const { return FPath; }

  // Folders of this kind left by processes that are gone, owned by this
  // user: removed. Run once, a second after the first viewer is made, on a
  // thread of its own.
  static void RemoveStaleFolders();
  static void RemoveStaleFolders(const std::string& baseFolder);
  // The name every folder starts with.
  static const char* Prefix() { return "qvpdf-attachments-"; }
  // A type the desktop may run rather than show: by its name (desktop
  // entries, scripts, executables, installers) or its first bytes (a
  // shebang line, an ELF or PE header).
  static bool MayExecute(const std::string& fileName, const TBytes& data);
  // The base folder, the system's temporary folder unless set (tests).
  static void SetBaseFolder(const std::string& folder);

 private:
  std::string MakeFolder();

  std::string FPath;
  int FSubfolderCount = 0;
};
