#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <fstream>
#include <memory>

#include "pdf/document/document.h"
#include "pdf/document/model/field_appearance_updaters.h"
#include "pdf/interactive/form.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "tests/support/render_agreement.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/editing_controller.h"
#include "viewer/field_font_size.h"
#include "viewer/field_widget_view_infos.h"
#include "viewer/find_panel.h"
#include "viewer/render/async_renderer.h"
#include "viewer/tab_navigation_controller.h"
#include "viewer/viewer_controller.h"
#include "viewer/viewer_page.h"
#include "viewer/viewer_text_search.h"

namespace {

// Three 300 x 300 pages of fields, in /Annots order:
//  0: text "name" (V Old) 20 240 200 270; check box "agree" 20 200 40 220;
//     radio group "color": Red 60 200 80 220, Blue 100 200 120 220
//  1: editable combo "city" (Paris, Rome) 20 240 200 270; multi-select list
//     "fruit" (Apple Banana Cherry Date) 20 150 200 230; password "pin"
//     20 100 200 130; read-only "fixed" (V Fixed) 20 60 200 90
//  2: comb "code" (MaxLen 5) 20 240 200 270; multi-line "notes" (MaxLen 10,
//     auto font size) 20 100 200 220
std::string WriteFormFixture(const QTemporaryDir& folder, const std::string& name = "form.pdf") {
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R "
                    "20 0 R 21 0 R 22 0 R 23 0 R 30 0 R 31 0 R] /DA (/Helv 0 Tf 0 g) "
                    "/DR << /Font << /Helv 5 0 R >> >> >> >>");
  builder.AddObject(2,
                    "<< /Type /Pages /Kids [3 0 R 4 0 R 6 0 R] /Count 3 "
                    "/MediaBox [0 0 300 300] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [10 0 R 11 0 R 13 0 R 14 0 R] >>");
  builder.AddObject(4, "<< /Type /Page /Parent 2 0 R /Annots [20 0 R 21 0 R 22 0 R 23 0 R] >>");
  builder.AddObject(6, "<< /Type /Page /Parent 2 0 R /Annots [30 0 R 31 0 R] >>");
  builder.AddObject(5,
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                    "/Encoding /WinAnsiEncoding >>");
  const std::string widget = "/Type /Annot /Subtype /Widget /F 4 ";
  const std::string text = widget + "/FT /Tx /DA (/Helv 12 Tf 0 g) ";
  builder.AddObject(10, "<< " + text + "/P 3 0 R /T (name) /V (Old) /Rect [20 240 200 270] >>");
  builder.AddStream(15, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]",
                    "0 0 1 rg 2 2 16 16 re f");
  builder.AddStream(16, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  const std::string states = "/AP << /N << /Yes 15 0 R /Off 16 0 R >> >> ";
  builder.AddObject(11, "<< " + widget + "/FT /Btn /P 3 0 R /T (agree) /V /Off /AS /Off " + states +
                            "/Rect [20 200 40 220] >>");
  builder.AddObject(12, "<< /FT /Btn /Ff 49152 /T (color) /V /Off /Kids [13 0 R 14 0 R] >>");
  builder.AddObject(13, "<< " + widget +
                            "/Parent 12 0 R /P 3 0 R /AS /Off /AP << /N << /Red 15 0 R /Off 16 "
                            "0 R >> >> /Rect [60 200 80 220] >>");
  builder.AddObject(14, "<< " + widget +
                            "/Parent 12 0 R /P 3 0 R /AS /Off /AP << /N << /Blue 15 0 R /Off 16 "
                            "0 R >> >> /Rect [100 200 120 220] >>");
  const std::string choice = widget + "/FT /Ch /DA (/Helv 12 Tf 0 g) /P 4 0 R ";
  builder.AddObject(
      20, "<< " + choice + "/Ff 393216 /T (city) /Opt [(Paris) (Rome)] /Rect [20 240 200 270] >>");
  builder.AddObject(21, "<< " + choice +
                            "/Ff 2097152 /T (fruit) /Opt [(Apple) (Banana) (Cherry) (Date)] "
                            "/Rect [20 150 200 230] >>");
  builder.AddObject(22, "<< " + text + "/P 4 0 R /Ff 8192 /T (pin) /Rect [20 100 200 130] >>");
  builder.AddObject(23,
                    "<< " + text + "/P 4 0 R /Ff 1 /T (fixed) /V (Fixed) /Rect [20 60 200 90] >>");
  builder.AddObject(
      30, "<< " + text + "/P 6 0 R /Ff 16777216 /MaxLen 5 /T (code) /Rect [20 240 200 270] >>");
  builder.AddObject(31, "<< " + widget +
                            "/FT /Tx /DA (/Helv 0 Tf 0 g) /P 6 0 R /Ff 4096 /MaxLen 10 /T (notes) "
                            "/Rect [20 100 200 220] >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

class FormFilling : public ::testing::Test {
 public:
  void SetUp() override {
    ShowViewer(FViewer, 500, 500);
    FViewer.OptionsForm()->SetAllowEdit(true);
    FViewer.LoadFromFile(FFile);
    FViewer.StopZooming();
  }
  TdxPDFViewerController& Controller() { return *FViewer.Controller(); }
  TdxPDFViewerEditingController& Editing() { return Controller().EditingController(); }
  TdxPDFForm& Form() { return TdxPDFForm::Of(*FViewer.Document()); }
  // The client point of a page point, the page scrolled into view first.
  QPoint At(int page, float x, float y) {
    FViewer.GoToPage(page, false);
    QCoreApplication::processEvents();
    return PagePoint(FViewer, page, x, y);
  }
  void Press(QPoint point) {
    QTest::mousePress(FViewer.viewport(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(FViewer.viewport(), Qt::LeftButton, {}, point);
  }
  // Keys go where Qt sends them: the editor while one is open.
  void Keys(const QString& text) {
    QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : &FViewer, text);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &FViewer, key,
                    modifiers);
  }
  std::string Focused() {
    auto* cell = dynamic_cast<TdxPDFViewerWidgetViewInfo*>(Controller().FocusedCell());
    return cell ? cell->Field()->FullName() : std::string();
  }
  std::string Value(const std::string& name) { return Form().GetField(name)->ValueText(); }
  std::string Save(const std::string& name = "saved.pdf") {
    std::string path = FFolder.filePath(QString::fromStdString(name)).toStdString();
    FViewer.Document()->SaveToFile(path);
    return path;
  }

  QTemporaryDir FFolder;
  std::string FFile = WriteFormFixture(FFolder);
  TdxPDFViewer FViewer;
};

TEST_F(FormFilling, TypingCommitsOnEnterAndEscapeDiscards) {
  struct TCase {
    const char* Name;
    Qt::Key Close;
    std::string Expected;
  };
  const TCase cases[] = {
      {"Escape keeps the old value", Qt::Key_Escape, "Old"},
      {"Enter writes the typed value", Qt::Key_Return, "Hello"},
      {"Tab writes it and moves on", Qt::Key_Tab, "Hello"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Press(At(0, 110, 255));
    auto* line = qobject_cast<QLineEdit*>(Editing().Editor());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), Value("name") == "Hello" ? "Hello" : "Old");
    line->selectAll();
    Keys("Hello");
    Key(c.Close);
    // Enter clicks the field again: its editor opens anew.
    EXPECT_EQ(Editing().Editor() != nullptr, c.Close == Qt::Key_Return);
    EXPECT_EQ(Value("name"), c.Expected);
    Key(Qt::Key_Escape);
  }
  EXPECT_TRUE(FViewer.Modified());
  EXPECT_TRUE(FViewer.Document()->Modified());
  // The saved file holds the value for other readers.
  std::string saved = Save();
  TestProcess::TResult qpdf =
      TestProcess::Run("qpdf --json --json-key=acroform " + TestProcess::Quote(saved));
  ASSERT_EQ(qpdf.Status, 0) << qpdf.Err;
  EXPECT_NE(qpdf.Out.find("\"value\": \"u:Hello\""), std::string::npos) << qpdf.Out;
  TestProcess::TResult pdftk = TestProcess::Run("command -v pdftk >/dev/null && pdftk " +
                                                TestProcess::Quote(saved) + " dump_data_fields");
  if (pdftk.Status == 0) {
    EXPECT_NE(pdftk.Out.find("FieldName: name\n"), std::string::npos) << pdftk.Out;
    EXPECT_NE(pdftk.Out.find("FieldValue: Hello\n"), std::string::npos) << pdftk.Out;
  }
}

// The press that ends an edit rebuilds the page's cells: it still reaches
// the check box under it, which toggles at the first click.
TEST_F(FormFilling, TheClickThatEndsAnEditTogglesTheCheckBoxItLandsOn) {
  Press(At(0, 110, 255));
  ASSERT_NE(Editing().Editor(), nullptr);
  Keys("X");
  Press(At(0, 30, 210));
  EXPECT_EQ(Editing().Editor(), nullptr);
  EXPECT_EQ(Value("name"), "OldX");
  EXPECT_EQ(Value("agree"), "Yes");
}

TEST_F(FormFilling, TabVisitsTheFieldsOfEveryPageInOrderAndWraps) {
  const std::vector<std::string> forward = {"name", "agree", "color", "color", "city", "fruit",
                                            "pin",  "fixed", "code",  "notes", "name"};
  std::vector<std::string> seen;
  FViewer.setFocus();
  for (size_t i = 0; i < forward.size(); ++i) {
    Key(Qt::Key_Tab);
    seen.push_back(Focused());
  }
  EXPECT_EQ(seen, forward);
  // Back from the first goes to the last field of the last page.
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), "notes");
  // Tabbing opens the editor of a text field; not for a check box.
  Key(Qt::Key_Escape);
  FViewer.setFocus();
  Controller().SetFocusedCell(nullptr);
  Controller().TabNavigationController().SetLastPageIndex(0);
  Key(Qt::Key_Tab);
  EXPECT_NE(qobject_cast<QLineEdit*>(Editing().Editor()), nullptr);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focused(), "agree");
  EXPECT_EQ(Editing().Editor(), nullptr);
  // Without a focused field Tab starts on the page last clicked.
  Controller().SetFocusedCell(nullptr);
  Controller().TabNavigationController().SetLastPageIndex(2);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focused(), "code");
}

// Tab opens the next field's editor with its value selected, the caret at
// its end: End and Right take the caret there and drop the selection, Home
// to the start, and what is typed next is added to the value rather than
// typed over it; the page does not move.
TEST_F(FormFilling, EndOrHomeAfterTabKeepsTheValueAndTypesBesideIt) {
  Form().GetTextField("notes")->SetText("Two");
  struct TCase {
    const char* Field;
    Qt::Key Move;
    std::string Expected;
  };
  const TCase cases[] = {
      {"name", Qt::Key_End, "OldX"},    {"name", Qt::Key_Right, "OldX"},
      {"name", Qt::Key_Home, "XOld"},   {"notes", Qt::Key_End, "TwoX"},
      {"notes", Qt::Key_Right, "TwoX"}, {"notes", Qt::Key_Home, "XTwo"},
  };
  for (const TCase& c : cases) {
    const std::unique_ptr<char[]> key(QTest::toString(c.Move));
    SCOPED_TRACE(std::string(c.Field) + " " + key.get());
    const bool notes = std::string(c.Field) == "notes";
    const std::string old = notes ? "Two" : "Old";
    FViewer.setFocus();
    Controller().SetFocusedCell(nullptr);
    Controller().TabNavigationController().SetLastPageIndex(notes ? 2 : 0);
    Key(Qt::Key_Tab);
    if (notes) Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), c.Field);
    ASSERT_NE(Editing().Editor(), nullptr);
    const QPoint scroll(FViewer.LeftPos(), FViewer.TopPos());
    Key(c.Move);
    EXPECT_NE(Editing().Editor(), nullptr);
    EXPECT_EQ(QPoint(FViewer.LeftPos(), FViewer.TopPos()), scroll);
    Keys("X");
    Key(Qt::Key_Tab);
    EXPECT_EQ(Value(c.Field), c.Expected);
    Key(Qt::Key_Escape);
    Form().GetTextField(c.Field)->SetText(old);
  }
}

TEST_F(FormFilling, ChecksRadiosListsAndCombos) {
  QPoint agree = At(0, 30, 210);
  Press(agree);
  EXPECT_EQ(Value("agree"), "Yes");
  EXPECT_EQ(Editing().Editor(), nullptr);
  Press(agree);
  EXPECT_EQ(Value("agree"), "Off");
  // Space toggles the focused box.
  Key(Qt::Key_Space);
  EXPECT_EQ(Value("agree"), "Yes");
  Press(At(0, 110, 210));
  EXPECT_EQ(Value("color"), "Blue");
  Press(At(0, 110, 210));
  EXPECT_EQ(Value("color"), "Blue");
  Press(At(0, 70, 210));
  EXPECT_EQ(Value("color"), "Red");

  // The list: items picked in the editor, [top, selected...] both ways.
  Press(At(1, 110, 220));
  auto* list = dynamic_cast<QListWidget*>(Editing().Editor());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 4);
  list->clearSelection();
  list->item(1)->setSelected(true);
  list->item(3)->setSelected(true);
  Key(Qt::Key_Tab);
  auto fruit = Form().GetListBoxField("fruit");
  EXPECT_TRUE(fruit->GetSelected(1));
  EXPECT_TRUE(fruit->GetSelected(3));
  EXPECT_FALSE(fruit->GetSelected(0));

  // The combo: an option chosen, then typed text kept as the value and shown again.
  struct TCase {
    const char* Name;
    QString Typed;
    int Option;
    std::string Expected;
  };
  const TCase cases[] = {
      {"option", "", 1, "Rome"},
      {"typed text", "Berlin", -1, "Berlin"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Press(At(1, 110, 255));
    auto* combo = qobject_cast<QComboBox*>(Editing().Editor());
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    if (c.Option >= 0) {
      combo->setCurrentIndex(c.Option);
    } else {
      combo->lineEdit()->selectAll();
      Keys(c.Typed);
    }
    Key(Qt::Key_Return);
    EXPECT_EQ(Form().GetComboBoxField("city")->Text(), c.Expected);
    Key(Qt::Key_Escape);
    Press(At(1, 110, 255));
    combo = qobject_cast<QComboBox*>(Editing().Editor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText().toStdString(), c.Expected);
    Key(Qt::Key_Escape);
  }
}

// An editable combo box opened by a press on its drop-down button drops its
// list at once; a press on its text puts the caret there and leaves the list
// closed.
TEST_F(FormFilling, APressOnAnEditableComboBoxsButtonDropsItsList) {
  // The editor takes the pointer's place, as in the list's test.
  auto pressAt = [&](float x) {
    QPoint point = At(1, x, 255);
    QCursor::setPos(FViewer.viewport()->mapToGlobal(point));
    Press(point);
  };
  // "city" spans 20 to 200 on page 1: its button is at the right end.
  pressAt(196);
  auto* combo = qobject_cast<QComboBox*>(Editing().Editor());
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(combo->isEditable());
  EXPECT_TRUE(combo->view()->isVisible());
  combo->hidePopup();
  for (int i = 0; i < 3 && Editing().Editor(); ++i) Key(Qt::Key_Escape);
  ASSERT_EQ(Editing().Editor(), nullptr);
  Form().GetComboBoxField("city")->SetText("Paris");
  pressAt(110);
  combo = qobject_cast<QComboBox*>(Editing().Editor());
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->view()->isVisible());
  EXPECT_EQ(combo->currentText(), "Paris");
  // Right of the text: the caret after it; on it, between its letters.
  EXPECT_EQ(combo->lineEdit()->cursorPosition(), 5);
  for (int i = 0; i < 3 && Editing().Editor(); ++i) Key(Qt::Key_Escape);
  pressAt(23);
  combo = qobject_cast<QComboBox*>(Editing().Editor());
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->view()->isVisible());
  EXPECT_LT(combo->lineEdit()->cursorPosition(), 5);
}

// A Ctrl+wheel zoom over the field being typed into keeps the typed value
// and closes the editor, which would otherwise stay at its old size over the
// zoomed field.
TEST_F(FormFilling, AZoomByTheWheelKeepsTheValueBeingTyped) {
  Press(At(0, 110, 255));
  auto* line = qobject_cast<QLineEdit*>(Editing().Editor());
  ASSERT_NE(line, nullptr);
  line->selectAll();
  Keys("Wheel");
  const int zoom = FViewer.ZoomFactor();
  const QPoint point = line->mapTo(FViewer.viewport(), line->rect().center());
  QWheelEvent wheel(point, FViewer.viewport()->mapToGlobal(point), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(FViewer.viewport(), &wheel);
  FViewer.StopZooming();
  EXPECT_GT(FViewer.ZoomFactor(), zoom);
  EXPECT_EQ(Editing().Editor(), nullptr);
  EXPECT_EQ(Value("name"), "Wheel");
}

// A multi-select list picks as desktop lists do: a click one item alone,
// Ctrl+click one more or one less, Shift+click a run; the press that opens
// the editor the same way.
TEST_F(FormFilling, AClickInAMultiSelectListPicksOneItemAndCtrlClickAddsOne) {
  auto fruit = Form().GetListBoxField("fruit");
  auto selected = [&] {
    std::vector<int> items;
    for (int i = 0; i < 4; ++i)
      if (fruit->GetSelected(i)) items.push_back(i);
    return items;
  };
  // The opening press picks the item under the pointer.
  auto pressFirst = [&] {
    QPoint point = At(1, 110, 225);
    QCursor::setPos(FViewer.viewport()->mapToGlobal(point));
    Press(point);
  };
  pressFirst();
  auto* list = dynamic_cast<QListWidget*>(Editing().Editor());
  ASSERT_NE(list, nullptr);
  auto click = [&](int item, Qt::KeyboardModifiers modifiers = {}) {
    QRect rect = list->visualItemRect(list->item(item));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
  };
  auto inList = [&] {
    std::vector<int> items;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->isSelected()) items.push_back(i);
    return items;
  };
  EXPECT_EQ(inList(), std::vector<int>{0});
  click(2, Qt::ControlModifier);
  EXPECT_EQ(inList(), (std::vector<int>{0, 2}));
  click(3);
  EXPECT_EQ(inList(), std::vector<int>{3});
  click(1, Qt::ShiftModifier);
  EXPECT_EQ(inList(), (std::vector<int>{1, 2, 3}));
  click(2, Qt::ControlModifier);
  Key(Qt::Key_Tab);
  EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
  // Opened again by a press on the first item: that item alone.
  Key(Qt::Key_Escape);
  pressFirst();
  list = dynamic_cast<QListWidget*>(Editing().Editor());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(inList(), std::vector<int>{0});
  Key(Qt::Key_Tab);
  EXPECT_EQ(selected(), std::vector<int>{0});
}

TEST_F(FormFilling, ReadOnlyPasswordMaxLenAndComb) {
  // Read-only: focused, but no editor and typing changes nothing.
  Press(At(1, 110, 75));
  EXPECT_EQ(Focused(), "fixed");
  EXPECT_EQ(Editing().Editor(), nullptr);
  Keys("xyz");
  EXPECT_EQ(Value("fixed"), "Fixed");

  Press(At(1, 110, 115));
  auto* pin = qobject_cast<QLineEdit*>(Editing().Editor());
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
  Keys("1234");
  EXPECT_NE(pin->displayText(), "1234");
  Key(Qt::Key_Return);
  EXPECT_EQ(Value("pin"), "1234");
  Key(Qt::Key_Escape);

  struct TCase {
    const char* Name;
    QPoint Point;
    QString Typed;
    std::string Expected;
  };
  const TCase cases[] = {
      {"comb of 5", At(2, 110, 255), "1234567", "12345"},
      {"memo of 10", At(2, 110, 160), "abcdefghijklmn", "abcdefghij"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Press(c.Point);
    ASSERT_NE(Editing().Editor(), nullptr);
    Keys(c.Typed);
    // A memo takes Enter as a new line: Tab commits both.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Value(c.Name[0] == 'c' ? "code" : "notes"), c.Expected);
    Key(Qt::Key_Escape);
  }
  // Typing on a focused field opens its editor with the key as first input.
  Controller().SetFocusedCell(nullptr);
  Press(At(0, 110, 255));
  Key(Qt::Key_Escape);
  FViewer.setFocus();
  Keys("Z");
  auto* line = qobject_cast<QLineEdit*>(Editing().Editor());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), "Z");
}

TEST_F(FormFilling, TheEditorIsClippedUnderTheFindPanel) {
  FViewer.ShowFindPanel();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FViewer.FindPanel()->IsVisible(); }));
  QRect panel = FViewer.FindPanel()->PanelBounds();
  // A field under the panel: scroll the name field to the top right.
  Press(At(0, 110, 255));
  ASSERT_NE(Editing().Editor(), nullptr);
  QRect editor = Editing().Editor()->geometry();
  QRegion visible = Editing().EditorRegion().translated(editor.topLeft());
  EXPECT_FALSE(visible.intersects(panel));
  Key(Qt::Key_Escape);
}

// Three single-line fields of one size, left, centred and right aligned,
// and two multi-line ones, centred and right aligned.
std::string WriteAlignedForm(const QTemporaryDir& folder) {
  TPdfFileBuilder builder;
  builder.AddObject(
      1,
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R 13 0 R "
      "14 0 R] /DR << /Font << /Helv 5 0 R >> >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 300] >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R] >>");
  builder.AddObject(5,
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                    "/Encoding /WinAnsiEncoding >>");
  const std::string text =
      "/Type /Annot /Subtype /Widget /F 4 /P 3 0 R /FT /Tx /DA (/Helv 12 Tf 0 g) ";
  builder.AddObject(10, "<< " + text + "/T (left) /Q 0 /Rect [20 240 200 270] >>");
  builder.AddObject(11, "<< " + text + "/T (centre) /Q 1 /Rect [20 180 200 210] >>");
  builder.AddObject(12, "<< " + text + "/T (right) /Q 2 /Rect [20 120 200 150] >>");
  builder.AddObject(13, "<< " + text + "/T (centred notes) /Ff 4096 /Q 1 /Rect [20 60 200 110] >>");
  builder.AddObject(14, "<< " + text + "/T (right notes) /Ff 4096 /Q 2 /Rect [20 5 200 55] >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.filePath("aligned.pdf").toStdString();
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

// The text being typed stays in the field's visible part whatever its
// alignment: the editor's extra width lies on the side away from the text.
TEST_F(FormFilling, TextTypedIntoACentredOrRightAlignedFieldStaysInView) {
  FViewer.LoadFromFile(WriteAlignedForm(FFolder));
  FViewer.StopZooming();
  FViewer.SetZoomFactor(100);
  const struct {
    const char* Name;
    float Bottom;
  } cases[] = {{"left", 240}, {"centre", 180}, {"right", 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Press(At(0, 110, c.Bottom + 15));
    auto* line = qobject_cast<QLineEdit*>(Editing().Editor());
    ASSERT_NE(line, nullptr);
    Keys("8888");
    const QRect cell =
        FViewer.ToViewerRect(0, TdxRectF(20, c.Bottom + 30, 200, c.Bottom)).toAlignedRect();
    const QRegion visible = Editing().EditorRegion().translated(line->geometry().topLeft());
    auto caret = [&](int position) {
      line->setCursorPosition(position);
      // The line places its text for its alignment as it paints.
      line->grab();
      return line->mapTo(FViewer.viewport(),
                         line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
    };
    const QPoint start = caret(0), end = caret(4);
    EXPECT_TRUE(visible.contains(start))
        << start.x() << " in " << cell.left() << ".." << cell.right();
    EXPECT_TRUE(visible.contains(end)) << end.x() << " in " << cell.left() << ".." << cell.right();
    if (std::string(c.Name) == "centre") {
      EXPECT_NEAR((start.x() + end.x()) / 2, cell.center().x(), 3);
    }
    Key(Qt::Key_Escape);
  }
  // A multi-line field's editor lays its lines out with the field's alignment.
  const struct {
    const char* Name;
    float Bottom, Top;
    bool Right;
  } notes[] = {{"centred notes", 60, 110, false}, {"right notes", 5, 55, true}};
  for (const auto& c : notes) {
    SCOPED_TRACE(c.Name);
    Press(At(0, 110, (c.Bottom + c.Top) / 2));
    auto* memo = qobject_cast<QPlainTextEdit*>(Editing().Editor());
    ASSERT_NE(memo, nullptr);
    Keys("8888");
    const QRect cell = FViewer.ToViewerRect(0, TdxRectF(20, c.Top, 200, c.Bottom)).toAlignedRect();
    auto caret = [&](int position) {
      QTextCursor cursor = memo->textCursor();
      cursor.setPosition(position);
      return memo->viewport()->mapTo(FViewer.viewport(), memo->cursorRect(cursor).center());
    };
    const QPoint start = caret(0), end = caret(4);
    if (c.Right) {
      EXPECT_GT(start.x(), cell.center().x());
      EXPECT_LE(end.x(), cell.right());
    } else {
      EXPECT_NEAR((start.x() + end.x()) / 2, cell.center().x(), 3);
    }
    Key(Qt::Key_Escape);
  }
}

TEST_F(FormFilling, AnEditOutlivesNeitherAFlattenNorItsPage) {
  struct TCase {
    const char* Name;
    std::function<void(FormFilling&)> Change;
  };
  const TCase cases[] = {
      {"flatten", [](FormFilling& t) { t.Form().Flatten(); }},
      {"flatten the field", [](FormFilling& t) { t.Form().Flatten("name"); }},
      {"delete the page", [](FormFilling& t) { t.FViewer.Document()->Pages().Delete(0); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FViewer.LoadFromFile(FFile);
    Press(At(0, 110, 255));
    ASSERT_NE(Editing().Editor(), nullptr);
    Keys("gone");
    c.Change(*this);
    QCoreApplication::processEvents();
    FViewer.viewport()->repaint();
    // The edit is over; closing it, typing and tabbing touch nothing freed.
    Editing().HideEdit(true);
    Key(Qt::Key_Tab);
    Keys("x");
    Key(Qt::Key_Escape);
    FViewer.viewport()->repaint();
  }
}

TEST_F(FormFilling, FocusWithoutCellsDoesNothing) {
  // Form editing off: widgets get no cells, Tab focuses nothing.
  FViewer.OptionsForm()->SetAllowEdit(false);
  FViewer.setFocus();
  Key(Qt::Key_Tab);
  EXPECT_EQ(Controller().FocusedCell(), nullptr);
  Press(At(0, 110, 255));
  EXPECT_EQ(Editing().Editor(), nullptr);
}

}  // namespace

namespace {

RenderAgreement::TGrayImage Gray(const QImage& image) {
  RenderAgreement::TGrayImage gray;
  gray.Width = image.width();
  gray.Height = image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) gray.Pixels.push_back(qGray(image.pixel(x, y)));
  return gray;
}

// Dark pixels in the client rectangle.
int DarkPixels(const QImage& image, const QRect& rect) {
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) count += qGray(image.pixel(x, y)) < 128;
  return count;
}

// Values set through the form rather than the editor (a field's setter, an
// import of form data, a reset) reach the page as the editor's do: a search
// finds the new value and not the old one, and the page is drawn anew.
TEST_F(FormFilling, ValuesSetThroughTheFormAreSearchedAndDrawn) {
  FViewer.OptionsForm()->SetFocusRect(false);
  FViewer.SetZoomFactor(100);
  FViewer.TextSearch()->OnShowMessage = [](const QString&) {};
  auto found = [&](const std::u16string& text) {
    TdxPDFDocumentTextSearchResult result;
    FViewer.TextSearch()->Find(text, result, {});
    return result.Status == tssFound;
  };
  auto current = [&] {
    return FViewer.Renderer()->Storage().IsCached(0, FViewer.GetRenderFactor(0));
  };
  At(0, 110, 255);
  ASSERT_TRUE(QTest::qWaitFor(current, 20000));
  QRect field = FViewer.ToViewerRect(0, TdxRectF(20, 270, 200, 240)).toAlignedRect();
  QRect tail = field.adjusted(field.width() / 3, 4, -4, -4);
  auto drawn = [&] {
    QCoreApplication::processEvents();
    return DarkPixels(FViewer.viewport()->grab().toImage(), tail);
  };
  const int before = drawn();
  // Searched first, so that the search holds the page's text when it changes.
  EXPECT_FALSE(found(u"Zebra"));
  Form().GetTextField("name")->SetText("Zebra crossing wide");
  EXPECT_TRUE(found(u"Zebra"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return current() && drawn() > before + 20; }, 20000));
  const std::string xfdf =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\">"
      "<fields><field name=\"name\"><value>Quokka</value></field></fields></xfdf>";
  TMemoryStream stream(TBytes(xfdf.begin(), xfdf.end()));
  Form().LoadDataFromStream(stream);
  ASSERT_EQ(Value("name"), "Quokka");
  EXPECT_TRUE(found(u"Quokka"));
  EXPECT_FALSE(found(u"Zebra"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return current() && drawn() < before + 20; }, 20000));
  Form().Reset();
  EXPECT_FALSE(found(u"Quokka"));
  // And through the editor.
  Press(At(0, 110, 255));
  ASSERT_NE(Editing().Editor(), nullptr);
  Keys("Walrus");
  Key(Qt::Key_Tab);
  Key(Qt::Key_Escape);
  ASSERT_EQ(Value("name"), "Walrus");
  EXPECT_TRUE(found(u"Walrus"));
}

// A search started while a value is being typed (Ctrl+F from the field)
// looks for it too: the value is taken first, as leaving the field would.
TEST_F(FormFilling, ASearchFindsTheValueBeingTyped) {
  FViewer.TextSearch()->OnShowMessage = [](const QString&) {};
  Press(At(0, 110, 255));
  auto* line = qobject_cast<QLineEdit*>(Editing().Editor());
  ASSERT_NE(line, nullptr);
  line->selectAll();
  Keys("Platypus");
  TdxPDFDocumentTextSearchResult result;
  FViewer.TextSearch()->Find(u"Platypus", result, {});
  EXPECT_EQ(result.Status, tssFound);
  EXPECT_EQ(Value("name"), "Platypus");
  EXPECT_FALSE(Editing().IsEditing());
}

TEST_F(FormFilling, TheEditedPageShowsTheValueAsTheToolsDrawTheSavedFile) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool and pdftoppm are needed";
  // The engine's initialisation brought the appearance builders.
  ASSERT_TRUE(TdxPDFFieldAppearanceUpdaters::Instance().HasUpdater(ftText));
  FViewer.OptionsForm()->SetFocusRect(false);
  FViewer.SetZoomFactor(100);
  auto current = [&] {
    return FViewer.Renderer()->Storage().IsCached(0, FViewer.GetRenderFactor(0));
  };
  QPoint name = At(0, 110, 255);
  ASSERT_TRUE(QTest::qWaitFor(current, 20000));
  QRect field = FViewer.ToViewerRect(0, TdxRectF(20, 270, 200, 240)).toAlignedRect();
  // Only the text's first letters: "Old" there before, "Hello...." after.
  QRect tail = field.adjusted(field.width() / 3, 4, -4, -4);
  int before = DarkPixels(FViewer.viewport()->grab().toImage(), tail);
  Press(name);
  ASSERT_NE(Editing().Editor(), nullptr);
  qobject_cast<QLineEdit*>(Editing().Editor())->selectAll();
  Keys("Hello wide world");
  Key(Qt::Key_Tab);
  Key(Qt::Key_Escape);
  ASSERT_EQ(Value("name"), "Hello wide world");
  ASSERT_TRUE(QTest::qWaitFor(current, 20000));
  QCoreApplication::processEvents();
  QImage shown = FViewer.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_GT(DarkPixels(shown, tail), before + 20);
  std::string saved = Save();
  RenderAgreement::TGrayImage peer =
      RenderAgreement::RenderWithPeer("mutool", saved, 1, 96, FFolder.path().toStdString());
  ASSERT_FALSE(peer.IsEmpty());
  QImage page = shown.copy(FViewer.Page(0)->FBounds.intersected(shown.rect()));
  EXPECT_LE(RenderAgreement::BlockDifference(Gray(page), peer), RenderAgreement::Tolerance);
}

}  // namespace

namespace {

TEST(FieldFontSize, AutoSizeStaysWithinItsBounds) {
  struct TCase {
    const char* Name;
    QSize Bounds;
    QString Text;
    double Zoom;
    bool MultiLine;
    int Low, High;
  };
  // A 20-point-high widget is 27 pixels at 96 dpi.
  const TCase cases[] = {
      {"short text: the height decides", QSize(400, 27), "Ab", 1, false, 15, 21},
      {"multi-line: at most 12", QSize(400, 200), "Ab", 1, true, 10, 12},
      {"long text: smaller, never below 4", QSize(30, 27), QString(200, 'W'), 1, false, 4, 4},
      {"zoom 2: doubled bounds", QSize(400, 54), "Ab", 2, false, 30, 41},
      {"multi-line at zoom 2: at most 24", QSize(400, 400), "Ab", 2, true, 20, 24},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxPDFAdjustFontSizeHelper helper(c.Zoom, c.MultiLine);
    int size = helper.Calculate(c.Bounds, c.Text, QFont("Helvetica"));
    EXPECT_GE(size, c.Low);
    EXPECT_LE(size, c.High);
  }
}

// A radio group that is its own only button (its widget in the field's
// dictionary, no kids, as pdf.js's issue13003 has it) beside a check box.
std::string WriteOneButtonRadioForm(const QTemporaryDir& folder) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R] >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 300] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [10 0 R 11 0 R] >>");
  const std::string button = "/Type /Annot /Subtype /Widget /F 4 /P 3 0 R /FT /Btn /AS /Off ";
  builder.AddObject(10, "<< " + button +
                            "/T (agree) /Rect [20 200 40 220] "
                            "/AP << /N << /Yes 20 0 R /Off 21 0 R >> >> >>");
  builder.AddObject(11, "<< " + button +
                            "/T (group) /Ff 49152 /V /Off /Rect [20 100 40 120] "
                            "/AP << /N << /Choice1 20 0 R /Off 21 0 R >> >> >>");
  builder.AddStream(20, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 0 20 20 re f");
  builder.AddStream(21, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 0 20 20 re S");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.filePath("one-button-radio.pdf").toStdString();
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

// Its one button is clicked, reached by Tab and set by name as any group's
// button is, and the saved file says so to the peers (it was neither clickable
// nor reachable, and a value was refused: "one of no states").
TEST_F(FormFilling, ARadioGroupThatIsItsOwnOnlyButtonIsChosenAsAnyOther) {
  FViewer.LoadFromFile(WriteOneButtonRadioForm(FFolder));
  FViewer.StopZooming();
  auto& group = dynamic_cast<TdxPDFRadioGroupField&>(*Form().GetField("group"));
  ASSERT_EQ(group.ItemCount(), 1);
  Press(At(0, 30, 110));
  EXPECT_EQ(Value("group"), "Choice1");
  EXPECT_EQ(group.ItemIndex(), 0);
  Press(At(0, 30, 110));  // a radio button stays on
  EXPECT_EQ(Value("group"), "Choice1");
  group.SetValueText("Off");
  EXPECT_EQ(Value("group"), "Off");
  FViewer.setFocus();
  Controller().SetFocusedCell(nullptr);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focused(), "agree");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focused(), "group");
  Key(Qt::Key_Space);
  EXPECT_EQ(Value("group"), "Choice1");
  group.SetValueText("Off");
  group.SetValueText("choice1");
  EXPECT_EQ(Value("group"), "Choice1");
  const std::string saved = Save();
  TdxPDFDocument reopened;
  reopened.LoadFromFile(saved);
  EXPECT_EQ(TdxPDFForm::Of(reopened).GetField("group")->ValueText(), "Choice1");
  TestProcess::TResult pdftk =
      TestProcess::Run("command -v pdftk >/dev/null && pdftk " + saved + " dump_data_fields_utf8");
  if (pdftk.Status == 0) {
    EXPECT_NE(pdftk.Out.find("FieldName: group\nFieldFlags: 49152\nFieldValue: Choice1"),
              std::string::npos)
        << pdftk.Out;
  }
}

// A text field whose /DA names a font of the form's resources that cannot be
// read: its object is damaged (a hexadecimal string with a letter no digit).
std::string WriteDamagedFontForm(const QTemporaryDir& folder) {
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] "
                    "/DR << /Font << /Helv 5 0 R >> >> /DA (/Helv 12 Tf 0 g) >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 300] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [10 0 R] >>");
  builder.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Name <4G> >>");
  builder.AddObject(10,
                    "<< /Type /Annot /Subtype /Widget /F 4 /P 3 0 R /FT /Tx /T (name) "
                    "/DA (/Helv 12 Tf 0 g) /Rect [20 200 280 230] >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.filePath("damaged-font.pdf").toStdString();
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

// Typing into it and leaving the field keeps the value, and the saved file
// holds it (the unreadable font's parse error ended the application when the
// appearance was written over the form's resources).
TEST_F(FormFilling, AValueTypedOverAFontThatCannotBeReadIsKept) {
  FViewer.LoadFromFile(WriteDamagedFontForm(FFolder));
  FViewer.StopZooming();
  Press(At(0, 150, 215));
  ASSERT_NE(Editing().Editor(), nullptr);
  Keys("Ann");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Value("name"), "Ann");
  const std::string saved = Save();
  TdxPDFDocument reopened;
  reopened.LoadFromFile(saved);
  EXPECT_EQ(TdxPDFForm::Of(reopened).GetField("name")->ValueText(), "Ann");
}

// Fields whose /DA asks for the automatic font size (0 Tf), a fixed size and
// no Tf at all, each 60 points high on a 300 x 300 page, and a list box of
// the automatic size.
std::string WriteFontSizeForm(const QTemporaryDir& folder) {
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R "
                    "13 0 R] /DR << /Font << /Helv 5 0 R >> >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 300] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [10 0 R 11 0 R 12 0 R 13 0 R] >>");
  builder.AddObject(5,
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                    "/Encoding /WinAnsiEncoding >>");
  const std::string text = "/Type /Annot /Subtype /Widget /F 4 /P 3 0 R /FT /Tx /V (Ab) ";
  builder.AddObject(10, "<< " + text + "/T (auto) /DA (/Helv 0 Tf 0 g) /Rect [10 220 290 280] >>");
  builder.AddObject(11, "<< " + text + "/T (nine) /DA (/Helv 9 Tf 0 g) /Rect [10 120 290 180] >>");
  builder.AddObject(12, "<< " + text + "/T (none) /DA (0 g) /Rect [10 20 140 80] >>");
  builder.AddObject(13,
                    "<< /Type /Annot /Subtype /Widget /F 4 /P 3 0 R /FT /Ch /T (list) "
                    "/Opt [(One) (Two) (Three)] /DA (/Helv 0 Tf 0 g) /Rect [160 20 290 80] >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.filePath("font-sizes.pdf").toStdString();
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

// A field of the automatic size is edited in the largest font that fits it,
// and the font shrinks as the text being typed grows; a given size is kept,
// and no size at all edits at 12 points. A list box of the automatic size
// lists its items at 12 points, not in one line's fit to the whole box.
TEST_F(FormFilling, TheEditorOfAnAutoSizedFieldFitsItsFontToTheField) {
  FViewer.LoadFromFile(WriteFontSizeForm(FFolder));
  FViewer.StopZooming();
  FViewer.SetZoomFactor(100);
  auto editorPixels = [&](float y, float x = 75) {
    Press(At(0, x, y));
    QWidget* editor = Editing().Editor();
    return editor ? editor->font().pixelSize() : -1;
  };
  // 60 points are 80 pixels at 100 %: "Ab" fits far above 12 points (16 pixels).
  const int fitted = editorPixels(250);
  EXPECT_GT(fitted, 40);
  QTest::keyClicks(Editing().Editor(), QString(40, 'W'));
  const int typed = Editing().Editor()->font().pixelSize();
  EXPECT_LT(typed, fitted);
  EXPECT_GT(typed, 0);
  Key(Qt::Key_Escape);
  EXPECT_EQ(editorPixels(150), 12);  // 9 points
  Key(Qt::Key_Escape);
  EXPECT_EQ(editorPixels(50), 16);  // 12 points
  Key(Qt::Key_Escape);
  EXPECT_EQ(editorPixels(50, 225), 16);  // the list
  Key(Qt::Key_Escape);
  EXPECT_EQ(Value("auto"), "Ab");
}

// A form another program filled: /NeedAppearances, no appearance streams,
// coloured /DA. The editors type in the field's colour, and editing one
// field leaves every combo box of the page its drop-down button.
std::string WriteColouredForm(const QTemporaryDir& folder) {
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R "
                    "13 0 R] /NeedAppearances true /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 "
                    "0 R >> >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 300] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [10 0 R 11 0 R 12 0 R 13 0 R] >>");
  builder.AddObject(5,
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                    "/Encoding /WinAnsiEncoding >>");
  const std::string widget = "/Type /Annot /Subtype /Widget /F 4 /P 3 0 R /MK << /BG [1 1 1] >> ";
  builder.AddObject(10, "<< " + widget +
                            "/FT /Tx /T (text) /V (Red) /DA (/Helv 12 Tf 0.8 0.2 0.4 rg) "
                            "/Rect [20 240 200 270] >>");
  builder.AddObject(11, "<< " + widget +
                            "/FT /Ch /T (list) /Opt [(One) (Two)] /V (One) /DA (/Helv 12 Tf 0 g) "
                            "/Rect [20 160 200 220] >>");
  builder.AddObject(12, "<< " + widget +
                            "/FT /Ch /Ff 131072 /T (combo) /Opt [(Blue) (Green)] /V (Blue) "
                            "/DA (/Helv 12 Tf 0.2 0.4 0.6 rg) /Rect [20 100 200 130] >>");
  builder.AddObject(13, "<< " + widget +
                            "/FT /Ch /Ff 131072 /T (other) /Opt [(A) (B)] /V (A) "
                            "/DA (/Helv 12 Tf 0 g) /Rect [20 40 200 70] >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.filePath("coloured.pdf").toStdString();
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

TEST_F(FormFilling, EditorsTypeInTheFieldColourAndCombosKeepTheirButtons) {
  FViewer.LoadFromFile(WriteColouredForm(FFolder));
  FViewer.StopZooming();
  FViewer.OptionsForm()->SetFocusRect(false);
  FViewer.SetZoomFactor(100);
  const struct {
    const char* Name;
    float X, Y;
    QColor Text;
  } cases[] = {// Components between 0 and 1 are the device values themselves.
               {"text", 110, 255, QColor(204, 51, 102)},
               {"list", 110, 170, QColor(0, 0, 0)},
               {"combo", 60, 115, QColor(51, 102, 153)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Press(At(0, c.X, c.Y));
    QWidget* editor = Editing().Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->palette().color(QPalette::Active, QPalette::Text), c.Text);
    EXPECT_EQ(editor->palette().color(QPalette::Inactive, QPalette::Text), c.Text);
    // A combo box's first Escape may close its list.
    for (int i = 0; i < 3 && Editing().Editor(); ++i) Key(Qt::Key_Escape);
    ASSERT_EQ(Editing().Editor(), nullptr);
  }
  auto current = [&] {
    return FViewer.Renderer()->Storage().IsCached(0, FViewer.GetRenderFactor(0));
  };
  // The button's arrow: dark pixels at the right end of each combo box.
  auto buttons = [&] {
    QCoreApplication::processEvents();
    const QImage shown = FViewer.viewport()->grab().toImage();
    int drawn = 0;
    for (float bottom : {100.0f, 40.0f}) {
      QRect box = FViewer.ToViewerRect(0, TdxRectF(20, bottom + 30, 200, bottom)).toAlignedRect();
      QRect end(box.right() - box.height() + 4, box.top() + 4, box.height() - 8, box.height() - 8);
      drawn += DarkPixels(shown, end) > 0;
    }
    return drawn;
  };
  ASSERT_TRUE(QTest::qWaitFor(current, 20000));
  EXPECT_EQ(buttons(), 2);
  Press(At(0, 110, 255));
  auto* line = qobject_cast<QLineEdit*>(Editing().Editor());
  ASSERT_NE(line, nullptr);
  line->selectAll();
  QTest::keyClicks(line, "Changed");
  QTest::keyClick(line, Qt::Key_Return);
  ASSERT_EQ(Value("text"), "Changed");
  // Enter opens the field's editor anew: the other fields keep their buttons.
  ASSERT_NE(Editing().Editor(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor(current, 20000));
  EXPECT_EQ(buttons(), 2);
  // The combo box's own editor draws its button; closed, the cell draws it again.
  Press(At(0, 60, 115));
  ASSERT_NE(qobject_cast<QComboBox*>(Editing().Editor()), nullptr);
  for (int i = 0; i < 3 && Editing().Editor(); ++i)
    QTest::keyClick(Editing().Editor(), Qt::Key_Escape);
  ASSERT_EQ(Editing().Editor(), nullptr);
  ASSERT_EQ(Value("text"), "Changed");
  ASSERT_TRUE(QTest::qWaitFor(current, 20000));
  EXPECT_EQ(buttons(), 2);
}

}  // namespace
