/*
 * Drives a shown viewer over a one-page document written to a temporary folder, and checks how its
 * annotations answer the mouse and the keyboard. The fixture loads that document afresh for each
 * of its tests and records the URIs that links open. Tests turn page coordinates into viewport
 * points, then read the outcome: the hit code, cursor and hint under a point, the focused cell, or
 * the pixels drawn. The last test loads no document and queries the class registry.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "pdf/document/model/custom_annotation.h"
#include "platform/gui/cursors.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/annotation_view_info.h"
#include "viewer/document_hit_test.h"
#include "viewer/hyperlink_view_info.h"
#include "viewer/render/async_renderer.h"
#include "viewer/viewer_controller.h"
#include "viewer/viewer_page.h"

namespace {

// One 400 x 400 page: a URI link, a note with contents, a square without
// contents, a file attachment and a hidden note.
std::string WriteAnnotationFixture(const QTemporaryDir& folder) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 400 400] >>");
  // The order of this array is the one the Tab test expects. /F 2 sets the Hidden flag on the last
  // note, while /F within the file specification gives a name and a stream.
  builder.AddObject(
      3,
      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Annots ["
      "<< /Type /Annot /Subtype /Link /Rect [20 20 120 40] /Border [0 0 0] /Contents (Ignored) "
      "/A << /S /URI /URI (http://example.com/x) >> >> "
      "<< /Type /Annot /Subtype /Text /Rect [20 100 40 120] /T (Ann) /Contents (Read me) >> "
      "<< /Type /Annot /Subtype /Square /Rect [100 100 160 160] /T (Bob) /C [1 0 0] >> "
      "<< /Type /Annot /Subtype /FileAttachment /Rect [200 200 220 220] /T (Eve) "
      "/Contents (Data) /FS << /Type /Filespec /F (a.txt) /EF << /F 5 0 R >> >> >> "
      "<< /Type /Annot /Subtype /Text /Rect [300 300 320 320] /F 2 /Contents (Hidden) >>] >>");
  builder.AddStream(4, "", "");
  builder.AddStream(5, "/Type /EmbeddedFile", "attached bytes");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.filePath("annotations.pdf").toStdString();
  // The unnamed stream is destroyed at the end of the statement, which closes the file before the
  // viewer reads it.
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

class AnnotationCells : public ::testing::Test {
 protected:
  void SetUp() override {
    ShowViewer(FViewer, 600, 600);
    FViewer.LoadFromFile(WriteAnnotationFixture(FFolder));
    FViewer.StopZooming();
    FViewer.OnHyperlinkClick = [this](TdxPDFCustomViewer*, const std::string& uri, bool& handled) {
      FOpened.push_back(uri);
      handled = true;
    };
  }
  TdxPDFViewerDocumentHitTest& HitTest() { return FViewer.Controller()->HitTest(); }
  QPoint At(float x, float y) { return PagePoint(FViewer, 0, x, y); }

  // Members are destroyed in reverse order, so the viewer is gone before the folder holding its
  // file is removed.
  QTemporaryDir FFolder;
  TdxPDFViewer FViewer;
  std::vector<std::string> FOpened;
};

TEST_F(AnnotationCells, CursorsHitBitsAndHints) {
  using H = TdxPDFViewerDocumentHitTest;
  struct TCase {
    const char* Name;
    QPoint Point;
    int64_t Bits;
    Qt::CursorShape Cursor;
    std::string Hint;
  };
  // A hint joins /T and /Contents with a line break, as for Ann and Read me. The link shows its
  // URI and not its /Contents, and the square's /T alone, Bob, gives no hint.
  const TCase cases[] = {
      {"link: its URI", At(70, 30), H::HitHyperlink | H::HitPage, Qt::PointingHandCursor,
       "http://example.com/x"},
      {"note: title and contents", At(30, 110), H::HitPage, Qt::ArrowCursor, "Ann\r\nRead me"},
      {"square without contents: no hint", At(130, 130), H::HitPage, Qt::ArrowCursor, ""},
      {"attachment", At(210, 210), H::HitAttachment | H::HitPage,
       GetCursor(crDxPDFViewerContext).shape(), "Eve\r\nData"},
      {"hidden note: nothing", At(310, 310), H::HitPage, Qt::ArrowCursor, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Recalculate sets the point that the hit test's getters answer for; the controller is given
    // the point itself and has to agree on the cursor.
    HitTest().Recalculate(c.Point);
    // HitSelection is masked out, so the comparison holds whether or not that bit is set.
    EXPECT_EQ(HitTest().HitCode() & ~H::HitSelection, c.Bits);
    EXPECT_EQ(HitTest().GetCursor().shape(), c.Cursor);
    EXPECT_EQ(FViewer.Controller()->GetCursor(c.Point).shape(), c.Cursor);
    EXPECT_EQ(HitTest().GetHintText(), c.Hint);
    EXPECT_EQ(HitTest().GetHintBounds().contains(c.Point), !c.Hint.empty());
  }
  // The attachment cell hands out that annotation's own attachment.
  HitTest().Recalculate(At(210, 210));
  ASSERT_NE(HitTest().Attachment(), nullptr);
  auto* cell = dynamic_cast<TdxPDFViewerFileAttachmentViewInfo*>(HitTest().HitContentObject());
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->Attachment(), nullptr);
  EXPECT_EQ(cell->Annotation(), HitTest().Attachment());
}

TEST_F(AnnotationCells, ALinkRunsOnReleaseAndNotesTakeTheFocus) {
  QPoint link = At(70, 30);
  QTest::mousePress(FViewer.viewport(), Qt::LeftButton, {}, link);
  EXPECT_TRUE(FOpened.empty());
  QTest::mouseRelease(FViewer.viewport(), Qt::LeftButton, {}, link);
  EXPECT_EQ(FOpened, std::vector<std::string>{"http://example.com/x"});
  EXPECT_EQ(FViewer.Controller()->FocusedCell(), nullptr);
  // Pressed on the link, released elsewhere: nothing runs.
  QTest::mousePress(FViewer.viewport(), Qt::LeftButton, {}, link);
  QTest::mouseRelease(FViewer.viewport(), Qt::LeftButton, {}, At(300, 30));
  EXPECT_EQ(FOpened.size(), 1u);

  struct TCase {
    const char* Name;
    QPoint Point;
    const char* Subtype;
  };
  // A null subtype expects no focus. The empty spot comes last, so it also shows that clicking
  // there drops the focus the square held.
  const TCase cases[] = {
      {"note", At(30, 110), "Text"},
      {"attachment", At(210, 210), "FileAttachment"},
      {"square", At(130, 130), "Square"},
      {"empty page", At(300, 100), nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ClickAt(FViewer, c.Point);
    TdxPDFCustomAnnotation* focused = FViewer.Controller()->FocusedAnnotation();
    ASSERT_EQ(focused != nullptr, c.Subtype != nullptr);
    if (focused) {
      EXPECT_EQ(focused->Subtype(), c.Subtype);
    }
    // The focus survives the page's cells being made anew.
    static_cast<TdxPDFViewerPage*>(FViewer.Page(0))->ClearCells();
    EXPECT_EQ(FViewer.Controller()->FocusedCell() != nullptr, c.Subtype != nullptr);
  }
}

// The keyboard reaches what the mouse does: Tab takes the focus to the
// link, the note, the square and the attachment in the page's order, and
// Enter on the link follows it (which leaves no cell focused).
TEST_F(AnnotationCells, TabReachesTheLinkAndEnterFollowsIt) {
  // Link cells are recognised by their class before Annotation() is consulted, so their result
  // does not depend on an annotation object; another cell without one yields a question mark.
  auto focusedSubtype = [&]() -> std::string {
    TdxPDFViewerDocumentObjectViewInfo* cell = FViewer.Controller()->FocusedCell();
    if (!cell) return "none";
    if (dynamic_cast<TdxPDFViewerHyperlinkViewInfo*>(cell)) return "Link";
    return cell->Annotation() ? cell->Annotation()->Subtype() : "?";
  };
  FViewer.setFocus();
  std::vector<std::string> seen;
  // Five presses over four reachable cells: the fifth wraps round to the link, which Enter below
  // then follows. The hidden note is skipped.
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(&FViewer, Qt::Key_Tab);
    seen.push_back(focusedSubtype());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Link", "Text", "Square", "FileAttachment", "Link"}));
  QTest::keyClick(&FViewer, Qt::Key_Return);
  EXPECT_EQ(FOpened, std::vector<std::string>{"http://example.com/x"});
  EXPECT_EQ(focusedSubtype(), "none");
  // Back from the start of the page goes to its last cell.
  QTest::keyClick(&FViewer, Qt::Key_Tab);
  // With nothing focused, Tab starts again at the first cell.
  EXPECT_EQ(focusedSubtype(), "Link");
  QTest::keyClick(&FViewer, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(focusedSubtype(), "FileAttachment");
}

// The cell the keyboard focused shows it: a dotted frame on the link's edge
// (the link draws no border of its own), gone when the focus moves on.
TEST_F(AnnotationCells, TheFocusedLinkIsFramed) {
  // The rectangle is given as left, top, right, bottom with y pointing up, so 40 precedes 20.
  const QRect link = FViewer.ToViewerRect(0, TdxRectF(20, 40, 120, 20)).toAlignedRect();
  auto framePixels = [&] {
    QApplication::processEvents();
    const QImage shown = FViewer.viewport()->grab().toImage();
    // Counts dark pixels along the top edge, leaving out two at each end so the frame's vertical
    // sides do not add to it.
    int dark = 0;
    for (int x = link.left() + 2; x < link.right() - 2; ++x)
      if (qGray(shown.pixel(x, link.top())) < 96) ++dark;
    return dark;
  };
  // The cells are drawn over the page once it is rendered.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return FViewer.Renderer()->Storage().IsCached(0, FViewer.GetRenderFactor(0)); },
      20000));
  FViewer.setFocus();
  // Zero before any focus shows that neither page nor link darkens this edge, so later dark pixels
  // come from the frame.
  EXPECT_EQ(framePixels(), 0);
  QTest::keyClick(&FViewer, Qt::Key_Tab);
  ASSERT_NE(dynamic_cast<TdxPDFViewerHyperlinkViewInfo*>(FViewer.Controller()->FocusedCell()),
            nullptr);
  // A dotted line leaves gaps, so it is enough that over a quarter is dark: more than 25 pixels if
  // the link were 100 wide.
  EXPECT_GT(framePixels(), link.width() / 4);
  QTest::keyClick(&FViewer, Qt::Key_Tab);
  EXPECT_EQ(framePixels(), 0);
}

TEST(AnnotationCellRegistry, KindsWithoutTheirOwnClassGetTheMarkupCell) {
  TdxPDFViewer viewer;
  TdxPDFViewerViewInfoFactory factory;
  for (const char* name :
       {"TdxPDFFileAttachmentAnnotation", "TdxPDFLinkAnnotation", "TdxPDFMarkupAnnotation"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(GetViewInfoClassRegistry().Contains(name));
  }
  // The lookup takes several names and fails here, as neither has an entry.
  EXPECT_FALSE(GetViewInfoClassRegistry().TryGetValue(
      {"TdxPDFActionAnnotation", "TdxPDFCustomAnnotation"}, factory));
}

}  // namespace
