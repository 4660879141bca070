/*
 * Gives the shell tests their surroundings: an application without a screen, a private
 * configuration folder, small PDF files and dialogs that answer themselves. The PDF makers return
 * the file's bytes; a test puts them on disk with the sandbox's Write and hands the returned path
 * to the code it tests. The sandbox changes an environment variable of the whole process, so it
 * must exist before anything reads the configuration, and nested sandboxes must end in reverse
 * order.
 */
#include "tests/shell/shell_test_support.h"

#include <unistd.h>
#include <QApplication>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "pdf/document/document.h"
#include "tests/support/pdf_file_builder.h"

void EnsureApplication() {
  if (QApplication::instance()) return;
  // The last argument 0 keeps a platform already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // QApplication holds references to argc and argv, so they have to live as long as it does.
  static int argc = 1;
  static char name[] = "test_shell";
  static char* argv[] = {name, nullptr};
  // Kept for the whole run: Qt's objects outlive every test.
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
}

TShellSandbox::TShellSandbox() {
  static std::atomic<int> counter{0};
  // The process ID keeps test programs running side by side apart, the counter the sandboxes
  // within one process.
  FRoot = std::filesystem::temp_directory_path() /
          ("qvpdf-shell-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // An earlier process with the same ID may have left its folder behind.
  std::filesystem::remove_all(FRoot);
  std::filesystem::create_directories(FRoot);
  if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
    FOldConfig = old;
    FHadConfig = true;
  }
  setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
}

TShellSandbox::~TShellSandbox() {
  if (FHadConfig) {
    setenv("XDG_CONFIG_HOME", FOldConfig.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  // With an error code the removal does not throw, which in a destructor would end the program.
  std::error_code error;
  std::filesystem::remove_all(FRoot, error);
}

std::string TShellSandbox::Write(const std::string& relative, const std::string& content) const {
  std::filesystem::path path = FRoot / relative;
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps line ends and marks as given. The unnamed stream closes at the end of the
  // statement, so the content is written before the path is returned.
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

// A missing file reads as an empty string, so a test for absence has to ask the file system.
std::string ReadFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string MakePdf(int pages, const std::string& catalogEntries) {
  TPdfFileBuilder builder;
  // Objects 1 and 2 are the catalog and the page tree, 3 the shared font. Page i, from 0, is
  // object 4 + 2i and its content the next one: three pages are 4, 6 and 8 with contents 5, 7 and
  // 9.
  int font = 3, first = 4;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(first + 2 * i) + " 0 R ";
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>");
  builder.AddObject(2,
                    "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  builder.AddObject(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < pages; ++i) {
    int page = first + 2 * i;
    builder.AddObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " +
                                std::to_string(page + 1) + " 0 R /Resources << /Font << /F1 " +
                                std::to_string(font) + " 0 R >> >> >>");
    builder.AddStream(page + 1, "",
                      "BT /F1 12 Tf 20 50 Td (Page " + std::to_string(i + 1) + ") Tj ET");
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  return builder.Text();
}

std::string MakeTextFieldPdf() {
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] "
                    "/DR << /Font << /Helv 5 0 R >> >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 300] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [4 0 R] >>");
  // Field and widget are one object, so both the form's Fields and the page's Annots name it. It
  // has no appearance stream, only the value and the default appearance string.
  builder.AddObject(4,
                    "<< /Type /Annot /Subtype /Widget /F 4 /FT /Tx /DA (/Helv 12 Tf 0 g) "
                    "/P 3 0 R /T (name) /V (Old) /Rect [20 240 200 270] >>");
  builder.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  return builder.Text();
}

std::string TRecordingDialogs::GetOpenFileName(QWidget*, const QString&) {
  // Counted even when the queue is empty, so a cancelled dialog shows in the count too.
  ++FileDialogs;
  if (FileNames.empty()) return {};
  std::string name = FileNames.front();
  FileNames.pop_front();
  return name;
}

std::string TRecordingDialogs::GetSaveFileName(QWidget*, const QString&, const QString&,
                                               const QString& proposedName, const QString& folder) {
  LastSaveProposal = proposedName;
  LastSaveFolder = folder;
  // Open and save dialogs share one queue and one count: a test queues the names in the order the
  // dialogs will come.
  return GetOpenFileName(nullptr, {});
}

QMessageBox::StandardButton TRecordingDialogs::MessageDlgLang(
    QWidget*, const QString&, const QString& text, QMessageBox::Icon type,
    const QStringList& captions, QMessageBox::StandardButtons buttons) {
  Messages.push_back({text, type, captions, false});
  // With no answer queued the dialog counts as cancelled, or as accepted with OK if it offers no
  // Cancel.
  if (Answers.empty()) return buttons & QMessageBox::Cancel ? QMessageBox::Cancel : QMessageBox::Ok;
  QMessageBox::StandardButton answer = Answers.front();
  Answers.pop_front();
  return answer;
}

void TRecordingDialogs::ShowMessage(QWidget*, const QString&, const QString& text) {
  // Plain tells this message from those of MessageDlgLang; no queued answer is used up.
  Messages.push_back({text, QMessageBox::NoIcon, {}, true});
}

std::string SaveEncryptedCopy(const std::string& plain, const std::string& locked) {
  TdxPDFDocument document;
  document.LoadFromFile(plain);
  TdxPDFSecurityOptions options;
  options.Enabled = true;
  options.UserPassword = "secret";
  options.OwnerPassword = "owner";
  // The options must be set before saving, as the copy is written with them.
  document.SetSecurityOptions(options);
  document.SaveToFile(locked);
  return locked;
}
