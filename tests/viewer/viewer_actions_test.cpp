/*
 * Checks that the viewer's actions keep their enabled and checked states in step with the viewer.
 * The fixture shows a viewer with no document and binds the action list to it; the tests load
 * small page files, trigger actions by name and read the states back. A state is refreshed in one
 * of three ways here: by a call of UpdateActions, by the idle cycle of the event loop, or by
 * triggering an action.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QStyleOptionMenuItem>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/viewer_actions.h"

namespace {

class ViewerActions : public testing::Test {
 protected:
  void SetUp() override { ShowViewer(FViewer, 400, 500); }
  // The result of Action is used unchecked, so the name has to be one that the list holds.
  bool Enabled(const char* name) { return FActions.Action(name)->isEnabled(); }
  bool Checked(const char* name) { return FActions.Action(name)->isChecked(); }
  QTemporaryDir FFolder;
  TdxPDFViewer FViewer;
  // Built from the address of FViewer, so it is declared after it. Members are destroyed in
  // reverse order: the actions go first, then the viewer, and the folder with the loaded file
  // last.
  TdxPDFViewerActionList FActions{&FViewer};
};

TEST_F(ViewerActions, WithoutADocumentOnlyOpenIsEnabled) {
  FActions.UpdateActions();
  // The whole list is compared against the one name that may be enabled, so an action added later
  // is covered too.
  for (TdxPDFViewerCustomAction* action : FActions.Actions())
    EXPECT_EQ(action->isEnabled(), action->objectName() == "OpenDocument")
        << action->objectName().toStdString();
  EXPECT_FALSE(Checked("SelectTool"));
  EXPECT_FALSE(Checked("HandTool"));
  EXPECT_FALSE(Checked("Find"));
  EXPECT_TRUE(Checked("Zoom100"));
  EXPECT_TRUE(Checked("ZoomActualSize"));
  EXPECT_EQ(FActions.Action("GoToNextPage")->text(), "Next Page");
  EXPECT_EQ(FActions.Action("GoToNextPage")->toolTip(), "Show next page");
  EXPECT_FALSE(FActions.Action("GoToNextPage")->icon().isNull());
}

TEST_F(ViewerActions, StatesFollowTheViewerInTheIdleCycle) {
  FViewer.LoadFromFile(WritePagesFixture(FFolder, {QSize(612, 792), QSize(612, 792)}));
  // The viewer changed outside the actions: the next idle moment shows it
  // (waited for, not timed: a loaded machine may be slow to get there).
  for (int i = 0; i < 500 && !Enabled("GoToNextPage"); ++i) QTest::qWait(10);
  EXPECT_FALSE(Enabled("GoToFirstPage"));
  EXPECT_FALSE(Enabled("GoToPrevPage"));
  EXPECT_TRUE(Enabled("GoToNextPage"));
  EXPECT_TRUE(Checked("SelectTool"));
  // Nothing has moved the view yet, so there is no earlier one to return to. The jump to the last
  // page below creates it.
  EXPECT_FALSE(Enabled("GoToPrevView"));
  // Without a printing handler nothing prints.
  EXPECT_FALSE(Enabled("ShowPrintForm"));
  // The states are read straight after the trigger with no wait between, so a triggered action has
  // to refresh them before it returns.
  FActions.Action("GoToLastPage")->trigger();
  EXPECT_FALSE(Enabled("GoToNextPage"));
  EXPECT_FALSE(Enabled("GoToLastPage"));
  EXPECT_TRUE(Enabled("GoToPrevView"));
  // At 500 percent there is no step further in, and at 10 percent, below, none further out.
  FActions.Action("Zoom500")->trigger();
  EXPECT_FALSE(Enabled("ZoomIn"));
  EXPECT_TRUE(Checked("Zoom500"));
  FActions.Action("ZoomFitWidth")->trigger();
  EXPECT_TRUE(Checked("ZoomFitWidth"));
  EXPECT_FALSE(Checked("Zoom500"));
  FActions.Action("Zoom10")->trigger();
  EXPECT_FALSE(Enabled("ZoomOut"));
  // Select Tool twice: hand tool, then selecting again.
  FActions.Action("SelectTool")->trigger();
  EXPECT_TRUE(FViewer.HandTool());
  EXPECT_TRUE(Checked("HandTool"));
  FActions.Action("SelectTool")->trigger();
  EXPECT_FALSE(FViewer.HandTool());
  EXPECT_TRUE(Checked("SelectTool"));
  bool printed = false;
  // Setting the handler goes past the actions, so the test waits for the idle cycle again to pick
  // it up.
  FViewer.OnShowPrintForm = [&](TdxPDFCustomViewer*) { printed = true; };
  for (int i = 0; i < 500 && !Enabled("ShowPrintForm"); ++i) QTest::qWait(10);
  // Asserted, because triggering a disabled QAction does nothing, and the check of printed would
  // then fail for a reason other than the one it tests.
  ASSERT_TRUE(Enabled("ShowPrintForm"));
  FActions.Action("ShowPrintForm")->trigger();
  EXPECT_TRUE(printed);
  FActions.Action("CloseDocument")->trigger();
  EXPECT_FALSE(FViewer.IsDocumentLoaded());
  EXPECT_FALSE(Enabled("CloseDocument"));
}

// A menu of the zoom commands marks the active fit mode as it marks the
// percentages: with a check mark, which an icon would take the place of.
TEST_F(ViewerActions, MenusShowTheActiveFitModeChecked) {
  // initStyleOption is a protected member of QMenu. The subclass opens it, so the test reads the
  // same option that the menu hands to the style when it draws an item.
  struct TMenu : QMenu {
    QStyleOptionMenuItem Item(QAction* action) const {
      QStyleOptionMenuItem option;
      initStyleOption(&option, action);
      return option;
    }
  } menu;
  FViewer.LoadFromFile(WritePagesFixture(FFolder, {QSize(612, 792), QSize(612, 792)}));
  FActions.UpdateActions();
  const char* const names[] = {"Zoom50", "ZoomActualSize", "ZoomToPageLevel", "ZoomFitWidth"};
  for (const char* name : names) menu.addAction(FActions.Action(name));
  // Each mode becomes the active one in turn and the whole menu is read again: the chosen item has
  // to be checked and the other three unchecked.
  for (const char* chosen : names) {
    SCOPED_TRACE(chosen);
    FActions.Action(chosen)->trigger();
    for (const char* name : names) {
      SCOPED_TRACE(name);
      const QStyleOptionMenuItem item = menu.Item(FActions.Action(name));
      EXPECT_NE(item.checkType, QStyleOptionMenuItem::NotCheckable);
      EXPECT_TRUE(item.icon.isNull());
      EXPECT_EQ(item.checked, std::string(name) == chosen);
    }
  }
  // The bars keep the icons.
  EXPECT_FALSE(FActions.Action("ZoomFitWidth")->icon().isNull());
}

// The single page is both the first and the last, so a move in either direction has nowhere to go.
TEST_F(ViewerActions, OnAOnePageDocumentPageMovesAreOff) {
  FViewer.LoadFromFile(WritePagesFixture(FFolder, {QSize(612, 792)}));
  FActions.UpdateActions();
  for (const char* name : {"GoToFirstPage", "GoToPrevPage", "GoToNextPage", "GoToLastPage"})
    EXPECT_FALSE(Enabled(name)) << name;
}

}  // namespace
