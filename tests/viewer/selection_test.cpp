#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "platform/gui/cursors.h"
#include "tests/support/process.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "tests/viewer/selection_test_support.h"
#include "viewer/document_hit_test.h"
#include "viewer/find_panel.h"
#include "viewer/find_panel_view_info.h"
#include "viewer/page_text_space.h"
#include "viewer/selection_controller.h"
#include "viewer/viewer_controller.h"
#include "viewer/viewer_text_search.h"

namespace {

std::string Utf8(const std::u16string& text) {
  return QString::fromStdU16String(text).toStdString();
}

class Selection : public testing::Test {
 protected:
  void SetUp() override {
    FViewer.OptionsFindPanel().SetAnimationTime(0);
    ShowViewer(FViewer, 700, 900);
    FViewer.LoadFromFile(FFile);
    FViewer.OptionsView()->SetPageLayout(plSinglePageContinuous);
    FViewer.SetZoomFactor(50);
    FViewer.StopZooming();
    QCoreApplication::processEvents();
    FViewer.TextSearch()->OnShowMessage = [this](const QString& message) {
      FMessages.push_back(message.toStdString());
    };
  }
  TdxPDFViewerSelectionController& Controller() {
    return *FViewer.Controller()->SelectionController();
  }
  TdxPDFViewerDocumentHitTest& HitTest() { return FViewer.Controller()->HitTest(); }
  QPoint At(int page, float x, float y) { return PagePoint(FViewer, page, x, y); }
  void Press(QPoint point, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(FViewer.viewport(), Qt::LeftButton, modifiers, point);
  }
  void Release(QPoint point, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseRelease(FViewer.viewport(), Qt::LeftButton, modifiers, point);
  }
  void Move(QPoint point) {
    QMouseEvent event(QEvent::MouseMove, point, FViewer.viewport()->mapToGlobal(point),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FViewer.viewport(), &event);
  }
  // count quick clicks at one place.
  void Clicks(QPoint point, int count) {
    for (int i = 0; i < count; ++i) {
      Press(point);
      Release(point);
    }
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(&FViewer, static_cast<Qt::Key>(key), modifiers);
  }
  std::string Text() { return Utf8(Controller().AsText()); }
  std::string ToolText(int page) {
    TestProcess::TResult result =
        TestProcess::Run(std::string(QV_TOOL_PATH) + " text --page " + std::to_string(page + 1) +
                         " " + TestProcess::Quote(FFile));
    return result.Out;
  }

  QTemporaryDir FFolder;
  std::string FFile = WriteTextFixture(FFolder);
  TdxPDFViewer FViewer;
  std::vector<std::string> FMessages;
};

TEST_F(Selection, HitTestBitsAndCursors) {
  using H = TdxPDFViewerDocumentHitTest;
  struct TCase {
    const char* Name;
    QPoint Point;
    int64_t Bits;
    Qt::CursorShape Cursor;
  };
  QRect first = FViewer.Page(0)->FBounds, second = FViewer.Page(1)->FBounds;
  QPoint gap((first.left() + first.right()) / 2, (first.bottom() + second.top()) / 2);
  const TCase cases[] = {
      {"text", At(0, 57, 353), H::HitText | H::HitPage, Qt::IBeamCursor},
      {"image", At(0, 240, 70), H::HitImage | H::HitPage, GetCursor(crDxPDFViewerCross).shape()},
      {"link", At(0, 70, 210), H::HitHyperlink | H::HitPage, Qt::PointingHandCursor},
      {"attachment", At(0, 310, 310), H::HitAttachment | H::HitPage,
       GetCursor(crDxPDFViewerContext).shape()},
      {"empty page", At(0, 200, 150), H::HitPage, Qt::ArrowCursor},
      {"gap", gap, H::HitBackground, Qt::ArrowCursor},
  };
  ASSERT_LT(first.bottom(), second.top());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    HitTest().Recalculate(c.Point);
    EXPECT_EQ(HitTest().HitCode() & ~H::HitSelection, c.Bits);
    EXPECT_EQ(HitTest().GetCursor().shape(), c.Cursor);
  }
  HitTest().Recalculate(gap);
  EXPECT_GE(HitTest().Position().FPageIndex, 0);
  EXPECT_EQ(HitTest().GetHintText(), "");
  HitTest().Recalculate(At(0, 310, 310));
  EXPECT_EQ(HitTest().GetHintText(), "Ann\r\nAttached file");
  // Over selected text: the context cursor.
  Clicks(At(0, 57, 353), 2);
  HitTest().Recalculate(At(0, 57, 353));
  EXPECT_TRUE(HitTest().HitAtSelection());
  EXPECT_EQ(HitTest().GetCursor().shape(), GetCursor(crDxPDFViewerContext).shape());
}

TEST_F(Selection, QuickClicksSelectWordLineAndPage) {
  QPoint beta = At(0, 57, 353);
  const std::string expected[] = {"", "beta", "alpha beta gamma\r\n",
                                  "alpha beta gamma\r\ndelta epsilon\r\nneedle\r\n"};
  for (int count = 1; count <= 4; ++count) {
    SCOPED_TRACE(count);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    Clicks(beta, count);
    EXPECT_EQ(Controller().ClickCount(), count);
    EXPECT_EQ(Text(), expected[count - 1]);
  }
  // The fifth quick click is a single click again: no selection.
  Clicks(beta, 1);
  EXPECT_EQ(Controller().ClickCount(), 1);
  EXPECT_TRUE(Controller().IsEmpty());
}

// A word, line or page selected by quick clicks stays whole when Shift then
// extends the selection, forwards or backwards, by click or by key.
TEST_F(Selection, ShiftExtendsAUnitSelectedByClicksWhole) {
  struct TCase {
    const char* Name;
    QPoint Unit;
    int Clicks;
    QPoint ShiftClick;  // none: Shift+Right twice instead
    const char* Starts;
    const char* Ends;
  } cases[] = {
      {"word, then a later line", At(0, 57, 353), 2, At(0, 60, 333), "beta gamma", nullptr},
      {"word, then an earlier word", At(0, 60, 333), 2, At(0, 30, 353), nullptr, "epsilon"},
      {"line, then the next line", At(0, 60, 333), 3, At(0, 35, 313), "delta epsilon", nullptr},
      {"word, then Shift+Right twice", At(0, 57, 353), 2, QPoint(), "beta", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    Clicks(c.Unit, c.Clicks);
    ASSERT_EQ(Controller().ClickCount(), c.Clicks);
    std::string unit = Text();
    if (c.ShiftClick.isNull()) {
      Key(Qt::Key_Right, Qt::ShiftModifier);
      Key(Qt::Key_Right, Qt::ShiftModifier);
    } else {
      Press(c.ShiftClick, Qt::ShiftModifier);
      Release(c.ShiftClick, Qt::ShiftModifier);
    }
    std::string text = LineEndBlanksDropped(Text());
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    EXPECT_GT(text.size(), LineEndBlanksDropped(unit).size()) << text;
    if (c.Starts) {
      EXPECT_EQ(text.substr(0, std::strlen(c.Starts)), c.Starts) << text;
    }
    if (c.Ends) {
      EXPECT_TRUE(text.ends_with(c.Ends)) << text;
    }
  }
}

// Qt hands the second press of a quick series over as a double-click event;
// it counts as a press, whether sent to the widget or made by the platform
// from a press, release, press at the window.
TEST_F(Selection, DoubleClickEventsCountAsPresses) {
  QPoint beta = At(0, 57, 353);
  const std::string expected[] = {"beta", "alpha beta gamma\r\n",
                                  "alpha beta gamma\r\ndelta epsilon\r\nneedle\r\n"};
  auto wait = [] { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); };
  for (int count = 2; count <= 4; ++count) {
    SCOPED_TRACE(count);
    wait();
    Clicks(beta, 1);
    QTest::mouseDClick(FViewer.viewport(), Qt::LeftButton, {}, beta);
    Release(beta);
    Clicks(beta, count - 2);
    EXPECT_EQ(Controller().ClickCount(), count);
    EXPECT_EQ(Text(), expected[count - 2]);
  }
  // Through the window system: press, release, press within the interval.
  wait();
  QWindow* window = FViewer.window()->windowHandle();
  ASSERT_TRUE(window);
  QPoint inWindow = FViewer.viewport()->mapTo(FViewer.window(), beta);
  QTest::mouseDClick(window, Qt::LeftButton, {}, inWindow);
  QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
  EXPECT_EQ(Controller().ClickCount(), 2);
  EXPECT_EQ(Text(), "beta");
}

TEST_F(Selection, DragsAcrossTwoPagesAndBackwards) {
  Press(At(0, 47.5f, 353));
  Move(At(0, 150, 330));
  Move(At(1, 46.5f, 353));
  Release(At(1, 46.5f, 353));
  const auto* text = dynamic_cast<const TdxPDFTextSelection*>(Controller().Selection());
  ASSERT_TRUE(text);
  ASSERT_EQ(text->Ranges().size(), 2u);
  EXPECT_EQ(text->Ranges()[0].PageIndex, 0);
  EXPECT_EQ(text->Ranges()[1].PageIndex, 1);
  std::string copied = Text();
  EXPECT_EQ(copied.rfind("beta gamma", 0), 0u) << copied;
  EXPECT_NE(copied.find("delta epsilon"), std::string::npos) << copied;
  EXPECT_NE(copied.find("zeta e"), std::string::npos) << copied;
  // Painted on both pages, the caret with them.
  FViewer.viewport()->repaint();
  EXPECT_TRUE(Controller().Caret().IsValid());
  EXPECT_EQ(FViewer.Selection().Items.size(), 2u);

  // Backwards over one line: the caret stands at the start. (A press
  // inside the selection keeps it: first a click beside it.)
  Clicks(At(0, 200, 150), 1);
  Press(At(0, 69.6f, 353));
  Move(At(0, 22, 353));
  Release(At(0, 22, 353));
  EXPECT_EQ(Text(), "alpha beta");
  EXPECT_EQ(Controller().Caret().Position.Position.WordIndex, 1);
  EXPECT_EQ(Controller().Caret().Position.Position.Offset, 0);
}

TEST_F(Selection, CopyGivesTheToolsTextAndTheImageAtItsResolution) {
  Clicks(At(0, 57, 353), 4);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), LineEndBlanksDropped(ToolText(0)));

  // Ctrl+A then copy: every page's text.
  Key(Qt::Key_A, Qt::ControlModifier);
  std::string all = Text();
  EXPECT_NE(all.find("alpha beta gamma"), std::string::npos);
  EXPECT_NE(all.find("iota kappa"), std::string::npos);

  QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
  Clicks(At(0, 240, 70), 1);
  ASSERT_TRUE(Controller().IsImageSelected());
  EXPECT_TRUE(Controller().AsText().empty());
  QImage image = Controller().AsBitmap();
  EXPECT_EQ(image.size(), QSize(40, 20));
  EXPECT_EQ(QColor(image.pixel(20, 10)), QColor(Qt::red));
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(40, 20));
}

// Copies are exact: a drag and the rectangle over the same lines give the
// same text, no line ending in a blank; an image copies at its own size
// whatever fraction its placement leaves in the scale.
TEST_F(Selection, CopiesAreExact) {
  // Whole lines: the drag ends at the last line's end, the rectangle reaches past it.
  struct TCase {
    const char* Name;
    TdxPointF From, DragTo, RectTo;
    const char* Expected;
  } cases[] = {
      {"one line", {19, 356}, {150, 353}, {150, 353}, "alpha beta gamma\r\n"},
      {"two lines", {19, 356}, {84, 333}, {150, 333}, "alpha beta gamma\r\ndelta epsilon\r\n"},
      {"three lines",
       {19, 356},
       {52, 313},
       {150, 313},
       "alpha beta gamma\r\ndelta epsilon\r\nneedle\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    Clicks(At(0, 200, 150), 1);
    Press(At(0, c.From.X, c.From.Y));
    Move(At(0, c.From.X + 10, c.From.Y));
    Move(At(0, c.DragTo.X, c.DragTo.Y));
    Release(At(0, c.DragTo.X, c.DragTo.Y));
    EXPECT_EQ(Text(), c.Expected);
    Controller().Select(
        QRect(At(0, c.From.X, c.From.Y), At(0, c.RectTo.X, c.RectTo.Y)).normalized());
    EXPECT_EQ(Text(), c.Expected);
  }
  // Placements whose scale grew the copy by a pixel in either direction.
  struct TPlacement {
    float Width, Height, X, Y;
  } placements[] = {{80, 40, 200, 50},
                    {61.11f, 30.555f, 150.39f, 40.87f},
                    {69.62f, 34.81f, 153.38f, 47.54f},
                    {71.1f, 35.55f, 153.9f, 48.7f}};
  for (const TPlacement& p : placements) {
    char matrix[128];
    std::snprintf(matrix, sizeof matrix, "%.3f 0 0 %.3f %.3f %.3f cm", p.Width, p.Height, p.X, p.Y);
    SCOPED_TRACE(matrix);
    QTemporaryDir folder;
    TdxPDFViewer viewer;
    ShowViewer(viewer, 700, 900);
    viewer.LoadFromFile(WriteTextFixture(folder, "image.pdf", matrix));
    viewer.SetZoomFactor(50);
    ClickAt(viewer, PagePoint(viewer, 0, p.X + p.Width / 2, p.Y + p.Height / 2));
    auto& controller = *viewer.Controller()->SelectionController();
    ASSERT_TRUE(controller.IsImageSelected());
    EXPECT_EQ(controller.AsBitmap().size(), QSize(40, 20));
  }
}

// Selected text is offered as the X11 primary selection: its text made when
// an application asks, nothing once the selection it came from has gone;
// Copy still fills the clipboard. With no text selected nothing is offered:
// what another application holds stays for a middle click.
TEST_F(Selection, SelectedTextIsOfferedAsThePrimarySelection) {
  auto wait = [] { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); };
  EXPECT_EQ(Controller().CreatePrimarySelectionData(), nullptr);
  Clicks(At(0, 240, 70), 1);
  ASSERT_TRUE(Controller().IsImageSelected());
  EXPECT_EQ(Controller().CreatePrimarySelectionData(), nullptr);
  wait();
  Clicks(At(0, 57, 353), 2);
  std::unique_ptr<QMimeData> asked = Controller().CreatePrimarySelectionData();
  std::unique_ptr<QMimeData> late = Controller().CreatePrimarySelectionData();
  ASSERT_TRUE(asked->hasText());
  EXPECT_EQ(asked->text().toStdString(), "beta");
  EXPECT_EQ(asked->data("text/plain").toStdString(), "beta");
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard->supportsSelection()) {
    EXPECT_EQ(clipboard->text(QClipboard::Selection).toStdString(), "beta");
  }
  wait();
  Clicks(At(0, 30, 333), 2);
  EXPECT_EQ(Text(), "delta");
  // Asked before: the text it gave; asked only now: nothing, as the
  // selection it stood for is gone.
  EXPECT_EQ(asked->text().toStdString(), "beta");
  EXPECT_TRUE(late->text().isEmpty());
  EXPECT_EQ(Controller().CreatePrimarySelectionData()->text().toStdString(), "delta");
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text().toStdString(), "delta");
  Controller().Clear();
  EXPECT_EQ(Controller().CreatePrimarySelectionData(), nullptr);
}

TEST_F(Selection, ImageSelectionsThatNoLongerMatchCopyNothing) {
  auto* viewer = &FViewer;
  const TdxPDFPageRect image = TdxPDFPageRect::Create(0, TdxRectF(200, 50, 280, 90));
  struct TCase {
    const char* Name;
    TdxPDFImageSelection Selection;
  };
  const TCase cases[] = {
      {"another place",
       TdxPDFImageSelection(viewer, {}, TdxPDFPageRect::Create(0, TdxRectF(0, 0, 80, 40)), 0, {},
                            {})},
      {"no such image", TdxPDFImageSelection(viewer, {}, image, 7, {}, {})},
      {"no width",
       TdxPDFImageSelection(viewer, {}, TdxPDFPageRect::Create(0, TdxRectF(200, 50, 200, 90)), 0,
                            {}, {})},
      {"empty clip", TdxPDFImageSelection(viewer, TdxRectF(210, 60, 210, 60), image, 0, {}, {})},
      {"other page",
       TdxPDFImageSelection(viewer, {}, TdxPDFPageRect::Create(1, TdxRectF(200, 50, 280, 90)), 0,
                            {}, {})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(c.Selection.CreateBitmap().isNull());
  }
  QImage part =
      TdxPDFImageSelection(viewer, TdxRectF(200, 50, 240, 70), image, 0, {}, {}).CreateBitmap();
  EXPECT_EQ(part.size(), QSize(20, 10));
  // An image whose resolution would make the page too large to draw: the
  // bitmap is made smaller, within the limits.
  QTemporaryDir folder;
  TdxPDFViewer tiny;
  tiny.LoadFromFile(WriteTextFixture(folder, "tiny.pdf", "0.004 0 0 0.002 200 50 cm"));
  tiny.StopZooming();
  const TdxPDFPageRect small = TdxPDFPageRect::Create(0, TdxRectF(200, 50, 200.004f, 50.002f));
  QImage capped = TdxPDFImageSelection(&tiny, {}, small, 0, {}, {}).CreateBitmap();
  EXPECT_LE(capped.width(), 40);
  EXPECT_LE(int64_t(capped.width()) * capped.height(), int64_t(40) * 20);
}

TEST_F(Selection, SelectingARectangleKeepsTheTextOfEveryPage) {
  QRect rect(At(0, 10, 360), At(1, 200, 340));
  Controller().Select(rect.normalized());
  const auto* text = dynamic_cast<const TdxPDFTextSelection*>(Controller().Selection());
  ASSERT_TRUE(text);
  std::set<int> pages;
  for (const TdxPDFPageTextRange& range : text->Ranges()) pages.insert(range.PageIndex);
  EXPECT_EQ(pages, (std::set<int>{0, 1}));
  EXPECT_EQ(text->Ranges().front().PageIndex, 0);
  // Over an image only: the image.
  Controller().Select(QRect(At(0, 230, 80), At(0, 250, 60)).normalized());
  EXPECT_TRUE(Controller().IsImageSelected());
}

TEST_F(Selection, CaretMovesOverHorizontalAndTurnedLines) {
  Clicks(At(0, 20.5f, 353), 1);
  ASSERT_TRUE(Controller().Caret().IsValid());
  auto position = [this] {
    const TdxPDFTextPosition& p = Controller().Caret().Position;
    return std::tuple(p.PageIndex, p.Position.WordIndex, p.Position.Offset);
  };
  EXPECT_EQ(position(), std::tuple(0, 1, 0));
  struct TStep {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    std::tuple<int, int, int> Position;
  };
  const TStep steps[] = {
      {Qt::Key_Right, {}, {0, 1, 1}},
      {Qt::Key_End, {}, {0, 3, 5}},
      {Qt::Key_Home, {}, {0, 1, 0}},
      {Qt::Key_Right, Qt::ControlModifier, {0, 2, 0}},
      {Qt::Key_Left, Qt::ControlModifier, {0, 1, 0}},
      {Qt::Key_Left, {}, {0, 1, 0}},
      {Qt::Key_End, Qt::ControlModifier, {1, 7, 5}},
      {Qt::Key_Home, Qt::ControlModifier, {0, 1, 0}},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Key);
    Key(step.Key, step.Modifiers);
    EXPECT_EQ(position(), step.Position);
  }
  // Down and down again keep the column the caret started in.
  Clicks(At(0, 57, 353), 1);
  TdxPointF column = Controller().Caret().StartCoordinates;
  Key(Qt::Key_Down);
  EXPECT_EQ(std::get<1>(position()), 5);
  EXPECT_EQ(Controller().Caret().StartCoordinates, column);
  Key(Qt::Key_Down);
  EXPECT_EQ(std::get<1>(position()), 6);
  Key(Qt::Key_Up);
  Key(Qt::Key_Up);
  EXPECT_EQ(std::get<1>(position()), 2);
  // Shift extends; the selection follows the caret.
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_FALSE(Controller().IsEmpty());
  // Left with a selection only collapses to its start.
  Key(Qt::Key_Left);
  EXPECT_TRUE(Controller().IsEmpty());

  // The turned line: the caret lies across it and moves along it, up the page.
  Clicks(At(1, 296, 101), 1);
  ASSERT_TRUE(Controller().Caret().IsValid());
  EXPECT_EQ(position(), std::tuple(1, 6, 0));
  EXPECT_NEAR(Controller().Caret().ViewData.Angle, std::acos(0.0), 1e-3);
  float y = Controller().Caret().ViewData.TopLeft.Y;
  Key(Qt::Key_Right);
  EXPECT_EQ(position(), std::tuple(1, 6, 1));
  EXPECT_GT(Controller().Caret().ViewData.TopLeft.Y, y + 1);
  Key(Qt::Key_End);
  EXPECT_EQ(position(), std::tuple(1, 7, 5));
  // Up from the turned line goes to the line before it.
  Key(Qt::Key_Up);
  EXPECT_EQ(std::get<1>(position()), 5);

  // A view turned a quarter: Up moves right, Right moves down.
  FViewer.SetRotationAngle(raPlus90);
  QCoreApplication::processEvents();
  Controller().SelectText(TdxPDFPageTextRange::Create(0, 2, 2, 2, 2));
  Key(Qt::Key_Left);  // collapses onto (0, 2, 2) first
  EXPECT_EQ(position(), std::tuple(0, 2, 2));
  Key(Qt::Key_Up);
  EXPECT_EQ(position(), std::tuple(0, 2, 3));
  Key(Qt::Key_Right);  // down: into "epsilon" below
  EXPECT_EQ(std::get<1>(position()), 5);
}

TEST_F(Selection, SearchTablesAndMessages) {
  TdxPDFViewerTextSearch& search = *FViewer.TextSearch();
  TdxPDFDocumentTextSearchResult result;
  struct TStep {
    const char16_t* Text;
    TdxPDFDocumentTextSearchOptions Options;
    TdxPDFDocumentTextSearchStatus Status;
    int Page;
  };
  TdxPDFDocumentTextSearchOptions backward, cased, whole;
  backward.Direction = tsdBackward;
  cased.CaseSensitive = true;
  whole.WholeWords = true;
  const TStep steps[] = {
      // A word present once, three times forward: found, finished, found.
      {u"epsilon", {}, tssFound, 0},        {u"epsilon", {}, tssFinished, -1},
      {u"epsilon", {}, tssFound, 0},        {u"epsilon", backward, tssFound, 0},
      {u"absent", {}, tssNotFound, -1},     {u"Needle", cased, tssFound, 1},
      {u"Needle", cased, tssFinished, -1},  {u"needles", whole, tssFound, 1},
      {u"needles", whole, tssFinished, -1},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(Utf8(step.Text));
    FMessages.clear();
    search.Find(step.Text, result, step.Options);
    EXPECT_EQ(result.Status, step.Status);
    if (step.Status == tssFound) {
      EXPECT_EQ(result.Range.PageIndex, step.Page);
      // A match that ends its line brings the line's end along.
      EXPECT_EQ(Text().rfind(Utf8(step.Text), 0), 0u);
      EXPECT_TRUE(FMessages.empty());
    } else {
      EXPECT_TRUE(Controller().IsEmpty());
      ASSERT_EQ(FMessages.size(), 1u);
      EXPECT_EQ(FMessages[0], step.Status == tssNotFound
                                  ? "Finished searching the document. No matches were found."
                                  : "Finished searching the document. No more matches were found.");
    }
  }
  // Without a document the result says not found.
  FViewer.Clear();
  result.Status = tssFound;
  search.Find(u"epsilon", result, {});
  EXPECT_EQ(result.Status, tssNotFound);
}

// A match below the view is brought to the middle, with its context around
// it, not to the window's last line; one in view stays where it is.
TEST_F(Selection, AFoundMatchOutOfViewIsCentred) {
  FViewer.SetZoomFactor(200);
  FViewer.StopZooming();
  FViewer.SetTopPos(0);
  TdxPDFDocumentTextSearchResult result;
  FViewer.TextSearch()->Find(u"needle", result, {});
  ASSERT_EQ(result.Status, tssFound);
  ASSERT_EQ(result.Range.PageIndex, 0);
  EXPECT_EQ(FViewer.TopPos(), 0);
  FViewer.TextSearch()->Find(u"needle", result, {});
  ASSERT_EQ(result.Status, tssFound);
  ASSERT_EQ(result.Range.PageIndex, 1);
  const int height = FViewer.ClientBounds().height();
  const QPoint match = At(1, 30, 333);
  EXPECT_GT(match.y(), height / 3);
  EXPECT_LT(match.y(), height * 2 / 3);
}

TEST_F(Selection, HighlightedSearchMarksEveryMatchAndStopsWhenAsked) {
  FViewer.OptionsFindPanel().SetHighlightSearchResults(true);
  FViewer.ShowFindPanel();
  TdxPDFDocumentTextSearchResult result;
  FViewer.TextSearch()->Find(u"needle", result, {});
  EXPECT_EQ(result.Status, tssFound);
  ASSERT_EQ(FViewer.TextSearch()->Highlights().size(), 1u);
  EXPECT_EQ(FViewer.TextSearch()->Highlights()[0]->Ranges().size(), 3u);
  EXPECT_EQ(FViewer.Highlights().Items.size(), 2u);

  // A progress handler that stops the search: nothing is reported.
  FViewer.OnSearchProgress = [](int, int percent) {
    if (percent >= 0) TdxPDFUtils::Abort();
  };
  FMessages.clear();
  FViewer.TextSearch()->Find(u"theta", result, {});
  EXPECT_NE(result.Status, tssFound);
  EXPECT_TRUE(FMessages.empty());
  EXPECT_FALSE(FViewer.TextSearch()->IsSearching());
  FViewer.OnSearchProgress = nullptr;
  FViewer.TextSearch()->Find(u"theta", result, {});
  EXPECT_EQ(result.Status, tssFound);
}

TEST_F(Selection, SearchWaitsForAPageBeingRendered) {
  TdxPDFPage* page = FViewer.Document()->Catalog()->Pages()->GetPage(1);
  page->PackRecognizedContent(true);
  std::thread renderer([&] {
    page->ExecuteLocked([] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
  });
  while (!page->Locked()) std::this_thread::yield();
  TdxPDFDocumentTextSearchResult result;
  FViewer.TextSearch()->Find(u"kappa", result, {});
  renderer.join();
  EXPECT_EQ(result.Status, tssFound);
}

TEST_F(Selection, FindPanelKeysButtonsAndLayout) {
  TdxPDFViewerFindPanel& panel = *FViewer.FindPanel();
  EXPECT_FALSE(panel.IsVisible());
  // Esc while hidden is not handled; F3 shows the panel.
  EXPECT_FALSE(panel.KeyDown(Qt::Key_Escape));
  Key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(panel.IsVisible());
  EXPECT_TRUE(panel.SearchBox()->isVisible());
  // Its clear button comes with the first showing.
  EXPECT_TRUE(panel.SearchBox()->isClearButtonEnabled());
  TdxPDFViewerFindPanelViewInfo& info = *panel.ViewInfo();
  // Next and Previous wait for text.
  EXPECT_FALSE(info.NextButton()->IsEnabled());
  QTest::keyClicks(panel.SearchBox(), "gamma");
  EXPECT_TRUE(info.NextButton()->IsEnabled());
  QTest::keyClick(panel.SearchBox(), Qt::Key_Return);
  EXPECT_EQ(Text(), "gamma\r\n");
  EXPECT_EQ(Utf8(FViewer.OptionsFindPanel().SearchString()), "gamma");
  // Next again: the end of the pass.
  QPoint next = info.NextButton()->Bounds().center() - panel.PanelBounds().topLeft();
  QTest::mouseClick(&panel, Qt::LeftButton, {}, next);
  EXPECT_EQ(FMessages.size(), 1u);
  EXPECT_TRUE(Controller().IsEmpty());
  // Blank text starts no search.
  panel.SearchBox()->setText("   ");
  QTest::keyClick(panel.SearchBox(), Qt::Key_Return);
  EXPECT_EQ(FMessages.size(), 1u);
  // Tab stays in the panel.
  panel.SearchBox()->setText("gamma");
  panel.FocusSearchBox();
  QTest::keyClick(panel.SearchBox(), Qt::Key_Tab);
  EXPECT_EQ(panel.FocusedCell(), info.OptionsButton());
  // Esc hides; with ClearSearchStringOnClose the box empties.
  FViewer.OptionsFindPanel().SetClearSearchStringOnClose(true);
  panel.FocusSearchBox();
  QTest::keyClick(panel.SearchBox(), Qt::Key_Escape);
  EXPECT_FALSE(panel.IsVisible());
  EXPECT_TRUE(panel.SearchBox()->text().isEmpty());
  // F3 while hidden shows it and searches the stored text.
  panel.SetSearchText("theta");
  Key(Qt::Key_F3);
  EXPECT_TRUE(panel.IsVisible());
  EXPECT_EQ(Text(), "theta\r\n");

  // Layout: the search box fills up to its largest width; a narrow viewer
  // shows no panel; always shown panels have no close button.
  EXPECT_EQ(info.Edit()->ActualWidth, 150);
  EXPECT_EQ(info.NextButton()->Bounds().width(), 79);
  FViewer.OptionsFindPanel().SetAlignment(fpalTopRight);
  EXPECT_EQ(panel.PanelBounds().right(), FViewer.viewport()->rect().right());
  FViewer.resize(120, 900);
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel.PanelBounds().isEmpty());
  FViewer.resize(700, 900);
  QCoreApplication::processEvents();
  FViewer.OptionsFindPanel().SetDisplayMode(fpdmAlways);
  EXPECT_EQ(info.CloseButton(), nullptr);
}

// Showing and hiding slide the panel's own picture; at the end the panel
// and its search box are where they belong.
TEST_F(Selection, FindPanelSlidesInAndOut) {
  TdxPDFViewerFindPanel& panel = *FViewer.FindPanel();
  FViewer.OptionsFindPanel().SetAnimationTime(150);
  for (TdxPDFViewerFindPanelAnimation animation : {fpaSlide, fpaFade}) {
    FViewer.OptionsFindPanel().SetAnimation(animation);
    FViewer.ShowFindPanel();
    EXPECT_TRUE(panel.IsAnimating());
    EXPECT_FALSE(panel.SearchBox()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.IsAnimating(); }, 2000));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.SearchBox()->isVisible());
    FViewer.HideFindPanel();
    EXPECT_TRUE(panel.IsAnimating());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.IsAnimating(); }, 2000));
    EXPECT_FALSE(panel.isVisible());
  }
}

// Selected text against a peer: all text of a page, copied, has the words
// pdftotext gives for that page.
TEST_F(Selection, SelectAllOfAPageAgreesWithPdftotext) {
  if (TestProcess::Run("pdftotext -v").Status < 0) GTEST_SKIP() << "no pdftotext";
  TestProcess::TResult peer =
      TestProcess::Run("pdftotext -f 1 -l 1 " + TestProcess::Quote(FFile) + " -");
  Clicks(At(0, 57, 353), 4);
  auto words = [](const std::string& text) {
    std::multiset<std::string> result;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) result.insert(word);
    return result;
  };
  EXPECT_EQ(words(Text()), words(peer.Out));
}

}  // namespace
