#include <cups/cups.h>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <functional>

#include <QCheckBox>
#include <QLineEdit>
#include <optional>
#include "pdf/document/document.h"
#include "shell/backstage.h"
#include "shell/form_pdf.h"
#include "shell/ribbon.h"
#include "shell/viewer_document_area.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/process.h"
#include "viewer/dialogs/password_dialog.h"
#include "viewer/document_preload.h"
#include "viewer/navigation/navigation_pane.h"
#include "viewer/pdf_viewer.h"
#include "viewer/printing/pdf_print_dialog.h"
#include "viewer/printing/pdf_print_preview.h"

namespace {

namespace fs = std::filesystem;

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }

  // The window as the application makes it, with recorded dialogs.
  TFormPDF& Start() {
    auto dialogs = std::make_unique<TRecordingDialogs>();
    Dialogs = dialogs.get();
    Form = std::make_unique<TFormPDF>(std::move(dialogs));
    return *Form;
  }
  std::string Pdf(const std::string& relative, int pages = 3, const std::string& catalog = {}) {
    return Sandbox.Write(relative, MakePdf(pages, catalog));
  }
  // The list once the window's writes to it have landed.
  std::string RecentIni() const {
    if (Form) Form->Designer().Settings().ListWriter().Flush();
    return ReadFile((Sandbox.DataFolder() / "recent.ini").string());
  }
  std::string Title() const { return Form->windowTitle().toStdString(); }
  QAction* Action(const char* name) const { return Form->Action(name); }
  // The user's opens are read on a thread: done once the window took the file.
  bool Opened() const {
    return QTest::qWaitFor([&] { return !Form->IsDocumentPreloading(); }, 20000);
  }

  // A copy of a plain file encrypted with user password "secret": RC4 as
  // we write it, AES-256 as qpdf does.
  std::string LockedPdf(const std::string& relative, bool aes) {
    std::string locked = (Sandbox.Root() / relative).string();
    std::string plain = Pdf(relative + ".plain.pdf", 2);
    if (aes) {
      TestProcess::TResult result =
          TestProcess::Run("qpdf --encrypt secret owner 256 -- " + TestProcess::Quote(plain) + " " +
                           TestProcess::Quote(locked));
      EXPECT_EQ(result.Status, 0) << result.Err;
      return locked;
    }
    return SaveEncryptedCopy(plain, locked);
  }

  TShellSandbox Sandbox;
  TRecordingDialogs* Dialogs = nullptr;
  std::unique_ptr<TFormPDF> Form;
};

// Answers the password prompts that come while it lives as a user does: with
// Escape, or the password typed and Enter.
class TPasswordAnswer {
 public:
  explicit TPasswordAnswer(std::optional<QString> password) : FPassword(std::move(password)) {
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Answer(); });
    FTimer.start(5);
  }
  int Prompts() const { return FPrompts; }

 private:
  void Answer() {
    auto* prompt = dynamic_cast<TdxPDFViewerPasswordDialogForm*>(QApplication::activeModalWidget());
    if (!prompt || prompt == FLast) return;
    FLast = prompt;
    ++FPrompts;
    if (FPassword) {
      QTest::keyClicks(prompt->PasswordEdit(), *FPassword);
      QTest::keyClick(prompt->PasswordEdit(), Qt::Key_Return);
    } else {
      QTest::keyClick(prompt->PasswordEdit(), Qt::Key_Escape);
    }
  }

  std::optional<QString> FPassword;
  QTimer FTimer;
  QWidget* FLast = nullptr;
  int FPrompts = 0;
};

TEST_F(MainWindow, StartUpTitleInEachLanguage) {
  struct TCase {
    const char* Settings;
    const char* Title;
    int ComboIndex;
    const char* PageLabel;
  } cases[] = {
      {nullptr, "QV PDF VIEWER", 0, "Page 0/0"},
      {"[app]\nlanguage=srb_lat\n", "QV PDF PREGLEDAČ", 1, "Strana 0/0"},
      {"[app]\nlanguage=srb_cyr\n", "ПДФ ПРЕГЛЕДАЧ", 2, "Страна 0/0"},
      // Loaded in Serbian, but the list compares codes exactly: no selection.
      {"[app]\nlanguage=SRB_LAT\n", "QV PDF PREGLEDAČ", -1, "Strana 0/0"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Title);
    fs::remove_all(Sandbox.Config());
    if (test.Settings) Sandbox.Write("config/Quillon Soft/qvpdf/data/settings.ini", test.Settings);
    Start();
    EXPECT_EQ(Title(), test.Title);
    EXPECT_EQ(Form->ComboBoxLanguage()->currentIndex(), test.ComboIndex);
    EXPECT_EQ(Form->ComboBoxLanguage()->count(), 3);
    EXPECT_TRUE(Form->Designer().FileName.empty());
    EXPECT_EQ(Form->LabelPageNumbers()->text(), test.PageLabel);
    EXPECT_EQ(Form->ZoomButton()->text(), "100%");
    EXPECT_FALSE(Form->Designer().Modified);
  }
  // Starting wrote nothing.
  EXPECT_FALSE(fs::exists(Sandbox.DataFolder() / "recent.ini"));
}

TEST_F(MainWindow, StartUpFillsTheRecentGallery) {
  std::string a = Pdf("docs/a.pdf"), b = Pdf("docs/b.pdf");
  Sandbox.Write("config/Quillon Soft/qvpdf/data/recent.ini", "\xEF\xBB\xBF" + b + "\n" + a + "\n");
  Start();
  TqvGalleryControl* gallery = Form->RecentFilesGallery();
  ASSERT_EQ(gallery->ItemCount(), 2);
  EXPECT_EQ(gallery->Item(0)->Caption(), "b.pdf");
  EXPECT_EQ(gallery->Item(0)->Description().toStdString(), b);
  EXPECT_EQ(Form->Backstage()->ActiveTabSheet(), 0);
  // A click opens the item's file and hides the backstage view.
  Form->ShowBackstage(true);
  gallery->OnItemClick(gallery->Item(1)->Description());
  ASSERT_TRUE(Opened());
  EXPECT_FALSE(Form->BackstageVisible());
  EXPECT_EQ(Form->Designer().FileName, a);
  EXPECT_EQ(Title(), "QV PDF (a.pdf)");
}

TEST_F(MainWindow, LanguageSwitchAppliesAtOnceAndIsSavedOnlyByTheButton) {
  Start();
  QComboBox* combo = Form->ComboBoxLanguage();
  combo->setCurrentIndex(2);
  EXPECT_EQ(Title(), "ПДФ ПРЕГЛЕДАЧ");
  EXPECT_EQ(Form->Ribbon()->ApplicationButtonText(), "Датотека");
  EXPECT_EQ(Form->Ribbon()->TabCaption(0), "Почетна");
  EXPECT_EQ(Form->TabHome()->Group(3)->Caption(), "Навигација");
  EXPECT_EQ(Action("ActionOpen")->text(), "Отвори");
  // The hint becomes the caption.
  EXPECT_EQ(Action("ActionOpen")->toolTip(), "Отвори");
  EXPECT_EQ(Action("ActionZoom75")->text(), "75%");
  EXPECT_EQ(Action("SubItemZoom")->text(), "Увеличање");
  EXPECT_EQ(Form->Backstage()->TabSheetCaption(0), "Недавне датотеке");
  EXPECT_EQ(Form->LabelHeaderSettings()->text(), "Подешавања");
  EXPECT_EQ(Form->LabelHeaderLanguage()->text(), "Језик");
  EXPECT_EQ(Form->ButtonSaveSettings()->text(), "Сачувај");
  std::string ini = (Sandbox.DataFolder() / "settings.ini").string();
  EXPECT_FALSE(fs::exists(ini));
  Form->ButtonSaveSettings()->click();
  EXPECT_EQ(ReadFile(ini), "[app]\nlanguage=srb_cyr\n");
  combo->setCurrentIndex(0);
  EXPECT_EQ(Title(), "QV PDF VIEWER");
  EXPECT_EQ(Action("ActionPrevView")->text(), "Prevoius View");
  EXPECT_EQ(ReadFile(ini), "[app]\nlanguage=srb_cyr\n");
}

TEST_F(MainWindow, OpenCloseAndTheTitle) {
  Start();
  std::string a = Pdf("docs/a.pdf", 3);
  Dialogs->FileNames = {a};
  Action("ActionOpen")->trigger();
  ASSERT_TRUE(Opened());
  EXPECT_EQ(Dialogs->FileDialogs, 1);
  EXPECT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_EQ(Title(), "QV PDF (a.pdf)");
  EXPECT_EQ(Form->LabelPageNumbers()->text(), "Page 1/3");
  EXPECT_EQ(RecentIni(), "\xEF\xBB\xBF" + a + "\n");
  EXPECT_TRUE(Dialogs->Messages.empty());
  Action("ActionNextPage")->trigger();
  EXPECT_EQ(Form->LabelPageNumbers()->text(), "Page 2/3");
  // The label takes the new language at once (not only at the next page).
  Form->ComboBoxLanguage()->setCurrentIndex(1);
  EXPECT_EQ(Form->LabelPageNumbers()->text(), "Strana 2/3");
  Form->ComboBoxLanguage()->setCurrentIndex(2);
  EXPECT_EQ(Form->LabelPageNumbers()->text(), "Страна 2/3");
  Form->ComboBoxLanguage()->setCurrentIndex(1);
  Action("ActionLastPage")->trigger();
  EXPECT_EQ(Form->LabelPageNumbers()->text(), "Strana 3/3");
  EXPECT_FALSE(Action("ActionNextPage")->isEnabled());

  Action("ActionClose")->trigger();
  EXPECT_FALSE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_EQ(Title(), "QV PDF");
  EXPECT_TRUE(Form->Designer().FileName.empty());
  EXPECT_EQ(RecentIni(), "\xEF\xBB\xBF" + a + "\n");
}

TEST_F(MainWindow, FailedOpenShowsTwoDialogsAndRecordsTheFile) {
  Start();
  std::string good = Pdf("docs/good.pdf");
  std::string bad = Sandbox.Write("docs/bad.pdf", "this is no PDF at all");
  Form->OpenDocumentFile(good);
  Form->OpenDocumentFile(bad);
  ASSERT_EQ(Dialogs->Messages.size(), 2u);
  EXPECT_EQ(Dialogs->Messages[0].Text, "Error openin file. File is not opened.");
  EXPECT_EQ(Dialogs->Messages[0].Type, QMessageBox::Information);
  EXPECT_EQ(Dialogs->Messages[0].Captions, QStringList{"OK"});
  EXPECT_TRUE(Dialogs->Messages[1].Plain);
  EXPECT_EQ(Dialogs->Messages[1].Text, "The document format is not recognized as valid PDF.");
  // The document read before stays, with its title and page label; the
  // list still learns of the file.
  EXPECT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_EQ(Form->Designer().FileName, good);
  EXPECT_EQ(Title(), "QV PDF (good.pdf)");
  EXPECT_EQ(RecentIni(), "\xEF\xBB\xBF" + bad + "\n" + good + "\n");
  EXPECT_EQ(Form->LabelPageNumbers()->text(), "Page 1/3");

  // A recent file that was deleted: the dialogs say it is gone, it leaves
  // the list, and the open document stays open.
  std::string gone = Pdf("docs/gone.pdf");
  Form->OpenDocumentFile(gone);
  fs::remove(gone);
  Form->OpenDocumentFile(good);
  Dialogs->Messages.clear();
  Form->OpenDocumentFile(gone);
  ASSERT_EQ(Dialogs->Messages.size(), 2u);
  EXPECT_TRUE(Dialogs->Messages[1].Text.contains("No such file"))
      << Dialogs->Messages[1].Text.toStdString();
  EXPECT_EQ(RecentIni(), "\xEF\xBB\xBF" + good + "\n" + bad + "\n");
  EXPECT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_EQ(Title(), "QV PDF (good.pdf)");

  // In Serbian the first dialog speaks Serbian.
  Form->ComboBoxLanguage()->setCurrentIndex(2);
  Dialogs->Messages.clear();
  Form->OpenDocumentFile(bad);
  ASSERT_EQ(Dialogs->Messages.size(), 2u);
  EXPECT_EQ(Dialogs->Messages[0].Text, "Грешка учитавања датотеке. Датотека није учитана.");
  EXPECT_EQ(Dialogs->Messages[0].Captions, QStringList{"Потврди"});
}

// A page tree without a page: the failed-open dialogs say why, in each
// language, and the document shown before stays.
TEST_F(MainWindow, FileWithoutPagesFailsToOpenWithTheReason) {
  Start();
  std::string good = Pdf("docs/good.pdf"), empty = Pdf("docs/empty.pdf", 0);
  const struct {
    int Language;
    QString Failed, Reason;
  } cases[] = {
      {0, "Error openin file. File is not opened.", "The document has no pages."},
      {1, "Greška učitavanja datoteke. Datoteka nije učitana.", "Dokument nema nijednu stranu."},
      {2, "Грешка учитавања датотеке. Датотека није учитана.", "Документ нема ниједну страну."},
  };
  for (const auto& c : cases) {
    Form->ComboBoxLanguage()->setCurrentIndex(c.Language);
    Form->OpenDocumentFile(good);
    ASSERT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
    Dialogs->Messages.clear();
    Form->OpenDocumentFile(empty);
    ASSERT_EQ(Dialogs->Messages.size(), 2u) << c.Language;
    EXPECT_EQ(Dialogs->Messages[0].Text, c.Failed);
    EXPECT_EQ(Dialogs->Messages[1].Text, c.Reason);
    EXPECT_TRUE(Dialogs->Messages[1].Plain);
    EXPECT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
    EXPECT_EQ(Form->PDFViewer()->PageCount(), 3);
    EXPECT_TRUE(Action("ViewerCloseDocument")->isEnabled());
    EXPECT_EQ(Form->Designer().FileName, good);
  }
  // With nothing open, nothing is.
  Action("ActionClose")->trigger();
  Form->OpenDocumentFile(empty);
  EXPECT_FALSE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_FALSE(Action("ViewerCloseDocument")->isEnabled());
  EXPECT_EQ(Title(), "QV PDF");
}

// Start-up with the file read on a thread: no document (and the wait cursor)
// until the reading is done, then the file as an open shows it.
TEST_F(MainWindow, APreloadedFileOpensAsAnOpenDoes) {
  Start();
  std::string a = Pdf("docs/a.pdf", 3);
  auto preload = std::make_unique<TdxPDFDocumentPreload>(a, false);
  TdxPDFDocumentPreload* reading = preload.get();
  Form->OpenDocumentFile(a, std::move(preload));
  EXPECT_TRUE(Form->IsDocumentPreloading());
  EXPECT_FALSE(Form->PDFViewer()->IsDocumentLoaded());
  // The wait cursor waits for the window's first frame (the next test).
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  reading->Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->IsDocumentPreloading(); }, 20000));
  EXPECT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_EQ(Title(), "QV PDF (a.pdf)");
  EXPECT_EQ(Form->LabelPageNumbers()->text(), "Page 1/3");
  // The recent list (written to disk and synced) waits for the frame that
  // shows the page.
  EXPECT_TRUE(Form->HasWorkAfterPageFrame());
  EXPECT_EQ(RecentIni(), "");
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->HasWorkAfterPageFrame(); }, 5000));
  EXPECT_EQ(RecentIni(), "\xEF\xBB\xBF" + a + "\n");
  EXPECT_TRUE(Dialogs->Messages.empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(Form->Designer().Modified);
  // Read already (as at start-up): opened at once, no wait cursor left.
  auto done = std::make_unique<TdxPDFDocumentPreload>(a);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->IsDone(); }, 20000));
  Form->OpenDocumentFile(a, std::move(done));
  EXPECT_FALSE(Form->IsDocumentPreloading());
  EXPECT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_EQ(Form->LabelPageNumbers()->text(), "Page 1/3");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // A preload of another file than the one opened is not taken.
  std::string b = Pdf("docs/b.pdf", 2);
  Form->OpenDocumentFile(b, std::make_unique<TdxPDFDocumentPreload>(a));
  EXPECT_FALSE(Form->IsDocumentPreloading());
  EXPECT_EQ(Title(), "QV PDF (b.pdf)");
  EXPECT_EQ(Form->PDFViewer()->PageCount(), 2);
}

// At start-up the wait cursor (an animated one, its images made and sent to
// the X server) comes after the window's first frame, which does not show
// it, and goes when the file has been read; read before that frame, the file
// leaves no wait cursor at all.
TEST_F(MainWindow, TheStartsWaitCursorComesAfterTheFirstFrame) {
  std::string a = Pdf("docs/a.pdf", 3);
  Start();
  auto preload = std::make_unique<TdxPDFDocumentPreload>(a, false);
  TdxPDFDocumentPreload* reading = preload.get();
  Form->OpenDocumentFile(a, std::move(preload));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::overrideCursor() != nullptr; }, 5000));
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_TRUE(Form->IsDocumentPreloading());
  reading->Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->IsDocumentPreloading(); }, 20000));
  EXPECT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  Start();
  preload = std::make_unique<TdxPDFDocumentPreload>(a, false);
  reading = preload.get();
  Form->OpenDocumentFile(a, std::move(preload));
  reading->Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->IsDocumentPreloading(); }, 20000));
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  // The window's icon comes with the same step after the frame.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->windowIcon().isNull(); }, 5000));
  EXPECT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The start-up's recent list is written whatever happens before a frame: a
// window that never shows writes it as it goes, and so does the next open.
TEST_F(MainWindow, TheStartsRecentListIsWrittenWithoutAFrame) {
  std::string a = Pdf("docs/a.pdf", 3), b = Pdf("docs/b.pdf", 2);
  for (bool openAnother : {false, true}) {
    fs::remove(Sandbox.DataFolder() / "recent.ini");
    Start();
    auto done = std::make_unique<TdxPDFDocumentPreload>(a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->IsDone(); }, 20000));
    Form->OpenDocumentFile(a, std::move(done));
    EXPECT_TRUE(Form->HasWorkAfterPageFrame());
    if (openAnother) {
      Form->OpenDocumentFile(b);
      EXPECT_FALSE(Form->HasWorkAfterPageFrame());
      EXPECT_EQ(RecentIni(), "\xEF\xBB\xBF" + b + "\n" + a + "\n");
    } else {
      Form.reset();
      EXPECT_EQ(RecentIni(), "\xEF\xBB\xBF" + a + "\n");
    }
  }
}

// The window's icon, drawn in four sizes for the window manager, waits for
// the first frame.
TEST_F(MainWindow, TheWindowIconComesAfterTheFirstFrame) {
  Start();
  EXPECT_TRUE(Form->windowIcon().isNull());
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->windowIcon().isNull(); }, 5000));
  EXPECT_FALSE(Form->windowIcon().pixmap(32).isNull());
}

// What the thread could not read is opened as usual once it is done: the
// failed-open dialogs, the password prompt.
TEST_F(MainWindow, APreloadThatCannotReadTheFileLeavesItToTheUsualOpen) {
  Start();
  std::string bad = Sandbox.Write("docs/bad.pdf", "this is no PDF at all");
  Form->OpenDocumentFile(bad, std::make_unique<TdxPDFDocumentPreload>(bad));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->IsDocumentPreloading(); }, 20000));
  ASSERT_EQ(Dialogs->Messages.size(), 2u);
  EXPECT_EQ(Dialogs->Messages[0].Text, "Error openin file. File is not opened.");
  EXPECT_EQ(Dialogs->Messages[1].Text, "The document format is not recognized as valid PDF.");
  EXPECT_EQ(Title(), "QV PDF VIEWER");
  EXPECT_FALSE(Form->PDFViewer()->IsDocumentLoaded());

  std::string locked = Sandbox.Root().string() + "/docs/locked.pdf";
  {
    TdxPDFDocument document;
    document.LoadFromFile(Pdf("docs/plain.pdf", 2));
    TdxPDFSecurityOptions options;
    options.Enabled = true;
    options.UserPassword = "secret";
    options.OwnerPassword = "owner";
    document.SetSecurityOptions(options);
    document.SaveToFile(locked);
  }
  TdxPDFCustomViewer* viewer = static_cast<TqvViewerDocumentArea*>(Form->PDFViewer())->Viewer();
  int asked = 0;
  viewer->OnGetPassword = [&](TdxPDFCustomViewer*, std::string& password) {
    ++asked;
    password = "secret";
    return true;
  };
  Dialogs->Messages.clear();
  Form->OpenDocumentFile(locked, std::make_unique<TdxPDFDocumentPreload>(locked));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->IsDocumentPreloading(); }, 20000));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_EQ(Form->PDFViewer()->PageCount(), 2);
  EXPECT_EQ(Title(), "QV PDF (locked.pdf)");
  EXPECT_TRUE(Dialogs->Messages.empty());
}

// An open or a close while the file is still read wins: the preload is
// dropped and never shows up later; so does the window's end.
TEST_F(MainWindow, APreloadStillReadingGivesWayToTheUser) {
  Start();
  std::string a = Pdf("docs/a.pdf", 3), b = Pdf("docs/b.pdf", 2);
  Form->OpenDocumentFile(a, std::make_unique<TdxPDFDocumentPreload>(a, false));
  Form->OpenDocumentFile(b);
  EXPECT_FALSE(Form->IsDocumentPreloading());
  EXPECT_EQ(Title(), "QV PDF (b.pdf)");
  QTest::qWait(20);
  EXPECT_EQ(Title(), "QV PDF (b.pdf)");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  Form->OpenDocumentFile(a, std::make_unique<TdxPDFDocumentPreload>(a, false));
  Action("ActionClose")->trigger();
  EXPECT_FALSE(Form->IsDocumentPreloading());
  EXPECT_FALSE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_EQ(Title(), "QV PDF");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The window closed while the thread reads (or just after it has).
  Form->OpenDocumentFile(a, std::make_unique<TdxPDFDocumentPreload>(a));
  Form.reset();
  QTest::qWait(20);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Escape at the prompt fails the open and leaves the window as it was,
// with or without a document open; the next open prompts again; the right
// password opens the file.
TEST_F(MainWindow, ACancelledPasswordPromptLeavesTheFileOpenable) {
  Start();
  std::string good = Pdf("docs/good.pdf", 3);
  for (bool aes : {false, true}) {
    SCOPED_TRACE(aes ? "AES" : "RC4");
    if (aes && !TestProcess::QpdfAvailable()) continue;
    std::string locked = LockedPdf(aes ? "docs/aes.pdf" : "docs/rc4.pdf", aes);
    Action("ActionClose")->trigger();
    for (bool shown : {false, true}) {
      if (shown) Form->OpenDocumentFile(good);
      const std::string title = Title();
      const QString label = Form->LabelPageNumbers()->text();
      for (int attempt = 0; attempt < 2; ++attempt) {
        TPasswordAnswer escape(std::nullopt);
        Dialogs->Messages.clear();
        Dialogs->FileNames = {locked};
        Action("ActionOpen")->trigger();
        ASSERT_TRUE(Opened());
        EXPECT_EQ(escape.Prompts(), 1) << shown << attempt;
        ASSERT_EQ(Dialogs->Messages.size(), 2u);
        EXPECT_EQ(Dialogs->Messages[0].Text, "Error openin file. File is not opened.");
        EXPECT_EQ(Title(), title);
        EXPECT_EQ(Form->LabelPageNumbers()->text(), label);
        EXPECT_EQ(Form->PDFViewer()->IsDocumentLoaded(), shown);
        EXPECT_EQ(Form->Designer().FileName, shown ? good : "");
      }
    }
    TPasswordAnswer right(QString("secret"));
    Dialogs->Messages.clear();
    Dialogs->FileNames = {locked};
    Action("ActionOpen")->trigger();
    ASSERT_TRUE(Opened());
    EXPECT_EQ(right.Prompts(), 1);
    EXPECT_TRUE(Dialogs->Messages.empty());
    EXPECT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
    EXPECT_EQ(Form->PDFViewer()->PageCount(), 2);
    EXPECT_EQ(Title(), aes ? "QV PDF (aes.pdf)" : "QV PDF (rc4.pdf)");
    EXPECT_EQ(Form->LabelPageNumbers()->text(), "Page 1/2");
  }
}

// The list keeps the absolute path with links resolved, once per file, so
// an entry made from a relative name opens after the working folder moved.
TEST_F(MainWindow, RecentEntriesOpenFromAnyFolder) {
  std::string a = Pdf("docs/a.pdf");
  fs::create_symlink(Sandbox.Root() / "docs", Sandbox.Root() / "link");
  fs::create_directories(Sandbox.Root() / "elsewhere");
  const fs::path before = fs::current_path();
  fs::current_path(Sandbox.Root());
  Start();
  for (const char* name : {"docs/a.pdf", "./docs/../docs/a.pdf", "link/a.pdf"}) {
    Form->OpenDocumentFile(name);
    EXPECT_EQ(Form->Designer().FileName, a) << name;
  }
  Form->OpenDocumentFile(a);
  EXPECT_EQ(RecentIni(), "\xEF\xBB\xBF" + a + "\n");
  EXPECT_EQ(Title(), "QV PDF (a.pdf)");
  // Started again from another folder: the entry opens.
  Form.reset();
  fs::current_path(Sandbox.Root() / "elsewhere");
  Start();
  fs::current_path(before);
  TqvGalleryControl* gallery = Form->RecentFilesGallery();
  ASSERT_EQ(gallery->ItemCount(), 1);
  gallery->OnItemClick(gallery->Item(0)->Description());
  ASSERT_TRUE(Opened());
  EXPECT_TRUE(Dialogs->Messages.empty());
  EXPECT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_EQ(Form->Designer().FileName, a);
}

// A live switch keeps the open file in the title, in the language's words.
TEST_F(MainWindow, TheTitleFollowsALanguageSwitch) {
  Start();
  Form->OpenDocumentFile(Pdf("docs/a.pdf"));
  const char* titles[] = {"QV PDF VIEWER (a.pdf)", "QV PDF PREGLEDAČ (a.pdf)",
                          "ПДФ ПРЕГЛЕДАЧ (a.pdf)"};
  for (int language : {2, 1, 0}) {
    Form->ComboBoxLanguage()->setCurrentIndex(language);
    EXPECT_EQ(Title(), titles[language]);
  }
  Action("ActionClose")->trigger();
  Form->ComboBoxLanguage()->setCurrentIndex(2);
  EXPECT_EQ(Title(), "ПДФ ПРЕГЛЕДАЧ");
}

// The backstage view is made when first opened (the first frame does not
// show it), in the language read and with the recent list: Alt+F opens it at
// once after the start and Escape returns to the document.
TEST_F(MainWindow, TheBackstageViewIsMadeWhenFirstOpened) {
  std::string a = Pdf("docs/a.pdf");
  Sandbox.Write("config/Quillon Soft/qvpdf/data/settings.ini", "[app]\nlanguage=srb_lat\n");
  Sandbox.Write("config/Quillon Soft/qvpdf/data/recent.ini", "\xEF\xBB\xBF" + a + "\n");
  Start();
  Form->show();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  EXPECT_EQ(Form->findChild<TqvBackstageView*>(), nullptr);
  EXPECT_EQ(Form->findChild<TqvGalleryControl*>(), nullptr);

  QTest::keyClick(Form.get(), Qt::Key_F, Qt::AltModifier);
  auto* view = Form->findChild<TqvBackstageView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(Form->BackstageVisible());
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->ActiveTabSheet(), 0);
  EXPECT_EQ(view->TabSheetCaption(0), "Nedavne datoteke");
  EXPECT_EQ(Form->ComboBoxLanguage()->currentIndex(), 1);
  EXPECT_EQ(Form->ComboBoxLanguage()->count(), 3);
  ASSERT_EQ(Form->RecentFilesGallery()->ItemCount(), 1);
  EXPECT_EQ(Form->RecentFilesGallery()->Item(0)->Caption(), "a.pdf");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(Form->BackstageVisible());
}

// The navigation pane's page area opens 200 pixels wide.
// The backstage view is laid out when first shown, over the whole
// document page, and the page comes back as it was.
TEST_F(MainWindow, TheBackstageViewCoversTheDocumentPageWhenShown) {
  Start();
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  EXPECT_FALSE(Form->Backstage()->isVisible());
  QWidget* page = Form->Ribbon()->parentWidget();
  const QRect pageGeometry = page->geometry();
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);
    Form->ShowBackstage(true);
    QApplication::processEvents();
    EXPECT_TRUE(Form->BackstageVisible());
    EXPECT_TRUE(Form->Backstage()->isVisible());
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(Form->Backstage()->geometry(), pageGeometry);
    Form->ShowBackstage(false);
    QApplication::processEvents();
    EXPECT_FALSE(Form->BackstageVisible());
    EXPECT_FALSE(Form->Backstage()->isVisible());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->geometry(), pageGeometry);
  }
}

TEST_F(MainWindow, TheNavigationPaneStartsNarrow) {
  Start();
  EXPECT_EQ(Form->PDFViewer()->NavigationPaneWidth(), 200);
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  Form->OpenDocumentFile(Pdf("docs/a.pdf"));
  EXPECT_EQ(Form->PDFViewer()->NavigationPaneWidth(), 200);
}

TEST_F(MainWindow, ZoomCaptionAndTrackBar) {
  Start();
  Form->OpenDocumentFile(Pdf("docs/a.pdf"));
  Form->ZoomTrackBar()->setValue(75);
  EXPECT_EQ(Form->ZoomButton()->text(), " 75 %");
  EXPECT_EQ(Form->PDFViewer()->ZoomFactor(), 75);
  EXPECT_TRUE(Action("ActionZoom75")->isChecked());
  Action("ActionZoomIn")->trigger();
  EXPECT_EQ(Form->ZoomTrackBar()->value(), 85);
  EXPECT_EQ(Form->ZoomButton()->text(), " 85 %");
  Action("ActionZoom500")->trigger();
  EXPECT_EQ(Form->ZoomButton()->text(), "500 %");
  EXPECT_FALSE(Action("ActionZoomIn")->isEnabled());
  Action("ActionZoomFitWidth")->trigger();
  EXPECT_TRUE(Action("ActionZoomFitWidth")->isChecked());
  EXPECT_FALSE(Action("ActionZoom500")->isChecked());
  EXPECT_EQ(Form->ZoomTrackBar()->value(), Form->PDFViewer()->ZoomFactor());
  EXPECT_EQ(Form->PDFViewer()->ZoomMode(), IqvDocumentArea::TZoomMode::PageWidth);
}

TEST_F(MainWindow, SaveSaveAsAndExportRules) {
  Start();
  // Nothing loaded: nothing happens.
  EXPECT_FALSE(Form->SaveDocument());
  EXPECT_FALSE(Form->SaveDocumentAs());
  Form->ExportToFile();
  EXPECT_EQ(Dialogs->FileDialogs, 0);

  std::string a = Pdf("docs/a.pdf");
  Form->OpenDocumentFile(a);
  // Save As cancelled changes nothing.
  EXPECT_FALSE(Form->SaveDocumentAs());
  // The proposed name in the document's folder, not the working folder.
  EXPECT_EQ(Dialogs->LastSaveProposal, "Document");
  EXPECT_EQ(Dialogs->LastSaveFolder.toStdString(), (Sandbox.Root() / "docs").string());
  EXPECT_EQ(Form->Designer().FileName, a);

  std::string copy = (Sandbox.Root() / "out/copy.pdf").string();
  fs::create_directories(Sandbox.Root() / "out");
  Dialogs->FileNames = {copy};
  EXPECT_TRUE(Form->SaveDocumentAs());
  EXPECT_EQ(Form->Designer().FileName, copy);
  EXPECT_EQ(Title(), "QV PDF (copy.pdf)");
  EXPECT_EQ(RecentIni(), "\xEF\xBB\xBF" + copy + "\n" + a + "\n");
  EXPECT_EQ(ReadFile(copy).substr(0, 5), "%PDF-");

  // Save writes to the current file, over itself.
  fs::remove(copy);
  EXPECT_TRUE(Form->SaveDocument());
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_EQ(Dialogs->FileDialogs, 2);

  // Export changes neither the current file, nor the title, nor the list.
  std::string exported = (Sandbox.Root() / "out/exported.pdf").string();
  Dialogs->FileNames = {exported};
  Form->ExportToFile();
  EXPECT_TRUE(fs::exists(exported));
  EXPECT_EQ(Form->Designer().FileName, copy);
  EXPECT_EQ(Title(), "QV PDF (copy.pdf)");
  EXPECT_EQ(RecentIni(), "\xEF\xBB\xBF" + copy + "\n" + a + "\n");

  // A failed save: the two dialogs; the name stays.
  Dialogs->FileNames = {(Sandbox.Root() / "missing-folder/x.pdf").string()};
  EXPECT_FALSE(Form->SaveDocumentAs());
  ASSERT_EQ(Dialogs->Messages.size(), 2u);
  EXPECT_EQ(Dialogs->Messages[0].Text, "Error saving file. File is not saved.");
  EXPECT_EQ(Form->Designer().FileName, copy);

  // Export starts in the document's folder too.
  EXPECT_EQ(Dialogs->LastSaveFolder.toStdString(), (Sandbox.Root() / "out").string());
  // After a failed open of nothing, Export does nothing (there is no document).
  Action("ActionClose")->trigger();
  Form->OpenDocumentFile(Sandbox.Write("docs/bad.pdf", "no"));
  int dialogs = Dialogs->FileDialogs;
  Form->ExportToFile();
  EXPECT_EQ(Dialogs->FileDialogs, dialogs);
}

TEST_F(MainWindow, SignedDocumentIsNotSavedAndItsFileUntouched) {
  Start();
  std::string signedFile = Pdf("docs/signed.pdf", 1, "/AcroForm << /Fields [] /SigFlags 3 >>");
  std::string before = ReadFile(signedFile);
  auto time = fs::last_write_time(signedFile);
  Form->OpenDocumentFile(signedFile);
  ASSERT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_FALSE(Form->SaveDocument());
  ASSERT_EQ(Dialogs->Messages.size(), 2u);
  EXPECT_EQ(Dialogs->Messages[0].Text, "Error saving file. File is not saved.");
  EXPECT_TRUE(Dialogs->Messages[1].Plain);
  EXPECT_FALSE(Dialogs->Messages[1].Text.isEmpty());
  EXPECT_EQ(ReadFile(signedFile), before);
  EXPECT_EQ(fs::last_write_time(signedFile), time);
  // No temporary file is left beside it.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(signedFile).parent_path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(MainWindow, ChangesThroughTheViewerAreNotLostWithoutAQuestion) {
  Start();
  std::string a = Pdf("docs/a.pdf"), b = Pdf("docs/b.pdf");
  Form->OpenDocumentFile(a);
  Form->PDFViewer()->Document()->AddChanges({dcModified});
  EXPECT_TRUE(Form->Designer().Modified);

  // Cancel keeps the document; closing the window is refused too.
  Dialogs->Answers = {QMessageBox::Cancel};
  Action("ActionClose")->trigger();
  ASSERT_EQ(Dialogs->Messages.size(), 1u);
  EXPECT_EQ(Dialogs->Messages[0].Text, "Do you want to save changes to file?");
  EXPECT_EQ(Dialogs->Messages[0].Type, QMessageBox::Warning);
  EXPECT_EQ(Dialogs->Messages[0].Captions, (QStringList{"Yes", "No", "Cancel"}));
  EXPECT_TRUE(Form->PDFViewer()->IsDocumentLoaded());
  Dialogs->Answers = {QMessageBox::Cancel};
  EXPECT_FALSE(Form->close());

  // Opening another file asks; Yes saves first.
  auto time = fs::last_write_time(a);
  Dialogs->Answers = {QMessageBox::Yes};
  Dialogs->FileNames = {b};
  Action("ActionOpen")->trigger();
  ASSERT_TRUE(Opened());
  EXPECT_EQ(Form->Designer().FileName, b);
  EXPECT_FALSE(Form->Designer().Modified);
  EXPECT_NE(fs::last_write_time(a), time);

  // No drops the change.
  Form->PDFViewer()->Document()->AddChanges({dcModified});
  Dialogs->Answers = {QMessageBox::No};
  Action("ActionClose")->trigger();
  EXPECT_FALSE(Form->PDFViewer()->IsDocumentLoaded());
  EXPECT_TRUE(Form->close());
}

// The print command opens the print dialog on the current page, set up as
// the window's printer link says; without printers it speaks the window's
// language; Cancel closes it.
TEST_F(MainWindow, PrintOpensTheDialogInTheWindowsLanguage) {
  cupsSetServer("/nonexistent/qvpdf-no-cups.sock");
  Start();
  EXPECT_FALSE(Action("ActionPrint")->isEnabled());
  Dialogs->FileNames = {Pdf("docs/p.pdf", 3)};
  Action("ActionOpen")->trigger();
  ASSERT_TRUE(Opened());
  Action("ActionNextPage")->trigger();
  ASSERT_TRUE(Action("ActionPrint")->isEnabled());
  Form->ComboBoxLanguage()->setCurrentIndex(1);
  QString status, paper;
  int sheets = -1, margins = -1;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* print = dynamic_cast<TdxPDFPrintDialog*>(dialog);
    if (print) {
      status = print->lblPrinterStatus->text();
      paper = print->cbPaper->currentText();
      margins = print->seMargins->value();
      print->rbtnCurrentPage->click();
      sheets = print->Preview()->PageCount();
    }
    dialog->reject();
  });
  Action("ActionPrint")->trigger();
  cupsSetServer(nullptr);
  EXPECT_TRUE(status.startsWith("Nije podešen nijedan štampač")) << status.toStdString();
  EXPECT_EQ(sheets, 1);
  // The window's printer link: A4 (no printer names another) and 4.216 mm
  // margins.
  EXPECT_TRUE(paper.startsWith("A4")) << paper.toStdString();
  EXPECT_EQ(margins, 4);
}

// What the print dialog was left with comes back in the next one, for the
// window's life: print as image, scale, centring, the range and the file.
TEST_F(MainWindow, PrintSettingsLastForTheWindowsLife) {
  cupsSetServer("/nonexistent/qvpdf-no-cups.sock");
  Start();
  Form->OpenDocumentFile(Pdf("docs/p.pdf", 3));
  const std::string out = (Sandbox.Root() / "printed.pdf").string();
  struct TSeen {
    bool Image = false, AdjustTo = false, CenterH = true, Ranges = false;
    int Scale = 0;
    QString RangeText, FileName;
  } first, second;
  auto look = [](TdxPDFPrintDialog* dialog, TSeen& seen) {
    seen = {dialog->cbPrintAsImage->isChecked(), dialog->rbtnAdjustTo->isChecked(),
            dialog->cbCenterHorz->isChecked(),   dialog->rbtnPageRanges->isChecked(),
            dialog->seScaleFactor->value(),      dialog->edPageRanges->text(),
            dialog->edFileName->text()};
  };
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<TdxPDFPrintDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    look(dialog, first);
    dialog->cbPrintAsImage->click();
    dialog->rbtnAdjustTo->click();
    dialog->seScaleFactor->setValue(50);
    dialog->cbCenterHorz->click();
    dialog->edPageRanges->setText("2-3");
    dialog->rbtnPageRanges->click();
    dialog->edFileName->setText(QString::fromStdString(out));
    dialog->btnPrint->click();
  });
  Action("ActionPrint")->trigger();
  EXPECT_TRUE(fs::exists(out));
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<TdxPDFPrintDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    look(dialog, second);
    dialog->reject();
  });
  Action("ActionPrint")->trigger();
  cupsSetServer(nullptr);
  EXPECT_FALSE(first.Image);
  EXPECT_FALSE(first.AdjustTo);
  EXPECT_TRUE(first.CenterH);
  EXPECT_FALSE(first.Ranges);
  EXPECT_TRUE(second.Image);
  EXPECT_TRUE(second.AdjustTo);
  EXPECT_EQ(second.Scale, 50);
  EXPECT_FALSE(second.CenterH);
  EXPECT_TRUE(second.Ranges);
  EXPECT_EQ(second.RangeText, "2-3");
  EXPECT_EQ(second.FileName.toStdString(), out);
}

}  // namespace

// What is being typed into a field when the user saves, exports or prints is
// what the file gets: the edit is committed first, as leaving the field
// would. Ctrl+S saves and Ctrl+Shift+S saves as, as in other programs.
TEST_F(MainWindow, SaveTakesTheValueBeingTyped) {
  Start();
  Form->showNormal();
  Form->resize(1000, 700);
  const std::string file = Sandbox.Write("docs/form.pdf", MakeTextFieldPdf());
  Form->OpenDocumentFile(file);
  TdxPDFViewer* viewer = dynamic_cast<TqvViewerDocumentArea*>(Form->PDFViewer())->Viewer();
  ASSERT_TRUE(viewer->IsDocumentLoaded());
  QApplication::processEvents();

  EXPECT_EQ(Action("ActionSave")->shortcut(), QKeySequence(QKeySequence::Save));
  // Whatever the desktop: without one, Qt knows no key for Save As.
  EXPECT_EQ(Action("ActionSaveAs")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));

  const QPoint field = viewer->ToViewerRect(0, TdxRectF(20, 240, 200, 270)).center().toPoint();
  QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, field);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "Typed");
  // Saved with the editor still open, as a click on Save leaves it.
  ASSERT_TRUE(Form->SaveDocument());
  TestProcess::TResult qpdf =
      TestProcess::Run("qpdf --json --json-key=acroform " + TestProcess::Quote(file));
  ASSERT_EQ(qpdf.Status, 0) << qpdf.Err;
  EXPECT_NE(qpdf.Out.find("\"value\": \"u:Typed\""), std::string::npos) << qpdf.Out;
  Action("ActionClose")->trigger();
}

// A value being typed into a field is an edit as any other: closing the
// document or the window, or opening another file, asks about it first,
// and Cancel keeps the document with the value.
TEST_F(MainWindow, AValueBeingTypedIsAskedAboutBeforeTheDocumentGoes) {
  Start();
  Form->showNormal();
  Form->resize(1000, 700);
  const std::string file = Sandbox.Write("docs/form.pdf", MakeTextFieldPdf());
  const struct {
    const char* Command;
    std::function<void()> Run;
  } cases[] = {
      {"Close", [&] { Action("ActionClose")->trigger(); }},
      {"the window's end", [&] { EXPECT_FALSE(Form->close()); }},
      {"Open", [&] { Action("ActionOpen")->trigger(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
    Form->OpenDocumentFile(file);
    TdxPDFViewer* viewer = dynamic_cast<TqvViewerDocumentArea*>(Form->PDFViewer())->Viewer();
    ASSERT_TRUE(viewer->IsDocumentLoaded());
    QApplication::processEvents();
    const QPoint field = viewer->ToViewerRect(0, TdxRectF(20, 240, 200, 270)).center().toPoint();
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, field);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Typed");
    Dialogs->Messages.clear();
    Dialogs->Answers = {QMessageBox::Cancel};
    Dialogs->FileDialogs = 0;
    c.Run();
    ASSERT_EQ(Dialogs->Messages.size(), 1u);
    EXPECT_EQ(Dialogs->Messages[0].Text, "Do you want to save changes to file?");
    EXPECT_EQ(Dialogs->FileDialogs, 0);
    EXPECT_TRUE(viewer->IsDocumentLoaded());
    EXPECT_TRUE(Form->Designer().Modified);
    // No drops it.
    Dialogs->Answers = {QMessageBox::No};
    Action("ActionClose")->trigger();
    EXPECT_FALSE(viewer->IsDocumentLoaded());
  }
}
