/*
 * Checks how attachments taken from a PDF reach the disk and the desktop. One fixture points the
 * process-wide base folder at a temporary directory, so the tests can list what was written and
 * check names and permission bits. A second fixture builds on it with a real viewer whose
 * callbacks record URLs and questions instead of launching programs or showing prompts.
 * Attachments then travel from a generated document through the navigation pane to the viewer's
 * open and save calls. The callbacks must be in place before an attachment is opened or saved.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "pdf/document/model/file_attachment.h"
#include "tests/viewer/navigation/navigation_fixture.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/navigation/attachment_folder.h"
#include "viewer/navigation/navigation_pane.h"
#include "viewer/navigation/navigation_pane_pages.h"

namespace fs = std::filesystem;

namespace {

// Attachment folders go into a folder of the test's own.
class AttachmentFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FBase.isValid());
    // The base folder is static state, so it must be set before a test creates a folder or viewer
    // that writes.
    TdxPDFViewerAttachmentFolder::SetBaseFolder(FBase.path().toStdString());
  }
  // Without this reset, later tests would inherit a path that FBase deletes on destruction.
  void TearDown() override { TdxPDFViewerAttachmentFolder::SetBaseFolder({}); }
  // Every path under the base folder.
  std::vector<std::string> Everything() const {
    std::vector<std::string> result;
    for (auto& entry : fs::recursive_directory_iterator(FBase.path().toStdString()))
      result.push_back(entry.path().string());
    return result;
  }
  static mode_t Mode(const std::string& path) {
    // lstat reports a symbolic link itself, not its target. A missing path yields 0, which fails
    // the comparisons with 0600 and 0700, and the 07777 mask makes stray set-id or sticky bits
    // fail them too.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }

  QTemporaryDir FBase;
};

TEST_F(AttachmentFolder, HostileNamesAreWrittenInsideThePrivateFolder) {
  const std::string longName(4000, 'n');
  // Order matters: the checks after the loop use indexes 7 and 8, the two report.pdf entries. The
  // control-character literal is split because \x01b would be read as one hex escape.
  const std::vector<std::string> names = {"../../x",
                                          "/etc/passwd",
                                          "a\\..\\b",
                                          "",
                                          longName,
                                          "a\x01"
                                          "b\nc\x7f.txt",
                                          "..",
                                          "report.pdf",
                                          "report.pdf"};
  TdxPDFViewerAttachmentFolder folder;
  std::vector<std::string> written;
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 40));
    const std::string path = folder.Write(name, ToBytes("data of " + name.substr(0, 10)));
    written.push_back(path);
    // rfind with position 0 can match only at the start, so a result of 0 means the path begins
    // with the folder's path.
    ASSERT_EQ(path.rfind(folder.Path(), 0), 0u) << path;
    const std::string base = fs::path(path).filename().string();
    EXPECT_FALSE(base.empty());
    EXPECT_LE(base.size(), 255u);
    EXPECT_EQ(base.find('/'), std::string::npos);
    // The unsigned char parameter keeps UTF-8 bytes from 0x80 up from turning negative and
    // counting as below 0x20.
    EXPECT_TRUE(std::none_of(base.begin(), base.end(),
                             [](unsigned char c) { return c < 0x20 || c == 0x7F; }));
    EXPECT_NE(base, "..");
    EXPECT_EQ(Mode(path), mode_t(0600));
  }
  EXPECT_EQ(Mode(folder.Path()), mode_t(0700));
  // The same name twice: two files, the second in a subfolder.
  EXPECT_NE(written[7], written[8]);
  EXPECT_EQ(fs::path(written[8]).filename(), "report.pdf");
  // Nothing outside the folder.
  const std::string root = fs::path(folder.Path()).parent_path().string();
  for (const std::string& path : Everything()) EXPECT_EQ(path.rfind(root, 0), 0u) << path;
  folder.Remove();
  // The listing includes directories, so an empty result means Remove deleted the private folder
  // itself as well as its files.
  EXPECT_TRUE(Everything().empty());
}

TEST_F(AttachmentFolder, StaleFoldersOfGoneProcessesAreRemoved) {
  pid_t child = ::fork();
  // _exit ends the child without running the exit handlers or flushing the buffers it copied from
  // the test process.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string base = FBase.path().toStdString() + "/";
  const std::string prefix = TdxPDFViewerAttachmentFolder::Prefix();
  // The process id sits between the prefix and a suffix: child 4321 gives the prefix followed by
  // 4321-abcdef. The child has been reaped by now; a zombie would still hold its id.
  const std::string gone = base + prefix + std::to_string(child) + "-abcdef";
  const std::string ours = base + prefix + std::to_string(::getpid()) + "-abcdef";
  const std::string other = base + "something-else";
  for (const std::string& path : {gone, ours, other}) {
    fs::create_directory(path);
    // A file in each folder means that removal has to cope with folders that aren't empty.
    std::ofstream(path + "/file") << "x";
  }
  TdxPDFViewerAttachmentFolder::RemoveStaleFolders(FBase.path().toStdString());
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(ours));
  EXPECT_TRUE(fs::exists(other));
}

TEST(AttachmentTypes, TypesTheDesktopMayRunAreRecognised) {
  struct TCase {
    const char* Name;
    const char* Data;
    bool MayExecute;
  };
  // Name and content each count: notes.txt appears twice and only its #! line makes it runnable,
  // while setup.AppImage is runnable with the content "x". The ELF literal is split because E is a
  // hex digit and would extend the \x7f escape.
  const TCase cases[] = {
      {"launcher.desktop", "[Desktop Entry]\n", true},
      {"run.sh", "echo hi\n", true},
      {"tool.EXE", "MZ", true},
      {"notes.txt", "#!/bin/sh\nrm -rf ~\n", true},
      {"program",
       "\x7f"
       "ELF\x02\x01",
       true},
      {"setup.AppImage", "x", true},
      {"script.py", "print(1)\n", true},
      {"notes.txt", "plain words\n", false},
      {"picture.png", "\x89PNG\r\n\x1a\n", false},
      {"report.pdf", "%PDF-1.7\n", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TdxPDFViewerAttachmentFolder::MayExecute(c.Name, ToBytes(c.Data)), c.MayExecute)
        << c.Name;
}

// The viewer's opening and saving of attachments.
class AttachmentOpening : public AttachmentFolder {
 protected:
  void Load(const std::vector<TEmbeddedFileSpec>& files) {
    FViewer.OnShowPrintForm = [](TdxPDFCustomViewer*) {};
    // The callbacks capture this and read FCanOpen and FAnswer when called, so a test may change
    // either after Load.
    FViewer.OnOpenUrl = [this](const QUrl& url) {
      FOpened.push_back(url);
      return FCanOpen;
    };
    FViewer.OnConfirmOpenAttachment = [this](const QString& name) {
      FAsked.push_back(name);
      return FAnswer;
    };
    ShowViewer(FViewer, 800, 600);
    FViewer.LoadFromFile(WriteNavigationFixture(FDocuments, 3, false, files));
  }
  const std::vector<TdxPDFFileAttachment*>& Items() {
    return FViewer.NavigationPane()->Attachments().Items();
  }

  // Kept apart from FBase so that the document doesn't show up in Everything(). Declared before
  // FViewer, it outlives the viewer that has the document loaded.
  QTemporaryDir FDocuments;
  TdxPDFViewer FViewer;
  std::vector<QUrl> FOpened;
  std::vector<QString> FAsked;
  bool FAnswer = false;
  bool FCanOpen = true;
};

TEST_F(AttachmentOpening, OpensInsideTheFolderAsksForRunnableTypesAndCleansUp) {
  Load({{"../../notes.txt", "plain", "d"},
        {"/etc/passwd", "root:x", ""},
        {"run.desktop", "[Desktop Entry]\nExec=evil\n", ""},
        {"hidden.txt", "#!/bin/sh\necho\n", ""}});
  ASSERT_EQ(Items().size(), 4u);
  // The pane's order decides the order of the records, and it differs from the order given to
  // Load: hidden.txt is asked about before run.desktop.
  for (TdxPDFFileAttachment* attachment : Items()) FViewer.OpenAttachment(attachment);
  // The two runnable ones asked, by name, and were refused: two opened.
  EXPECT_EQ(FAsked, (std::vector<QString>{"hidden.txt", "run.desktop"}));
  ASSERT_EQ(FOpened.size(), 2u);
  const std::string folder = FViewer.AttachmentFolder().Path();
  for (const QUrl& url : FOpened) {
    ASSERT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile().toStdString().rfind(folder, 0), 0u);
    EXPECT_EQ(Mode(url.toLocalFile().toStdString()), mode_t(0600));
  }
  EXPECT_EQ(fs::path(FOpened[0].toLocalFile().toStdString()).filename(), "notes.txt");
  EXPECT_EQ(fs::path(FOpened[1].toLocalFile().toStdString()).filename(), "passwd");
  // Closing the document removes what was written.
  FViewer.Clear();
  EXPECT_TRUE(Everything().empty());
}

TEST_F(AttachmentOpening, AnAttachmentNothingOpensIsSaidSo) {
  Load({{"data.unknown", "bytes", ""}});
  ASSERT_EQ(Items().size(), 1u);
  FCanOpen = false;
  QString text, detail;
  // The message box blocks OpenAttachment in its own event loop, so the timer must be armed first
  // and fires inside that loop. Accepting the box lets the call return; if no box is active, both
  // strings stay empty and the comparisons below fail.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    text = box->text();
    detail = box->informativeText();
    box->accept();
  });
  FViewer.OpenAttachment(Items()[0]);
  EXPECT_EQ(FOpened.size(), 1u);
  EXPECT_EQ(text, "No application on this system can open the file:");
  EXPECT_EQ(detail, "data.unknown");
}

TEST_F(AttachmentOpening, SavingProposesTheSafeBaseName) {
  // Both slash kinds count as separators here: cutting at the last one leaves report.txt.
  Load({{"../dir/a\\..\\report.txt", "saved bytes", ""}});
  ASSERT_EQ(Items().size(), 1u);
  QString proposed;
  // Differs from the proposed name, so finding the bytes here shows that the callback's answer
  // decides where the file goes.
  const QString target = FDocuments.filePath("chosen.txt");
  FViewer.OnGetAttachmentSaveFileName = [&](const QString& name) {
    proposed = name;
    return target;
  };
  FViewer.SaveAttachment(Items()[0]);
  // The safe name, in the document's folder.
  EXPECT_EQ(proposed, QDir(FDocuments.path()).absoluteFilePath("report.txt"));
  std::ifstream file(target.toStdString(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "saved bytes");
  // A cancelled dialog writes nothing; no attachment does nothing.
  FViewer.OnGetAttachmentSaveFileName = [](const QString&) { return QString(); };
  FViewer.SaveAttachment(Items()[0]);
  FViewer.SaveAttachment(nullptr);
  FViewer.OpenAttachment(nullptr);
  EXPECT_TRUE(FOpened.empty());
}

}  // namespace
