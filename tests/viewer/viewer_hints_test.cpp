#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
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
#include "viewer/viewer_controller.h"

namespace {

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
  viewer.StopZooming();
  TdxPDFViewerHintableObjectHintHelper& hints = viewer.Controller()->HintHelper();
  QPoint link = PagePoint(viewer, 0, 70, 210), attachment = PagePoint(viewer, 0, 310, 310);
  struct TCase {
    const char* Name;
    QPoint Point;
    bool ShowHints;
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
    Move(viewer, QPoint(1, 1));
    Move(viewer, c.Point);
    if (c.PressFirst) {
      QTest::mousePress(viewer.viewport(), Qt::RightButton, {}, c.Point);
      QTest::mouseRelease(viewer.viewport(), Qt::RightButton, {}, c.Point);
    }
    EXPECT_TRUE(hints.ShownHint().isEmpty());
    QTest::qWait(TdxPDFViewerHintableObjectHintHelper::ShowingInterval + 200);
    EXPECT_EQ(!hints.ShownHint().isEmpty(), c.Shown);
    if (c.Shown) {
      viewer.Controller()->HitTest().Recalculate(c.Point);
      EXPECT_EQ(hints.ShownHint().toStdString(), viewer.Controller()->HitTest().GetHintText());
      EXPECT_TRUE(hints.ShownBounds().contains(c.Point));
    }
  }
}

TEST(AttachmentOrder, FileNamesCompareOrdinallyWithCase) {
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(1) 5 0 R "
                    "(2) 6 0 R (3) 7 0 R] >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  builder.AddStream(4, "/Type /EmbeddedFile", "x");
  const char* names[] = {"b.txt", "A.txt", "a.txt"};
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
  EXPECT_EQ(sorted, (std::vector<std::string>{"A.txt", "a.txt", "b.txt"}));
}

}  // namespace
