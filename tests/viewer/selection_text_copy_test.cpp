#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <string>

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "tests/gui_main/event_loop_gap.h"
#include "tests/support/corpus.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/selection_controller.h"
#include "viewer/selection_text_copy.h"
#include "viewer/viewer_controller.h"

namespace {

// Pages of 600 x 800 in Helvetica 8, each with 80 lines of words naming
// their page and line: some thousands of words a page to recognise.
std::string WriteLongText(const QTemporaryDir& folder, int pageCount, const std::string& name) {
  TPdfFileBuilder builder;
  std::string kids;
  for (int i = 0; i < pageCount; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) +
                           " /MediaBox [0 0 600 800] >>");
  builder.AddObject(
      3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (int i = 0; i < pageCount; ++i) {
    std::string content = "BT /F1 8 Tf 20 780 Td 9 TL ";
    for (int line = 0; line < 80; ++line) {
      std::string text;
      for (int word = 0; word < 12; ++word)
        text += "p" + std::to_string(i + 1) + "l" + std::to_string(line) + "w" +
                std::to_string(word) + " ";
      content += "(" + text + ") ' ";
    }
    content += "ET\n";
    builder.AddObject(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /Contents " +
                                      std::to_string(11 + 2 * i) +
                                      " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    builder.AddStream(11 + 2 * i, "", content);
  }
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

QString Clipboard() {
  return QGuiApplication::clipboard()->text();
}

class SelectionTextCopy : public testing::Test {
 protected:
  void SetUp() override {
    ShowViewer(FViewer, 600, 500);
    FViewer.LoadFromFile(FFile);
    QCoreApplication::processEvents();
    QGuiApplication::clipboard()->setText("before");
  }
  TdxPDFViewerSelectionController& Controller() {
    return *FViewer.Controller()->SelectionController();
  }
  // The text the synchronous path gives for the ranges: a selection of its
  // own, over the document's page list and its content cache.
  QString SynchronousText(const TdxPDFPageTextRanges& ranges) {
    TdxPDFTextSelection selection(QColor(), ranges, FViewer.Document()->Catalog()->Pages(),
                                  QColor());
    QString text = QString::fromStdU16String(selection.Text());
    return text.replace("\r\n", "\n");
  }
  const TdxPDFPageTextRanges& Ranges() {
    return static_cast<const TdxPDFTextSelection*>(Controller().Selection())->Ranges();
  }
  bool WaitForCopy() {
    return QTest::qWaitFor([&] { return !Controller().IsCopying(); }, 60000);
  }

  QTemporaryDir FFolder;
  std::string FFile = WriteLongText(FFolder, 40, "long.pdf");
  TdxPDFViewer FViewer;
};

// The window answers while a long selection's text is gathered; the
// clipboard is set when it is ready, to what the synchronous path gives,
// and a busy cursor shows meanwhile.
TEST_F(SelectionTextCopy, ALongCopyLeavesTheEventLoopLiveAndCopiesTheSameText) {
  FViewer.SelectAll();
  ASSERT_GT(static_cast<int>(Ranges().size()), TdxPDFSelectionTextCopy::ImmediatePages);
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(1);
  bool copying = false;
  const double gap = LongestTimerGap(
      [&] {
        Controller().CopyToClipboard();
        copying = Controller().IsCopying();
        EXPECT_EQ(Clipboard(), "before");
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        ticks = 0;
      },
      [&] { return !Controller().IsCopying(); });
  EXPECT_TRUE(copying);
  EXPECT_GT(ticks, 0);
  // A page's text at most, not the document's.
  EXPECT_LT(gap, 250);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const QString expected = SynchronousText(Ranges());
  EXPECT_TRUE(expected.contains("p40l79w11"));
  EXPECT_EQ(Clipboard(), expected);
  // Kept: the next copy and the primary selection need not gather it again.
  QGuiApplication::clipboard()->setText("again");
  Controller().CopyToClipboard();
  EXPECT_FALSE(Controller().IsCopying());
  EXPECT_EQ(Clipboard(), expected);
  EXPECT_EQ(Controller().CreatePrimarySelectionData()->text(), expected);
  // Until the selection changes.
  Controller().SelectText(TdxPDFPageTextRange::Create(0, 1, 0, 1, 3));
  Controller().CopyToClipboard();
  EXPECT_FALSE(Controller().IsCopying());
  EXPECT_EQ(Clipboard(), QString::fromStdU16String(Controller().AsText()));
  EXPECT_TRUE(Clipboard().startsWith("p1l")) << Clipboard().toStdString();
}

// A long selection's text is offered as the primary selection only once the
// worker has made it: a middle click elsewhere, or a clipboard manager that
// asks at once, is answered without recognising the book on the GUI thread.
// No busy cursor shows for it, the clipboard keeps what it had, and a copy
// afterwards takes the same text at once.
TEST_F(SelectionTextCopy, ALongSelectionIsOfferedAsThePrimarySelectionOnceItsTextIsGathered) {
  FViewer.SelectAll();
  ASSERT_GT(static_cast<int>(Ranges().size()), TdxPDFSelectionTextCopy::ImmediatePages);
  EXPECT_EQ(Controller().CreatePrimarySelectionData(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(Controller().IsCopying());
  std::unique_ptr<QMimeData> offered;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (offered = Controller().CreatePrimarySelectionData()) != nullptr; }, 60000));
  EXPECT_EQ(Clipboard(), "before");
  const QString text = offered->text();
  auto* selection = static_cast<const TdxPDFTextSelection*>(Controller().Selection());
  // Not made again on this thread.
  EXPECT_FALSE(selection->HasText());
  const QString expected = SynchronousText(Ranges());
  EXPECT_TRUE(expected.contains("p40l79w11"));
  EXPECT_EQ(text, expected);
  EXPECT_EQ(offered->data("text/plain"), expected.toUtf8());
  Controller().CopyToClipboard();
  EXPECT_FALSE(Controller().IsCopying());
  EXPECT_EQ(Clipboard(), expected);
  // A short selection is offered at once.
  Controller().SelectText(TdxPDFPageTextRange::Create(0, 1, 0, 1, 3));
  QTest::qWait(50);
  ASSERT_NE(Controller().CreatePrimarySelectionData(), nullptr);
  EXPECT_TRUE(Controller().CreatePrimarySelectionData()->text().startsWith("p1l"));
}

// A selection from the middle of one page to the middle of a far one, with
// the pages on screen recognised already (cached) and the rest not.
TEST_F(SelectionTextCopy, APartialSelectionOverCachedAndNewPagesCopiesTheSameText) {
  FViewer.SetTopPos(FViewer.Page(2)->FBounds.top() + FViewer.TopPos());
  FViewer.repaint();
  TdxPDFPageList* pages = FViewer.Document()->Catalog()->Pages();
  TdxPDFPageTextRanges ranges;
  ranges.push_back(TdxPDFPageTextRange::Create(2, 300, 3, 0, -1));
  for (int page = 3; page < 30; ++page) ranges.push_back(TdxPDFPageTextRange::Create(page));
  ranges.push_back(TdxPDFPageTextRange::Create(30, 0, 0, 500, 2));
  Controller().SetSelection(
      std::make_unique<TdxPDFTextSelection>(QColor(), ranges, pages, QColor()));
  for (int page : {2, 3}) TdxPDFRecognizedContent::ForPage(pages->GetPage(page));
  ASSERT_TRUE(pages->GetPage(3)->HasRecognizedContent());
  Controller().CopyToClipboard();
  EXPECT_TRUE(Controller().IsCopying());
  ASSERT_TRUE(WaitForCopy());
  // What the worker recognised and parsed for itself is not kept; the
  // pages on screen keep theirs.
  EXPECT_FALSE(pages->GetPage(20)->HasRecognizedContent());
  auto parsed = [&](int page) {
    RefPtr<TdxPDFPageData> data = pages->GetPage(page)->LoadedPageData();
    return data && data->Commands();
  };
  EXPECT_FALSE(parsed(20));
  EXPECT_FALSE(parsed(29));
  EXPECT_TRUE(parsed(3));
  const QString expected = SynchronousText(ranges);
  EXPECT_FALSE(expected.startsWith("p3l0w0"));
  EXPECT_TRUE(expected.contains("p30l79w11"));
  EXPECT_TRUE(expected.contains("p31l0w0"));
  EXPECT_FALSE(expected.contains("p31l79w11"));
  EXPECT_EQ(Clipboard(), expected);
}

// What happens while the text is gathered drops it: a new selection, a
// close, another open. The clipboard keeps what it had, the cursor is back.
TEST_F(SelectionTextCopy, ANewSelectionACloseOrAnotherOpenDropsTheCopy) {
  const std::string other = WriteLongText(FFolder, 2, "other.pdf");
  struct TCase {
    const char* Name;
    std::function<void()> Act;
  } cases[] = {
      {"a new selection",
       [&] { Controller().SelectText(TdxPDFPageTextRange::Create(0, 1, 0, 1, 3)); }},
      {"close", [&] { FViewer.Clear(); }},
      {"another open", [&] { FViewer.LoadFromFile(other); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!FViewer.IsDocumentLoaded() || FViewer.PageCount() != 40) FViewer.LoadFromFile(FFile);
    QGuiApplication::clipboard()->setText("before");
    FViewer.SelectAll();
    Controller().CopyToClipboard();
    ASSERT_TRUE(Controller().IsCopying());
    c.Act();
    EXPECT_FALSE(Controller().IsCopying());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The worker stopped (Clear waits for it); a completion it posted late
    // is delivered now, and dropped.
    Controller().Clear();
    QTest::qWait(20);
    EXPECT_EQ(Clipboard(), "before");
  }
}

// Corpus documents of more pages than are copied at once: the worker's text
// is the synchronous path's, annotations' text included.
TEST(SelectionTextCopyCorpus, TheGatheredTextIsTheSynchronousText) {
  QV_REQUIRE_CORPUS();
  for (const char* name : {"pdfjs/tracemonkey_with_editable_annotations.pdf", "pdfjs/comments.pdf",
                           "qpdf/qpdf__form-xobjects-out.pdf", "pdfjs/calrgb.pdf"}) {
    SCOPED_TRACE(name);
    TdxPDFViewer viewer;
    ShowViewer(viewer, 600, 500);
    viewer.LoadFromFile(TestCorpus::Root() + "/" + name);
    QCoreApplication::processEvents();
    auto& controller = *viewer.Controller()->SelectionController();
    viewer.SelectAll();
    ASSERT_TRUE(controller.Selection());
    QGuiApplication::clipboard()->setText("before");
    controller.CopyToClipboard();
    EXPECT_TRUE(controller.IsCopying());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.IsCopying(); }, 60000));
    auto* selection = static_cast<const TdxPDFTextSelection*>(controller.Selection());
    TdxPDFTextSelection reference(QColor(), selection->Ranges(),
                                  viewer.Document()->Catalog()->Pages(), QColor());
    QString expected = QString::fromStdU16String(reference.Text()).replace("\r\n", "\n");
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected.toStdString());
  }
}

}  // namespace
