/*
 * Tests what the viewer shows about links and attachments, and how attachments are sorted. Mouse
 * moves are sent straight to the viewport, the hint is awaited for its interval, and its text is
 * compared with what the hit test gives at the same point. A document built in the test, with
 * markup in its link URIs, then shows whether the tooltip and the question box display that text
 * literally. The sorting test needs no viewer and loads its document from bytes.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolTip>
#include <fstream>

#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/file_attachment.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "tests/viewer/selection_test_support.h"
#include "viewer/document_hit_test.h"
#include "viewer/file_attachment_comparer.h"
#include "viewer/hintable_object_hint_helper.h"
#include "viewer/plain_text_display.h"
#include "viewer/viewer_controller.h"

namespace {

// Delivers the event directly and leaves the real pointer alone, so the result does not depend on
// where the mouse happens to be. sendEvent returns after the viewport has handled the move.
void Move(TdxPDFCustomViewer& viewer, QPoint point) {
  QMouseEvent event(QEvent::MouseMove, point, viewer.viewport()->mapToGlobal(point), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewer.viewport(), &event);
}

TEST(ViewerHints, ALinkHintsASecondAfterThePointerRestsOnIt) {
  QTemporaryDir folder;
  TdxPDFViewer viewer;
  ShowViewer(viewer, 700, 900);
  viewer.LoadFromFile(WriteTextFixture(folder));
  // The points below are worked out once from the view as it stands, so zooming has to be over
  // before they are taken.
  viewer.StopZooming();
  TdxPDFViewerHintableObjectHintHelper& hints = viewer.Controller()->HintHelper();
  QPoint link = PagePoint(viewer, 0, 70, 210), attachment = PagePoint(viewer, 0, 310, 310);
  struct TCase {
    const char* Name;
    QPoint Point;
    bool ShowHints;
    // A right click, pressed and released before the interval is over, has to call off the pending
    // hint.
    bool PressFirst;
    bool Shown;
  };
  const TCase cases[] = {
      {"link", link, true, false, true},
      {"attachment", attachment, true, false, true},
      {"hints off", link, false, false, false},
      {"pressed before the second", link, true, true, false},
      {"plain text", PagePoint(viewer, 0, 57, 353), true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    viewer.OptionsBehavior()->SetShowHints(c.ShowHints);
    // Leaves the object of the previous row first. Two rows in succession use the same link point,
    // and without this move the second would not enter the link anew.
    Move(viewer, QPoint(1, 1));
    Move(viewer, c.Point);
    if (c.PressFirst) {
      QTest::mousePress(viewer.viewport(), Qt::RightButton, {}, c.Point);
      QTest::mouseRelease(viewer.viewport(), Qt::RightButton, {}, c.Point);
    }
    // Covers two things: the hint of the previous row is gone, and the new one does not appear
    // before its interval.
    EXPECT_TRUE(hints.ShownHint().isEmpty());
    // Shown once the interval has passed, later on a busy machine.
    if (c.Shown)
      EXPECT_TRUE(QTest::qWaitFor([&] { return !hints.ShownHint().isEmpty(); }, 10000));
    else
      QTest::qWait(TdxPDFViewerHintableObjectHintHelper::ShowingInterval + 200);
    EXPECT_EQ(!hints.ShownHint().isEmpty(), c.Shown);
    if (c.Shown) {
      // GetHintText speaks for the point tested last, so the hit test is run at this point first.
      viewer.Controller()->HitTest().Recalculate(c.Point);
      EXPECT_EQ(hints.ShownHint().toStdString(), viewer.Controller()->HitTest().GetHintText());
      EXPECT_TRUE(hints.ShownBounds().contains(c.Point));
    }
  }
}

// What a label shows of its text: markup is read only where the label takes
// its text for rich text.
QString Shown(const QLabel& label) {
  // With AutoText a QLabel decides by mightBeRichText, so the same test is used here to tell how
  // the label will read its text.
  const bool rich = label.textFormat() == Qt::RichText ||
                    (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
  return rich ? QTextDocumentFragment::fromHtml(label.text()).toPlainText() : label.text();
}

// Qt does not expose its tooltip label, so it is looked up by class name among the top-level
// widgets. Null means that no tooltip is visible, which the wait in the markup test relies on.
QLabel* ShownToolTip() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->inherits("QTipLabel") && widget->isVisible()) return qobject_cast<QLabel*>(widget);
  return nullptr;
}

// A URI is data: its hint and the question before it opens show it as it is
// written, not as markup of the document's own (bold text, a picture read from
// a file, a target other than the one that opens).
TEST(ViewerHints, AURIWithMarkupShowsAsItIsWritten) {
  // The first target is a web address, used for the hint; the second has no scheme, so a click on
  // it brings up the question. Neither contains a parenthesis, which could end the PDF string it
  // is written into.
  const std::string safe = "http://example.org/<b>B</b><img src='/tmp/x.png'>";
  const std::string asked = "<h1>Big</h1><img src='/tmp/x.png'>";
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(
      3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Annots [4 0 R 5 0 R] >>");
  builder.AddObject(4,
                    "<< /Type /Annot /Subtype /Link /Rect [50 300 250 350] /Border [0 0 0] "
                    "/A << /S /URI /URI (" +
                        safe + ") >> >>");
  builder.AddObject(5,
                    "<< /Type /Annot /Subtype /Link /Rect [50 100 250 150] /Border [0 0 0] "
                    "/A << /S /URI /URI (" +
                        asked + ") >> >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  QTemporaryDir folder;
  const QString path = folder.filePath("markup.pdf");
  {
    // The inner scope closes the stream, so the whole file is written before the viewer loads it.
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << builder.Text();
  }
  TdxPDFViewer viewer;
  ShowViewer(viewer, 700, 700);
  viewer.LoadFromFile(path.toStdString());
  viewer.StopZooming();
  viewer.OnOpenUrl = [](const QUrl&) { return true; };

  // The middle of the first link's rectangle: x from 50 to 250 gives 150, y from 300 to 350 gives
  // 325. The click further down uses y 125, the middle of the second, from 100 to 150.
  const QPoint link = PagePoint(viewer, 0, 150, 325);
  Move(viewer, QPoint(1, 1));
  Move(viewer, link);
  // Asserted, because the next check dereferences the label.
  ASSERT_TRUE(QTest::qWaitFor([] { return ShownToolTip() != nullptr; },
                              TdxPDFViewerHintableObjectHintHelper::ShowingInterval + 3000));
  EXPECT_EQ(Shown(*ShownToolTip()).toStdString(), safe);
  QToolTip::hideText();

  QString question;
  bool boxShown = false;
  // The question box runs its own event loop inside the click, so the reader is queued beforehand
  // and fires within that loop. It has to dismiss the box, or ClickAt would not return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Without a box boxShown stays false, and the check after the click reports it.
    if (!box) return;
    boxShown = true;
    // This is the object name Qt gives the label that holds a message box's informative text.
    if (auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel"))
      question = Shown(*label);
    box->reject();
  });
  ClickAt(viewer, PagePoint(viewer, 0, 150, 125));
  EXPECT_TRUE(boxShown);
  EXPECT_EQ(question.toStdString(), asked);

  // The same form for the attachment list's hints: lines and spaces kept, text
  // without markup given as it is.
  for (const char* text : {"Name: <i>a</i>.txt\nDescription:  two  spaces & more", "plain.txt"}) {
    QLabel label(PlainTextToolTip(QString::fromUtf8(text)));
    EXPECT_EQ(Shown(label).toStdString(), text);
  }
  EXPECT_EQ(PlainTextToolTip("plain.txt"), "plain.txt");
}

TEST(AttachmentOrder, FileNamesCompareOrdinallyWithCase) {
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(1) 5 0 R "
                    "(2) 6 0 R (3) 7 0 R] >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  // One stream serves all three attachments, as the test compares nothing but their names.
  builder.AddStream(4, "/Type /EmbeddedFile", "x");
  const char* names[] = {"b.txt", "A.txt", "a.txt"};
  // Objects 5, 6 and 7 are the ones the name tree above refers to. Its keys are 1 to 3 rather than
  // the file names, so they do not give the sorted order away.
  for (int i = 0; i < 3; ++i)
    builder.AddObject(5 + i, std::string("<< /Type /Filespec /F (") + names[i] + ") /UF (" +
                                 names[i] + ") /EF << /F 4 0 R >> >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  TdxPDFDocument document;
  document.LoadFromBytes(builder.Bytes());
  TdxPDFFileAttachmentList& list = document.Catalog()->FileAttachments();
  list.Refresh();
  std::vector<TdxPDFFileAttachment*> attachments;
  for (int i = 0; i < list.Count(); ++i) attachments.push_back(list.Item(i));
  std::vector<std::string> sorted;
  for (TdxPDFFileAttachment* a : TdxPDFFileAttachmentComparer::Sorted(attachments))
    sorted.push_back(a->FileName());
  // By character code A is 65, a is 97 and b is 98, so the upper-case name comes first.
  EXPECT_EQ(sorted, (std::vector<std::string>{"A.txt", "a.txt", "b.txt"}));
}

}  // namespace
