#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

#include "pdf/document/document.h"
#include "shell/form_pdf.h"
#include "shell/viewer_document_area.h"
#include "tests/gui_main/event_loop_gap.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/big_form_file.h"
#include "viewer/pdf_viewer.h"
#include "viewer/viewer_page.h"

namespace {

class OpenInBackground : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    auto dialogs = std::make_unique<TRecordingDialogs>();
    Dialogs = dialogs.get();
    Form = std::make_unique<TFormPDF>(std::move(dialogs));
    Small = Sandbox.Write("docs/small.pdf", MakePdf(3));
    // Read for long enough that the test acts while it is read.
    Big = Sandbox.Write("docs/big.pdf", BigFormPdf(2000));
  }
  std::string Title() const { return Form->windowTitle().toStdString(); }
  QAction* Action(const char* name) const { return Form->Action(name); }
  TdxPDFViewer& Viewer() const {
    return *static_cast<TqvViewerDocumentArea*>(Form->PDFViewer())->Viewer();
  }
  bool Opened() const {
    return QTest::qWaitFor([&] { return !Form->IsDocumentPreloading(); }, 60000);
  }
  // A copy of the file encrypted with the user password "secret".
  std::string Locked(const std::string& plain, const std::string& relative) const {
    return SaveEncryptedCopy(plain, (Sandbox.Root() / relative).string());
  }
  bool DroppedReadsEnded() const {
    return QTest::qWaitFor([&] { return !Form->HasDroppedPreloads(); }, 60000);
  }

  TShellSandbox Sandbox;
  TRecordingDialogs* Dialogs = nullptr;
  std::unique_ptr<TFormPDF> Form;
  std::string Small, Big;
};

// The Open command's file is read on a thread: the window answers while it
// is read, taken and its page's cells made, and the document shown before
// stays until then. So for a file that needs a password: the prompt comes
// over the document shown, and the file is read on the thread after it.
TEST_F(OpenInBackground, TheWindowAnswersWhileABigFormIsOpened) {
  // Enough that reading it (and its form) takes far longer than the gap
  // allowed, under the sanitizers.
  const int count = 20000;
  Big = Sandbox.Write("docs/big.pdf", BigFormPdf(count));
  const std::string locked = Locked(Big, "docs/locked.pdf");
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  for (const std::string& file : {Big, locked}) {
    SCOPED_TRACE(file);
    Form->OpenDocumentFile(Small);
    int asked = 0;
    bool shownWhileAsked = true;
    Viewer().OnGetPassword = [&](TdxPDFCustomViewer*, std::string& password) {
      ++asked;
      shownWhileAsked = shownWhileAsked && Form->PDFViewer()->PageCount() == 3;
      password = "secret";
      return true;
    };
    Dialogs->FileNames = {file};
    bool shownWhileRead = true;
    const double gap =
        LongestTimerGap([&] { Action("ActionOpen")->trigger(); },
                        [&] {
                          if (Form->IsDocumentPreloading()) {
                            shownWhileRead = shownWhileRead && Form->PDFViewer()->PageCount() == 3;
                            return false;
                          }
                          auto* page = static_cast<TdxPDFViewerPage*>(Viewer().Page(0));
                          return page && page->CellsComplete();
                        });
    Viewer().OnGetPassword = nullptr;
    EXPECT_LT(gap, 100);
    EXPECT_TRUE(shownWhileRead);
    EXPECT_EQ(asked, file == locked ? 1 : 0);
    EXPECT_TRUE(shownWhileAsked);
    EXPECT_EQ(Title(), file == locked ? "QV PDF (locked.pdf)" : "QV PDF (big.pdf)");
    EXPECT_EQ(Form->LabelPageNumbers()->text(), "Page 1/1");
    EXPECT_EQ(static_cast<TdxPDFViewerPage*>(Viewer().Page(0))->Cells().size(), size_t(count));
    EXPECT_TRUE(Dialogs->Messages.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

// The prompt asked for the thread keeps the viewer's limit of attempts: a
// wrong password as often as it allows, then the open fails once, with the
// reason, and the document shown stays; the file is not read (nor asked
// about) again on the window's thread.
TEST_F(OpenInBackground, APasswordAskedForTheThreadKeepsItsAttemptsLimit) {
  const std::string locked = Locked(Sandbox.Write("docs/plain.pdf", MakePdf(2)), "docs/l.pdf");
  Form->OpenDocumentFile(Small);
  for (int limit : {3, 1}) {
    SCOPED_TRACE(limit);
    Viewer().SetPasswordAttemptsLimit(limit);
    int asked = 0;
    Viewer().OnGetPassword = [&](TdxPDFCustomViewer*, std::string& password) {
      ++asked;
      password = "wrong";
      return true;
    };
    Dialogs->Messages.clear();
    Dialogs->FileNames = {locked};
    Action("ActionOpen")->trigger();
    ASSERT_TRUE(Opened());
    Viewer().OnGetPassword = nullptr;
    EXPECT_EQ(asked, limit);
    ASSERT_EQ(Dialogs->Messages.size(), 2u);
    EXPECT_EQ(Dialogs->Messages[0].Text, "Error openin file. File is not opened.");
    EXPECT_EQ(Dialogs->Messages[1].Text, "The password you supplied is not correct.");
    EXPECT_EQ(Form->PDFViewer()->PageCount(), 3);
    EXPECT_EQ(Title(), "QV PDF (small.pdf)");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  Viewer().SetPasswordAttemptsLimit(3);
}

// A big document shown goes without stopping the window: when another file
// is opened, and when it is closed (its objects are freed on a thread).
TEST_F(OpenInBackground, TheWindowAnswersWhileABigFormGoes) {
  const int count = 20000;
  Big = Sandbox.Write("docs/big.pdf", BigFormPdf(count));
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "Close" : "Open");
    Form->ReadDocumentFile(Big);
    ASSERT_TRUE(Opened());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          auto* page = static_cast<TdxPDFViewerPage*>(Viewer().Page(0));
          return page && page->CellsComplete();
        },
        60000));
    Dialogs->FileNames = {Small};
    const double gap =
        LongestTimerGap([&] { Action(close ? "ActionClose" : "ActionOpen")->trigger(); },
                        [&] { return !Form->IsDocumentPreloading(); });
    EXPECT_LT(gap, 100);
    EXPECT_EQ(Form->PDFViewer()->PageCount(), close ? 0 : 3);
    EXPECT_EQ(Title(), close ? "QV PDF" : "QV PDF (small.pdf)");
  }
  EXPECT_TRUE(Dialogs->Messages.empty());
}

// Edits are asked about before their document goes: before the file is
// chosen, and again when it has been read if more were made meanwhile.
TEST_F(OpenInBackground, EditsAreAskedAboutBeforeTheDocumentGoes) {
  const QString question = "Do you want to save changes to file?";
  // Cancel before the file is chosen: nothing is read.
  Form->OpenDocumentFile(Small);
  Form->PDFViewer()->Document()->AddChanges({dcModified});
  Dialogs->Answers = {QMessageBox::Cancel};
  Dialogs->FileNames = {Big};
  Action("ActionOpen")->trigger();
  ASSERT_EQ(Dialogs->Messages.size(), 1u);
  EXPECT_EQ(Dialogs->Messages[0].Text, question);
  EXPECT_EQ(Dialogs->FileDialogs, 0);
  EXPECT_FALSE(Form->IsDocumentPreloading());

  const struct {
    bool EditWhileRead;
    QMessageBox::StandardButton Answer;
    int Questions;
    bool Replaced;
  } cases[] = {
      {false, QMessageBox::Cancel, 1, true},
      {true, QMessageBox::Cancel, 2, false},
      {true, QMessageBox::No, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.EditWhileRead << " " << c.Answer);
    Form->OpenDocumentFile(Small);
    Form->PDFViewer()->Document()->AddChanges({dcModified});
    Dialogs->Messages.clear();
    Dialogs->Answers = {QMessageBox::No, c.Answer};
    Dialogs->FileNames = {Big};
    Action("ActionOpen")->trigger();
    ASSERT_TRUE(Form->IsDocumentPreloading());
    // The document stays shown, and editable, while the file is read.
    EXPECT_EQ(Form->PDFViewer()->PageCount(), 3);
    EXPECT_EQ(Title(), "QV PDF (small.pdf)");
    if (c.EditWhileRead) Form->PDFViewer()->Document()->AddChanges({dcModified});
    ASSERT_TRUE(Opened());
    ASSERT_EQ(Dialogs->Messages.size(), size_t(c.Questions));
    for (const auto& message : Dialogs->Messages) EXPECT_EQ(message.Text, question);
    EXPECT_EQ(Form->PDFViewer()->PageCount(), c.Replaced ? 1 : 3);
    EXPECT_EQ(Title(), c.Replaced ? "QV PDF (big.pdf)" : "QV PDF (small.pdf)");
    EXPECT_EQ(Form->Designer().Modified, !c.Replaced);
  }
}

// A file read while a dialog is over the document shown (printing or saving
// it) waits for the dialog: the document the dialog works on stays. A value
// being typed into the document shown is an edit, asked about as any other.
TEST_F(OpenInBackground, AReadFileWaitsForADialogAndAsksAboutTheValueBeingTyped) {
  Form->show();
  Form->resize(1000, 700);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  Form->OpenDocumentFile(Small);
  Form->ReadDocumentFile(Big);
  {
    QDialog dialog(Form.get());
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Form->IsDocumentReadNotTaken() || !Form->IsDocumentPreloading(); }, 60000));
    QTest::qWait(300);
    EXPECT_TRUE(Form->IsDocumentReadNotTaken());
    EXPECT_EQ(Title(), "QV PDF (small.pdf)");
    EXPECT_EQ(Form->PDFViewer()->PageCount(), 3);
  }
  ASSERT_TRUE(Opened());
  EXPECT_EQ(Title(), "QV PDF (big.pdf)");

  Form->OpenDocumentFile(Sandbox.Write("docs/form.pdf", MakeTextFieldPdf()));
  QApplication::processEvents();
  const QPoint field = Viewer().ToViewerRect(0, TdxRectF(20, 240, 200, 270)).center().toPoint();
  QTest::mouseClick(Viewer().viewport(), Qt::LeftButton, {}, field);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "Typed");
  Dialogs->Messages.clear();
  Dialogs->Answers = {QMessageBox::Cancel};
  Form->ReadDocumentFile(Big);
  ASSERT_TRUE(Opened());
  ASSERT_EQ(Dialogs->Messages.size(), 1u);
  EXPECT_EQ(Dialogs->Messages[0].Text, "Do you want to save changes to file?");
  EXPECT_EQ(Title(), "QV PDF (form.pdf)");
  EXPECT_TRUE(Form->Designer().Modified);
}

// A file the thread cannot read fails as any open does, once it is done:
// the two dialogs with the reason, the document shown before stays with its
// title, and the recent list learns of the file.
TEST_F(OpenInBackground, AFileThatFailsLeavesTheDocumentShownBefore) {
  const std::string bad = Sandbox.Write("docs/bad.pdf", "this is no PDF at all");
  const std::string empty = Sandbox.Write("docs/empty.pdf", MakePdf(0));
  const struct {
    std::string File;
    QString Reason;
  } cases[] = {
      {bad, "The document format is not recognized as valid PDF."},
      {empty, "The document has no pages."},
  };
  Form->OpenDocumentFile(Small);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    Dialogs->Messages.clear();
    Dialogs->FileNames = {c.File};
    Action("ActionOpen")->trigger();
    ASSERT_TRUE(Opened());
    ASSERT_EQ(Dialogs->Messages.size(), 2u);
    EXPECT_EQ(Dialogs->Messages[0].Text, "Error openin file. File is not opened.");
    EXPECT_EQ(Dialogs->Messages[1].Text, c.Reason);
    EXPECT_EQ(Form->PDFViewer()->PageCount(), 3);
    EXPECT_EQ(Title(), "QV PDF (small.pdf)");
    EXPECT_EQ(Form->LabelPageNumbers()->text(), "Page 1/3");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  Form->Designer().Settings().ListWriter().Flush();
  EXPECT_EQ(ReadFile((Sandbox.DataFolder() / "recent.ini").string()),
            "\xEF\xBB\xBF" + empty + "\n" + bad + "\n" + Small + "\n");
}

// An open, a close or the window's end while a file is read wins: the read
// is dropped without waiting for it and never shows up later.
TEST_F(OpenInBackground, ASupersededOpenIsDropped) {
  std::string other = Sandbox.Write("docs/other.pdf", MakePdf(2));
  Form->ReadDocumentFile(Big);
  ASSERT_TRUE(Form->IsDocumentPreloading());
  Dialogs->FileNames = {other};
  Action("ActionOpen")->trigger();
  // Not waited for: its thread still reads.
  EXPECT_TRUE(Form->HasDroppedPreloads());
  ASSERT_TRUE(Opened());
  EXPECT_EQ(Title(), "QV PDF (other.pdf)");
  ASSERT_TRUE(DroppedReadsEnded());
  QTest::qWait(20);
  EXPECT_EQ(Title(), "QV PDF (other.pdf)");
  EXPECT_EQ(Form->PDFViewer()->PageCount(), 2);
  EXPECT_TRUE(Dialogs->Messages.empty());

  Form->ReadDocumentFile(Big);
  Action("ActionClose")->trigger();
  EXPECT_FALSE(Form->IsDocumentPreloading());
  EXPECT_TRUE(Form->HasDroppedPreloads());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ASSERT_TRUE(DroppedReadsEnded());
  QTest::qWait(20);
  EXPECT_FALSE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_EQ(Title(), "QV PDF");

  // Two reads dropped at once, then the window goes while they read.
  Form->ReadDocumentFile(Big);
  Form->ReadDocumentFile(Big);
  Form->ReadDocumentFile(Small);
  Form.reset();
  QTest::qWait(20);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
