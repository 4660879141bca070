/*
 * Checks the viewer's popup menus by turning their items into lines of text and comparing these
 * with the lines expected for the viewer's present state. The tests load a generated document,
 * change the zoom, the selection or the handlers, or run a menu command by its number, then
 * describe the menu again, so that a command's effect shows in the next listing. Print commands
 * end in a callback that records page numbers, which lets the tests compare the exact pages. The
 * menus are locals that point to the fixture's viewer, so they are gone before it is.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "tests/viewer/navigation/navigation_fixture.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/find_panel.h"
#include "viewer/menus/viewer_popup_menus.h"
#include "viewer/navigation/navigation_pane.h"
#include "viewer/navigation/navigation_pane_pages.h"
#include "viewer/navigation/page_thumbnail_viewer.h"

namespace {

// Each item as "<cmd> <caption>", with "| " before a group's first item, "  "
// before a sub-menu's items, " -" after a disabled one and " *" after a
// checked one.
std::vector<std::string> Describe(TdxPDFViewerCustomPopupMenu& menu) {
  // Run on every call, so that one menu object can be described before and after a change of
  // state.
  menu.Initialize();
  std::vector<std::string> result;
  for (const TdxPDFViewerPopupMenuItem& item : menu.Items()) {
    std::string text = item.BeginGroup ? "| " : "";
    // A negative Parent marks a top-level item. The indent goes before the group mark, so a group
    // starting inside a sub-menu would read "  | ".
    if (item.Parent >= 0) text = "  " + text;
    text += item.IsSubMenu ? std::string(">") : std::to_string(item.Command);
    text += " " + item.Caption.toStdString();
    if (!item.Enabled) text += " -";
    if (item.Checked) text += " *";
    result.push_back(text);
  }
  return result;
}

using TLines = std::vector<std::string>;

// Each test gets its own viewer and folder. Loading is a separate call rather than part of the
// set-up, so a menu can also be examined while no document is open.
class PopupMenus : public ::testing::Test {
 protected:
  void Load(bool outline = true) {
    FViewer.OptionsNavigationPane().SetVisible(true);
    ShowViewer(FViewer, 900, 700);
    FViewer.LoadFromFile(WriteNavigationFixture(FFolder, 12, outline, {{"a.txt", "a", ""}}));
  }

  // Declared before the viewer and so destroyed after it: the folder with the loaded file outlasts
  // the viewer.
  QTemporaryDir FFolder;
  TdxPDFViewer FViewer;
};

TEST_F(PopupMenus, PageMenuFollowsTheViewersState) {
  TdxPDFViewerPagePopupMenu menu(&FViewer);
  // No document: no print, find or select all; no views.
  EXPECT_EQ(Describe(menu), (TLines{"13 Select Tool *", "12 Hand Tool", "| 1 Zoom In", "2 Zoom Out",
                                    "| 3 Actual Size *", "4 Zoom to Page Level", "5 Fit Width",
                                    "| 8 Rotate Clockwise", "9 Rotate Counterclockwise",
                                    "| 7 Document Properties..."}));
  Load();
  // An empty handler is enough: the menu offers Print when one is set, whatever it does.
  FViewer.OnShowPrintForm = [](TdxPDFCustomViewer*) {};
  // At the largest factor Zoom In stays listed but disabled, and Actual Size loses its check mark.
  FViewer.OptionsZoom()->SetZoomFactor(FViewer.MaxZoomFactor());
  menu.ExecuteCommand(12);
  FViewer.ShowFindPanel();
  EXPECT_EQ(Describe(menu),
            (TLines{"13 Select Tool", "12 Hand Tool *", "| 1 Zoom In -", "2 Zoom Out",
                    "| 3 Actual Size", "4 Zoom to Page Level", "5 Fit Width", "| 10 Previous View",
                    "| 8 Rotate Clockwise", "9 Rotate Counterclockwise", "| 6 Print...",
                    "15 Find *", "| 14 Select All", "| 7 Document Properties..."}));
  // No printing: Find follows the rotation after one separator.
  FViewer.OnShowPrintForm = nullptr;
  // The panel is open here, so the command closes it. The search below needs the exact text "| 15
  // Find", which a remaining check mark would not match.
  menu.ExecuteCommand(15);
  menu.ExecuteCommand(3);
  const TLines lines = Describe(menu);
  const auto find = std::find(lines.begin(), lines.end(), "| 15 Find");
  ASSERT_NE(find, lines.end());
  EXPECT_EQ(*(find - 1), "9 Rotate Counterclockwise");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "| 3 Actual Size *"), lines.end());
  // The built Qt menu has one separator per group and the commands as data.
  QMenu qmenu;
  menu.BuildMenu(qmenu);
  int separators = 0;
  // Adds one for each separator. The groups starting at commands 1, 3, 10, 8, 15, 14 and 7 give
  // seven; the first group, the tools, has none before it.
  for (QAction* action : qmenu.actions()) separators += action->isSeparator();
  EXPECT_EQ(separators, 7);
}

TEST_F(PopupMenus, AttachmentTextImageAndFindPanelMenus) {
  Load();
  TdxPDFViewerTextPopupMenu text(&FViewer);
  TdxPDFViewerImagePopupMenu image(&FViewer);
  TdxPDFViewerAttachmentPopupMenu attachment(&FViewer);
  TdxPDFViewerFindPanelOptionsPopupMenu find(&FViewer);
  EXPECT_EQ(Describe(text), (TLines{"1 Copy"}));
  EXPECT_EQ(Describe(image), (TLines{"1 Copy Image"}));
  EXPECT_EQ(Describe(attachment), (TLines{"0 Open File", "1 Save Embedded File to Disk..."}));
  // With no attachment given to it, the menu still lists both commands.
  EXPECT_EQ(attachment.GetAttachment(), nullptr);
  EXPECT_EQ(Describe(find), (TLines{"0 Case Sensitive", "1 Whole Words Only"}));
  find.ExecuteCommand(1);
  EXPECT_EQ(Describe(find), (TLines{"0 Case Sensitive", "1 Whole Words Only *"}));
  // The pane's attachment menu acts on the focused attachment.
  TdxPDFViewerNavigationPaneAttachmentPopupMenu paneAttachment(&FViewer);
  EXPECT_EQ(paneAttachment.GetAttachment(), nullptr);
  TdxPDFViewerAttachmentFileList& list = FViewer.NavigationPane()->Attachments().FileList();
  // Making a row current is what focuses an attachment; row 0 is the single a.txt that Load puts
  // in the document.
  list.setCurrentIndex(list.model()->index(0, 0));
  EXPECT_NE(paneAttachment.GetAttachment(), nullptr);
}

TEST_F(PopupMenus, BookmarkMenusFollowTheTree) {
  Load();
  FViewer.OnShowPrintForm = [](TdxPDFCustomViewer*) {};
  TdxPDFViewerBookmarks& bookmarks = FViewer.NavigationPane()->Bookmarks();
  TdxPDFViewerBookmarkPopupMenu bookmark(&FViewer);
  TdxPDFViewerBookmarksPageOptionsPopupMenu options(&FViewer);
  // Gives a known start, whatever loading selected or expanded. With nothing selected, the print
  // commands are left out even though a print handler is set.
  bookmarks.Tree().clearSelection();
  bookmarks.Tree().collapseAll();
  EXPECT_EQ(Describe(bookmark), (TLines{"1 Go to Bookmark -"}));
  EXPECT_EQ(Describe(options),
            (TLines{"11 Expand Current Bookmark -", "| 10 Expand Top-Level Bookmarks",
                    "| 12 Hide After Use", "| > Text Size", "  15 Small *", "  14 Medium",
                    "  13 Large", "| 1 Go to Bookmark -"}));
  // Row 0 is bookmark A, which goes to page 2. Expanding it below disables command 11 and turns
  // command 10 from Expand into Collapse.
  bookmarks.Tree().setCurrentIndex(bookmarks.Tree().model()->index(0, 0));
  options.ExecuteCommand(11);
  options.ExecuteCommand(12);
  options.ExecuteCommand(13);
  EXPECT_EQ(
      Describe(options),
      (TLines{"11 Expand Current Bookmark -", "| 10 Collapse Top-Level Bookmarks",
              "| 12 Hide After Use *", "| > Text Size", "  15 Small", "  14 Medium", "  13 Large *",
              "| 1 Go to Bookmark", "2 Print Pages...", "3 Print Sections..."}));
  // Printing a bookmark's section prints exactly its pages.
  std::vector<int> printed;
  FViewer.OnPrintPages = [&](TdxPDFCustomViewer*, const std::vector<int>& pages) {
    printed = pages;
  };
  options.ExecuteCommand(3);
  // Page numbers count from 1. A starts on page 2 and the next bookmark at its level, B, on page
  // 8, so the section is 2 to 7.
  EXPECT_EQ(printed, (std::vector<int>{2, 3, 4, 5, 6, 7}));
  options.ExecuteCommand(2);
  // Without sections, A brings its own page and those of its chain of first children, A1 and A1a:
  // 2, 3 and 4.
  EXPECT_EQ(printed, (std::vector<int>{2, 3, 4}));
  options.ExecuteCommand(1);
  // The viewer's index counts from 0, so A's page 2 is index 1.
  EXPECT_EQ(FViewer.CurrentPageIndex(), 1);
}

TEST_F(PopupMenus, ThumbnailsMenuPrintsAndRotatesTheSelectedPages) {
  Load();
  TdxPDFViewerThumbnails& thumbnails = FViewer.NavigationPane()->Thumbnails();
  TdxPDFViewerThumbnailsPopupMenu menu(&FViewer);
  EXPECT_EQ(Describe(menu), (TLines{"3 Rotate Pages...", "| 0 Enlarge Page Thumbnails",
                                    "2 Reduce Page Thumbnails -"}));
  FViewer.OnShowPrintForm = [](TdxPDFCustomViewer*) {};
  // In steps of 50, as Reduce takes below, sixteen lead from 160 to 960; the seventeenth would
  // give 1010 and is held at 1000, which disables Enlarge.
  for (int i = 0; i < 17; ++i) menu.ExecuteCommand(0);
  EXPECT_EQ(thumbnails.ThumbnailViewer().ThumbnailSize(), 1000);
  EXPECT_EQ(Describe(menu), (TLines{"3 Rotate Pages...", "| 1 Print Pages...",
                                    "| 0 Enlarge Page Thumbnails -", "2 Reduce Page Thumbnails"}));
  menu.ExecuteCommand(2);
  EXPECT_EQ(thumbnails.ThumbnailViewer().ThumbnailSize(), 950);
  std::vector<int> printed;
  FViewer.OnPrintPages = [&](TdxPDFCustomViewer*, const std::vector<int>& pages) {
    printed = pages;
  };
  // Zero-based and out of order on purpose: the pages must reach the print handler ascending and
  // counted from 1.
  thumbnails.ThumbnailViewer().SetSelectedPages({4, 0, 2});
  menu.ExecuteCommand(1);
  EXPECT_EQ(printed, (std::vector<int>{1, 3, 5}));
}

}  // namespace
