#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/form_dialogs.h"

// The QApplication of the widget tests, on Qt's offscreen platform.
void EnsureApplication();

// A private folder for a test, with $XDG_CONFIG_HOME pointed into it; removed
// at the end. Its name holds neither "tmp" nor "temp" as a folder of its own,
// which the recent list would not record.
class TShellSandbox {
 public:
  TShellSandbox();
  ~TShellSandbox();
  const std::filesystem::path& Root() const { return FRoot; }
  std::filesystem::path Config() const { return FRoot / "config"; }
  std::filesystem::path DataFolder() const { return Config() / "Quillon Soft" / "qvpdf" / "data"; }
  // A file below the sandbox with the content; folders made as needed.
  std::string Write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path FRoot;
  std::string FOldConfig;
  bool FHadConfig = false;
};

std::string ReadFile(const std::string& fileName);
// A PDF of the pages (each with a line of text); catalogEntries are added to the catalog.
std::string MakePdf(int pages, const std::string& catalogEntries = {});
// A 300 x 300 page with one text field, "name", valued "Old", at [20 240 200 270].
std::string MakeTextFieldPdf();
// Saves the PDF file `plain` to `locked` encrypted as we write it (RC4), with
// the user password "secret" and the owner password "owner"; returns `locked`.
std::string SaveEncryptedCopy(const std::string& plain, const std::string& locked);

// The dialogs as a test answers them: file names and button answers from
// queues (empty: cancelled), every message recorded.
class TRecordingDialogs : public TqvFormDialogs {
 public:
  struct TMessage {
    QString Text;
    QMessageBox::Icon Type = QMessageBox::NoIcon;
    QStringList Captions;
    bool Plain = false;
  };
  std::string GetOpenFileName(QWidget*, const QString& filter) override;
  std::string GetSaveFileName(QWidget*, const QString& filter, const QString& defaultSuffix,
                              const QString& proposedName, const QString& folder) override;
  QMessageBox::StandardButton MessageDlgLang(QWidget*, const QString& title, const QString& text,
                                             QMessageBox::Icon type, const QStringList& captions,
                                             QMessageBox::StandardButtons buttons) override;
  void ShowMessage(QWidget*, const QString& title, const QString& text) override;

  std::deque<std::string> FileNames;
  std::deque<QMessageBox::StandardButton> Answers;
  std::vector<TMessage> Messages;
  QString LastSaveProposal;
  QString LastSaveFolder;
  int FileDialogs = 0;
};
