// Corpus files through the application as a user takes them: opened by the
// main window's open path, paged to the end, searched, selected and copied,
// printed to a file, saved under a new name and opened again. A sample runs
// in `make test`; QV_CORPUS_FULL=1 takes every file, and QV_APP_SHARD=i/n
// one share of them (for the benchmark run), QV_APP_FILE one file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QTest>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "pdf/document/document.h"
#include "pdf/interactive/form.h"
#include "shell/form_pdf.h"
#include "shell/viewer_document_area.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/corpus.h"
#include "tests/support/process.h"
#include "viewer/pdf_viewer.h"
#include "viewer/printing/pdf_viewer_report_link.h"
#include "viewer/printing/print_job.h"
#include "viewer/printing/printer_page.h"
#include "viewer/render/async_renderer.h"
#include "viewer/selection_controller.h"
#include "viewer/viewer_controller.h"
#include "viewer/viewer_text_search.h"

namespace {

namespace fs = std::filesystem;

// The files of this run: a spread sample, every file, or one shard of them.
std::vector<std::string> ScenarioFiles() {
  std::vector<std::string> all = TestCorpus::PdfFiles();
  if (qEnvironmentVariableIsSet("QV_APP_FILE"))
    return {qEnvironmentVariable("QV_APP_FILE").toStdString()};
  std::vector<std::string> files;
  QByteArray shard = qgetenv("QV_APP_SHARD");
  int index = 0, count = 1;
  if (!shard.isEmpty() && std::sscanf(shard.constData(), "%d/%d", &index, &count) != 2) count = 1;
  bool full = qEnvironmentVariableIsSet("QV_CORPUS_FULL");
  // About a dozen files in the quick run, spread over both suites.
  size_t step = full ? 1 : std::max<size_t>(1, all.size() / 12);
  for (size_t i = 0; i < all.size(); i += step)
    if (static_cast<int>(i / step) % count == index) files.push_back(all[i]);
  return files;
}

// The first word of four or more letters in the text, or empty.
std::u16string FirstWord(const std::u16string& text) {
  std::u16string word;
  for (char16_t c : text) {
    if (c < 128 && std::isalpha(static_cast<unsigned char>(c))) {
      word += c;
      continue;
    }
    if (word.size() >= 4) return word;
    word.clear();
  }
  return word.size() >= 4 ? word : std::u16string();
}

struct TOpened {
  int Pages = 0;
  std::u16string FirstPageText;
};

// Every field's value as text, by full name.
std::map<std::string, std::string> FieldValues(TdxPDFDocument& document) {
  std::map<std::string, std::string> values;
  for (const auto& field : TdxPDFForm::Of(document).Fields())
    values[field->FullName()] = field->ValueText();
  return values;
}

// Through the form, as a user fills it: the first text field that takes a
// text gets one, the first check box that takes a change is toggled.
// Fields refusing the change (read-only, a detached field) are passed over;
// how many were changed.
int FillFirstFields(TdxPDFDocument& document) {
  bool text = false, box = false;
  for (const auto& field : TdxPDFForm::Of(document).Fields()) {
    if (field->ReadOnly()) continue;
    try {
      if (auto* textField = dynamic_cast<TdxPDFTextField*>(field.get()); textField && !text) {
        textField->SetText("QV 46");
        text = textField->Text() == "QV 46";
      } else if (auto* check = dynamic_cast<TdxPDFCheckBoxField*>(field.get()); check && !box) {
        bool before = check->Checked();
        check->SetChecked(!before);
        box = check->Checked() != before;
      }
    } catch (const std::exception&) {
    }
  }
  return int(text) + int(box);
}

class AppCorpus : public testing::Test {
 protected:
  void SetUp() override {
    QV_REQUIRE_CORPUS();
    EnsureApplication();
    auto dialogs = std::make_unique<TRecordingDialogs>();
    FDialogs = dialogs.get();
    FForm = std::make_unique<TFormPDF>(std::move(dialogs));
    FForm->InitForm();
    FForm->resize(1000, 800);
    FForm->show();
    FArea = static_cast<TqvViewerDocumentArea*>(FForm->PDFViewer());
    // Files with a user password are not opened here: the question is cancelled.
    FArea->Viewer()->OnGetPassword = [](TdxPDFCustomViewer*, std::string&) { return false; };
    FArea->Viewer()->TextSearch()->OnShowMessage = [](const QString&) {};
  }

  TdxPDFViewer& Viewer() { return *FArea->Viewer(); }

  TOpened Opened() {
    TOpened opened;
    opened.Pages = FArea->PageCount();
    TdxPDFViewerSelectionController& selection = *Viewer().Controller()->SelectionController();
    selection.SelectText(TdxPDFPageTextRange::Create(0));
    opened.FirstPageText = selection.AsText();
    selection.Clear();
    return opened;
  }

  // The first page on screen at 100 % equals qvpdf-tool's rendering at the
  // screen's 96 dpi (the same engine; this checks the way to the screen).
  void ExpectFirstPageAsTheToolDrawsIt(const std::string& file) {
    FArea->SetZoomFactor(100);
    FArea->GoToFirstPage();
    TdxPDFViewer& viewer = Viewer();
    auto current = [&] {
      for (int i = 0; i < viewer.PageCount(); ++i)
        if (viewer.IsPageVisible(i) &&
            !viewer.Renderer()->Storage().IsCached(i, viewer.GetRenderFactor(i)))
          return false;
      return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(current, 60000));
    std::string prefix = (FSandbox.Root() / "tool-").string();
    TestProcess::TResult result =
        TestProcess::Run(TestProcess::Quote(QV_TOOL_PATH) + " render " + TestProcess::Quote(file) +
                         " --page 1 --dpi 96 --out " + TestProcess::Quote(prefix));
    ASSERT_EQ(result.Status, 0) << result.Err;
    QImage tool(QString::fromStdString(prefix + "1.png"));
    fs::remove(prefix + "1.png");
    ASSERT_FALSE(tool.isNull());
    QRect page = viewer.Page(0)->FBounds;
    ASSERT_LE(std::abs(tool.width() - page.width()), 1)
        << FArea->ZoomFactor() << " " << page.width() << "x" << page.height() << " "
        << viewer.GetRenderFactor(0);
    ASSERT_LE(std::abs(tool.height() - page.height()), 1);
    QImage shown = viewer.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    tool = tool.convertToFormat(QImage::Format_RGB32);
    int64_t total = 0, count = 0;
    for (int y = 0; y < std::min(tool.height(), page.height()); y += 2)
      for (int x = 0; x < std::min(tool.width(), page.width()); x += 2) {
        QPoint at = page.topLeft() + QPoint(x, y);
        if (!shown.rect().contains(at)) continue;
        QRgb a = shown.pixel(at), b = tool.pixel(x, y);
        total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                 std::abs(qBlue(a) - qBlue(b));
        ++count;
      }
    ASSERT_GT(count, 0);
    EXPECT_LT(double(total) / count, 3.0);
  }

  TShellSandbox FSandbox;
  TRecordingDialogs* FDialogs = nullptr;
  std::unique_ptr<TFormPDF> FForm;
  TqvViewerDocumentArea* FArea = nullptr;
};

TEST_F(AppCorpus, EveryFileOpensOrFailsCleanlyAndComesBackAfterSaveAs) {
  int opened = 0, refused = 0, empty = 0, saved = 0, found = 0, printed = 0, withFields = 0,
      filled = 0;
  for (const std::string& file : ScenarioFiles()) {
    SCOPED_TRACE(file);
    size_t messages = FDialogs->Messages.size();
    FForm->OpenDocumentFile(file);
    if (!FArea->IsDocumentLoaded()) {
      // The failed-open dialogs, and the window is left empty; a file whose
      // page tree holds no page (the peers find none either) says so.
      EXPECT_EQ(FArea->PageCount(), 0);
      ASSERT_EQ(FDialogs->Messages.size() - messages, 2u);
      if (FDialogs->Messages.back().Text == "The document has no pages.")
        ++empty;
      else
        ++refused;
      continue;
    }
    ++opened;
    ExpectFirstPageAsTheToolDrawsIt(file);
    // Fields filled in through the form (their text is part of the page's)
    // come back after the save with every other value.
    int changed = FillFirstFields(*FArea->Document());
    std::map<std::string, std::string> values = FieldValues(*FArea->Document());
    withFields += !values.empty();
    TOpened before = Opened();
    ASSERT_GT(before.Pages, 0);
    FArea->GoToLastPage();
    EXPECT_EQ(FArea->CurrentPageIndex(), before.Pages - 1);
    FArea->GoToFirstPage();

    // A word of the first page is found by the viewer's search.
    std::u16string word = FirstWord(before.FirstPageText);
    if (!word.empty()) {
      TdxPDFDocumentTextSearchResult result;
      Viewer().TextSearch()->Find(word, result);
      EXPECT_EQ(result.Status, tssFound) << QString::fromStdU16String(word).toStdString();
      found += result.Status == tssFound;
    }

    // Select all and copy: the clipboard holds text when the document allows it.
    QApplication::clipboard()->clear();
    Viewer().SelectAll();
    if (Viewer().CanCopy()) {
      TdxPDFViewerSelectionController* selection = Viewer().Controller()->SelectionController();
      selection->CopyToClipboard();
      // A long document's text comes from a worker.
      EXPECT_TRUE(QTest::qWaitFor([&] { return !selection->IsCopying(); }, 60000));
      if (!before.FirstPageText.empty()) {
        EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());
      }
    }
    Viewer().Controller()->SelectionController()->Clear();

    // The first pages printed to a file make a PDF of that many pages.
    if (Viewer().CanPrint()) {
      std::string printedFile = (FSandbox.Root() / "printed.pdf").string();
      TdxPrintJobOptions options;
      for (int page = 1; page <= std::min(before.Pages, 2); ++page) options.Pages.push_back(page);
      TdxPrintTarget target;
      target.FileName = printedFile;
      TdxPDFViewerPrinterPage printerPage;
      PrintDocument(FArea->Document(), Viewer().RotationAngle(), printerPage, options, target);
      TestProcess::TResult check =
          TestProcess::Run("qpdf --show-npages " + TestProcess::Quote(printedFile));
      if (check.Status >= 0) {
        EXPECT_EQ(std::atoi(check.Out.c_str()), std::min(before.Pages, 2));
      }
      ++printed;
      fs::remove(printedFile);
    }

    // Save as and open again: the same pages, first-page text and field values.
    std::string copy = (FSandbox.Root() / "saved as.pdf").string();
    fs::remove(copy);
    messages = FDialogs->Messages.size();
    if (FForm->SaveDocumentToFile(copy)) {
      ++saved;
      FForm->OpenDocumentFile(copy);
      ASSERT_TRUE(FArea->IsDocumentLoaded());
      TOpened after = Opened();
      EXPECT_EQ(after.Pages, before.Pages);
      EXPECT_EQ(QString::fromStdU16String(after.FirstPageText).toStdString(),
                QString::fromStdU16String(before.FirstPageText).toStdString());
      EXPECT_EQ(FieldValues(*FArea->Document()), values);
      filled += changed > 0;
    } else {
      // A refused save (a signed document, AES encryption) says why and
      // leaves no file behind.
      EXPECT_GT(FDialogs->Messages.size(), messages);
      EXPECT_FALSE(fs::exists(copy));
      // Fields filled in that cannot be saved are not dropped without the
      // question: the user discards them.
      if (FForm->Designer().Modified) {
        FDialogs->Answers.push_back(QMessageBox::No);
        messages = FDialogs->Messages.size();
        FForm->CloseDocument();
        EXPECT_EQ(FDialogs->Messages.size(), messages + 1);
      }
    }
    FForm->CloseDocument();
    EXPECT_FALSE(FArea->IsDocumentLoaded());
  }
  std::printf(
      "app scenario: %d opened (%d found a word, %d printed, %d saved and reopened; %d with "
      "fields, %d filled in and read back), %d refused, %d without pages\n",
      opened, found, printed, saved, withFields, filled, refused, empty);
  EXPECT_GT(opened, 0);
}

}  // namespace
