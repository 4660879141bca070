/*
 * Fills the viewer's context menus and carries out their commands. Each class pairs
 * PopulateMenuItems, which reads the viewer's state to decide what is present, enabled or checked,
 * with ExecuteCommand, which fetches the objects it needs again when the command runs. Command
 * numbers belong to one menu and its descendants: 1 copies in the image menu, saves in the
 * attachment menu and zooms in in the page menu. A number changed in one of the two methods must
 * be changed in the other.
 */
#include "viewer/menus/viewer_popup_menus.h"

#include "pdf/document/model/markup_annotation.h"
#include "viewer/dialogs/document_properties_dialog.h"
#include "viewer/document_hit_test.h"
#include "viewer/find_panel.h"
#include "viewer/menus/popup_menu_strings.h"
#include "viewer/navigation/navigation_pane.h"
#include "viewer/navigation/navigation_pane_pages.h"
#include "viewer/pdf_viewer.h"
#include "viewer/selection_controller.h"
#include "viewer/viewer_controller.h"

// Image and text.

void TdxPDFViewerImagePopupMenu::PopulateMenuItems() {
  // The item stays visible but disabled when copying is not possible.
  AddMenuItem(GetCopyCaption(), 1, -1, Viewer()->CanCopy(), "COPY");
}

// The point where the text menu differs; the item and its command are shared.
const char* TdxPDFViewerImagePopupMenu::GetCopyCaption() const {
  return sdxPDFViewerPopupMenuCopyImage;
}

// The right to copy is checked again here, since a command can be run without the menu's disabled
// state standing in the way.
void TdxPDFViewerImagePopupMenu::ExecuteCommand(uint16_t, uint16_t) {
  // Any command copies.
  if (Viewer()->CanCopy() && Viewer()->Controller()->SelectionController())
    Viewer()->Controller()->SelectionController()->CopyToClipboard();
}

// Only the caption changes: the selection controller copies whatever is selected, text or image.
const char* TdxPDFViewerTextPopupMenu::GetCopyCaption() const {
  return sdxPDFViewerPopupMenuCopyText;
}

// Attachments.

TdxPDFFileAttachment* TdxPDFViewerAttachmentPopupMenu::GetAttachment() const {
  // The cast gives null both when nothing was hit and when the hit annotation is of another kind,
  // so either case ends as no attachment.
  auto* annotation =
      dynamic_cast<TdxPDFFileAttachmentAnnotation*>(Viewer()->Controller()->HitTest().Attachment());
  return annotation ? annotation->Attachment() : nullptr;
}

void TdxPDFViewerAttachmentPopupMenu::PopulateMenuItems() {
  AddMenuItem(sdxPDFViewerPopupMenuOpenAttachmentFileText, 0, -1, true, "OPENFILE");
  AddMenuItem(sdxPDFViewerPopupMenuSaveAttachmentFileText, 1, -1, true, "SAVEFILE");
}

void TdxPDFViewerAttachmentPopupMenu::ExecuteCommand(uint16_t command, uint16_t) {
  // GetAttachment is virtual and is asked only now, so the same two commands serve the page and
  // the navigation pane's list.
  if (command == 0) Viewer()->OpenAttachment(GetAttachment());
  if (command == 1) Viewer()->SaveAttachment(GetAttachment());
}

// Takes the focused entry of the list instead of the hit test; without a navigation pane there is
// none.
TdxPDFFileAttachment* TdxPDFViewerNavigationPaneAttachmentPopupMenu::GetAttachment() const {
  TdxPDFViewerNavigationPane* pane = Viewer()->NavigationPane();
  return pane ? pane->Attachments().FocusedAttachment() : nullptr;
}

// The page menu.

void TdxPDFViewerPagePopupMenu::PopulateMenuItems() {
  TdxPDFCustomViewer* viewer = Viewer();
  // Both tool items read the same flag, so exactly one of them is checked.
  SetChecked(AddMenuItem(sdxPDFViewerActionSelectToolCaption, 13, -1, true, "SELECTTOOL"),
             !viewer->HandTool());
  SetChecked(AddMenuItem(sdxPDFViewerActionHandToolCaption, 12, -1, true, "HANDTOOL"),
             viewer->HandTool());
  AddSeparator();
  // Each zoom item is disabled once the factor has reached the limit on its side.
  AddMenuItem(sdxPDFViewerActionZoomInCaption, 1, -1,
              viewer->ZoomFactor() < viewer->LargestZoomFactor(), "ZOOMIN");
  AddMenuItem(sdxPDFViewerActionZoomOutCaption, 2, -1,
              viewer->ZoomFactor() > viewer->MinZoomFactor(), "ZOOMOUT");
  AddSeparator();
  // This mark follows the factor while the next two follow the mode, so Actual Size can be checked
  // together with Fit Width when fitting comes to exactly 100 percent.
  SetChecked(AddMenuItem(sdxPDFViewerActionZoomActualSizeCaption, 3, -1, true, "ACTUALSIZE"),
             viewer->ZoomFactor() == 100);
  SetChecked(AddMenuItem(sdxPDFViewerActionZoomToPageLevelCaption, 4),
             viewer->ZoomMode() == pzmPages);
  SetChecked(AddMenuItem(sdxPDFViewerActionZoomFitWidthCaption, 5),
             viewer->ZoomMode() == pzmPageWidth);
  // View items that lead nowhere are left out, not disabled; with neither, the whole group is
  // missing.
  if (viewer->CanGoToPrevView() || viewer->CanGoToNextView()) {
    AddSeparator();
    if (viewer->CanGoToPrevView())
      AddMenuItem(sdxPDFViewerActionGoToPrevViewCaption, 10, -1, true, "PREVIOUSVIEW");
    if (viewer->CanGoToNextView())
      AddMenuItem(sdxPDFViewerActionGoToNextViewCaption, 11, -1, true, "NEXTVIEW");
  }
  AddSeparator();
  AddMenuItem(sdxPDFViewerActionRotateClockwiseCaption, 8, -1, true, "ROTATECLOCKWISE");
  AddMenuItem(sdxPDFViewerActionRotateCounterclockwiseCaption, 9, -1, true,
              "ROTATECOUNTERCLOCKWISE");
  // The group mark stands; it shows only when an item follows.
  AddSeparator();
  if (viewer->CanPrint()) AddMenuItem(sdxPDFViewerPopupMenuPrint, 6, -1, true, "PRINT");
  if (viewer->CanUseFindPanel())
    SetChecked(AddMenuItem(sdxPDFViewerActionFindCaption, 15, -1, true, "FIND"),
               viewer->IsFindPanelVisible());
  if (viewer->IsDocumentLoaded()) {
    AddSeparator();
    AddMenuItem(sdxPDFViewerActionSelectAllCaption, 14, -1, true, "SELECTALL");
  }
  AddSeparator();
  // Added under all conditions. With no printing, no find panel and no document, the two marks
  // before it merge into one separator.
  AddMenuItem(sdxPDFViewerPopupMenuDocumentProperties, 7);
}

void TdxPDFViewerPagePopupMenu::ExecuteCommand(uint16_t command, uint16_t) {
  TdxPDFCustomViewer* viewer = Viewer();
  // The numbers are those given in PopulateMenuItems and do not follow the order on screen: Select
  // Tool comes first there and is 13.
  switch (command) {
    case 1:
      viewer->ZoomIn();
      break;
    case 2:
      viewer->ZoomOut();
      break;
    case 3:
      viewer->OptionsZoom()->SetZoomFactor(100);
      break;
    case 4:
      viewer->SetZoomMode(pzmPages);
      break;
    case 5:
      viewer->SetZoomMode(pzmPageWidth);
      break;
    case 6:
      viewer->ShowPrintForm();
      break;
    case 7:
      ShowDocumentPropertiesDialog(viewer);
      break;
    case 8:
      viewer->RotateClockwise();
      break;
    case 9:
      viewer->RotateCounterclockwise();
      break;
    case 10:
      viewer->GoToPrevView();
      break;
    case 11:
      viewer->GoToNextView();
      break;
    case 12:
      viewer->SetHandTool(true);
      break;
    case 13:
      viewer->SetHandTool(false);
      break;
    case 14:
      viewer->SelectAll();
      break;
    case 15:
      // One command both opens and closes the panel, going by its state now; the item's check mark
      // shows the same state.
      if (viewer->IsFindPanelVisible())
        viewer->HideFindPanel();
      else
        viewer->ShowFindPanel();
      break;
    default:
      break;
  }
}

// The find panel's options.

void TdxPDFViewerFindPanelOptionsPopupMenu::PopulateMenuItems() {
  TdxPDFViewerOptionsFindPanel& options = Viewer()->OptionsFindPanel();
  SetChecked(AddMenuItem(sdxPDFViewerFindPanelPopupMenuCaseSensitive, 0), options.CaseSensitive());
  SetChecked(AddMenuItem(sdxPDFViewerFindPanelPopupMenuWholeWords, 1), options.WholeWords());
}

void TdxPDFViewerFindPanelOptionsPopupMenu::ExecuteCommand(uint16_t command, uint16_t) {
  TdxPDFViewerOptionsFindPanel& options = Viewer()->OptionsFindPanel();
  // Turns over the option's present value, so the check mark needs no passing along.
  if (command == 0) options.SetCaseSensitive(!options.CaseSensitive());
  if (command == 1) options.SetWholeWords(!options.WholeWords());
}

// Bookmarks.

TdxPDFViewerBookmarks* TdxPDFViewerBookmarkPopupMenu::Page() const {
  // The viewer may have no navigation pane; both methods that use the page have to allow for null.
  TdxPDFViewerNavigationPane* pane = Viewer()->NavigationPane();
  return pane ? &pane->Bookmarks() : nullptr;
}

void TdxPDFViewerBookmarkPopupMenu::PopulateMenuItems() {
  TdxPDFViewerBookmarks* page = Page();
  const bool selection = page && page->HasSelection();
  // Without a selected bookmark this item remains, disabled, while the two print items below
  // disappear.
  AddMenuItem(sdxPDFViewerBookmarkPopupMenuGoToBookmark, 1, -1, selection);
  if (Viewer()->CanPrint() && selection) {
    AddMenuItem(sdxPDFViewerBookmarkPopupMenuPrintPages, 2);
    AddMenuItem(sdxPDFViewerBookmarkPopupMenuPrintSections, 3);
  }
}

// Commands 1 to 3 are taken here; the options menu derived from this class uses 10 to 15 for its
// own items, so the two sets do not meet.
void TdxPDFViewerBookmarkPopupMenu::ExecuteCommand(uint16_t command, uint16_t) {
  TdxPDFViewerBookmarks* page = Page();
  if (!page) return;
  if (command == 1) page->GoToBookmark();
  if (command == 2) page->PrintPages();
  if (command == 3) page->PrintSections();
}

void TdxPDFViewerBookmarksPageOptionsPopupMenu::PopulateMenuItems() {
  TdxPDFViewerBookmarks* page = Page();
  // Leaves the list empty, and Popup then shows no menu at all.
  if (!page) return;
  TdxPDFViewerOptionsBookmarks& options = page->BookmarksOptions();
  AddMenuItem(sdxPDFViewerBookmarksOptionsPopupMenuExpandCurrentBookmark, 11, -1,
              page->CanExpandCurrentBookmark());
  AddSeparator();
  // Two captions for one command: which one shows depends on whether anything is expanded, and
  // command 10 leaves the direction to the page.
  AddMenuItem(page->IsAnyBookmarkExpanded()
                  ? sdxPDFViewerBookmarksOptionsPopupMenuCollapseTopLevelBookmarks
                  : sdxPDFViewerBookmarksOptionsPopupMenuExpandTopLevelBookmarks,
              10, -1, !page->IsEmpty());
  AddSeparator();
  SetChecked(AddMenuItem(sdxPDFViewerBookmarksOptionsPopupMenuHideAfterUse, 12),
             options.HideAfterUse());
  AddSeparator();
  // The returned index is the parent of the three sizes below, so the sub-menu has to be added
  // before them.
  const int textSize = AddSubMenu(sdxPDFViewerBookmarksOptionsPopupMenuTextSize);
  // The sizes are numbered against their order on screen: small is 15, medium 14, large 13.
  SetChecked(AddMenuItem(sdxPDFViewerBookmarksOptionsPopupMenuSmallTextSize, 15, textSize),
             options.TextSize() == btsSmall);
  SetChecked(AddMenuItem(sdxPDFViewerBookmarksOptionsPopupMenuMediumTextSize, 14, textSize),
             options.TextSize() == btsMedium);
  SetChecked(AddMenuItem(sdxPDFViewerBookmarksOptionsPopupMenuLargeTextSize, 13, textSize),
             options.TextSize() == btsLarge);
  // The mark is still pending when the base class adds its first item, so Go to Bookmark opens the
  // new group.
  AddSeparator();
  TdxPDFViewerBookmarkPopupMenu::PopulateMenuItems();
}

void TdxPDFViewerBookmarksPageOptionsPopupMenu::ExecuteCommand(uint16_t command, uint16_t data) {
  TdxPDFViewerBookmarks* page = Page();
  if (!page) return;
  TdxPDFViewerOptionsBookmarks& options = page->BookmarksOptions();
  switch (command) {
    case 10:
      page->ExpandCollapseTopLevelBookmarks();
      break;
    case 11:
      page->ExpandCurrentBookmark();
      break;
    case 12:
      options.SetHideAfterUse(!options.HideAfterUse());
      break;
    case 13:
      options.SetTextSize(btsLarge);
      break;
    case 14:
      options.SetTextSize(btsMedium);
      break;
    case 15:
      options.SetTextSize(btsSmall);
      break;
    default:
      // What is not an option belongs to the inherited items; without this call they would be
      // shown but do nothing.
      TdxPDFViewerBookmarkPopupMenu::ExecuteCommand(command, data);
      break;
  }
}

// Thumbnails.

TdxPDFViewerThumbnails* TdxPDFViewerThumbnailsPopupMenu::Page() const {
  TdxPDFViewerNavigationPane* pane = Viewer()->NavigationPane();
  return pane ? &pane->Thumbnails() : nullptr;
}

void TdxPDFViewerThumbnailsPopupMenu::PopulateMenuItems() {
  TdxPDFViewerThumbnails* page = Page();
  // As with the bookmarks, no page means no items and so no menu.
  if (!page) return;
  AddMenuItem(sdxPDFViewerThumbnailPopupMenuRotatePages, 3);
  AddSeparator();
  if (Viewer()->CanPrint()) {
    AddMenuItem(sdxPDFViewerThumbnailPopupMenuPrintPages, 1);
    // Inside the condition, as the mark set before Print already serves the size items when Print
    // is missing; either way one line stands above them.
    AddSeparator();
  }
  // The two size items are disabled separately, each when the page can go no further its way.
  AddMenuItem(sdxPDFViewerThumbnailPopupMenuEnlargePageThumbnails, 0, -1,
              page->CanEnlargePageThumbnails());
  AddMenuItem(sdxPDFViewerThumbnailPopupMenuReducePageThumbnails, 2, -1,
              page->CanReducePageThumbnails());
}

// On screen the commands run 3, 1, 0, 2; the numbers carry no order, they only tie an item to its
// action.
void TdxPDFViewerThumbnailsPopupMenu::ExecuteCommand(uint16_t command, uint16_t) {
  TdxPDFViewerThumbnails* page = Page();
  if (!page) return;
  if (command == 0) page->EnlargePageThumbnails();
  if (command == 1) page->PrintPages();
  if (command == 2) page->ReducePageThumbnails();
  if (command == 3) page->RotatePages();
}
