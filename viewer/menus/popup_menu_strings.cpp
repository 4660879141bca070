/*
 * Gives out display texts by identifier, registering the English defaults with the shared resource
 * repository on the first request. Besides the popup menus' captions, the table holds those of the
 * navigation pane, the labels of attachment hints and two messages about opening attachments.
 * Registration hangs on the first call of PopupMenuText, so code that reads these identifiers
 * straight from the repository has to be sure that call has happened.
 */
#include "viewer/menus/popup_menu_strings.h"

#include <mutex>

#include "platform/resource_strings.h"

// Takes an identifier, not the text itself. A caption added to a menu needs its entry in the table
// here too, as this is where the identifiers get their defaults.
QString PopupMenuText(const char* id) {
  // Static, so that all calls share one flag; a local one would register the table again at each
  // call.
  static std::once_flag registered;
  // Callers arriving at the same time wait until the registration is finished, so none looks up a
  // text in a half-filled table. If the registration throws, the flag stays unset and the next
  // call tries again.
  std::call_once(registered, [] {
    // Entries are kept apart even where their texts agree: the bookmark and the thumbnail menu
    // both say "Print Pages...", but each has its own identifier and can be given another text
    // alone. The hint labels end in a space that belongs to the text.
    TdxResourceStringsRepository::Instance().Register(
        "PDF Viewer",
        {{sdxPDFViewerPopupMenuCopyImage, "Copy Image"},
         {sdxPDFViewerPopupMenuCopyText, "Copy"},
         {sdxPDFViewerPopupMenuOpenAttachmentFileText, "Open File"},
         {sdxPDFViewerPopupMenuSaveAttachmentFileText, "Save Embedded File to Disk..."},
         {sdxPDFViewerActionSelectToolCaption, "Select Tool"},
         {sdxPDFViewerActionHandToolCaption, "Hand Tool"},
         {sdxPDFViewerActionZoomInCaption, "Zoom In"},
         {sdxPDFViewerActionZoomOutCaption, "Zoom Out"},
         {sdxPDFViewerActionZoomActualSizeCaption, "Actual Size"},
         {sdxPDFViewerActionZoomToPageLevelCaption, "Zoom to Page Level"},
         {sdxPDFViewerActionZoomFitWidthCaption, "Fit Width"},
         {sdxPDFViewerActionGoToPrevViewCaption, "Previous View"},
         {sdxPDFViewerActionGoToNextViewCaption, "Next View"},
         {sdxPDFViewerActionRotateClockwiseCaption, "Rotate Clockwise"},
         {sdxPDFViewerActionRotateCounterclockwiseCaption, "Rotate Counterclockwise"},
         {sdxPDFViewerPopupMenuPrint, "Print..."},
         {sdxPDFViewerActionFindCaption, "Find"},
         {sdxPDFViewerActionSelectAllCaption, "Select All"},
         {sdxPDFViewerPopupMenuDocumentProperties, "Document Properties..."},
         {sdxPDFViewerFindPanelPopupMenuCaseSensitive, "Case Sensitive"},
         {sdxPDFViewerFindPanelPopupMenuWholeWords, "Whole Words Only"},
         {sdxPDFViewerBookmarkPopupMenuGoToBookmark, "Go to Bookmark"},
         {sdxPDFViewerBookmarkPopupMenuPrintPages, "Print Pages..."},
         {sdxPDFViewerBookmarkPopupMenuPrintSections, "Print Sections..."},
         {sdxPDFViewerBookmarksOptionsPopupMenuExpandCurrentBookmark, "Expand Current Bookmark"},
         {sdxPDFViewerBookmarksOptionsPopupMenuCollapseTopLevelBookmarks,
          "Collapse Top-Level Bookmarks"},
         {sdxPDFViewerBookmarksOptionsPopupMenuExpandTopLevelBookmarks,
          "Expand Top-Level Bookmarks"},
         {sdxPDFViewerBookmarksOptionsPopupMenuHideAfterUse, "Hide After Use"},
         {sdxPDFViewerBookmarksOptionsPopupMenuTextSize, "Text Size"},
         {sdxPDFViewerBookmarksOptionsPopupMenuSmallTextSize, "Small"},
         {sdxPDFViewerBookmarksOptionsPopupMenuMediumTextSize, "Medium"},
         {sdxPDFViewerBookmarksOptionsPopupMenuLargeTextSize, "Large"},
         {sdxPDFViewerThumbnailPopupMenuRotatePages, "Rotate Pages..."},
         {sdxPDFViewerThumbnailPopupMenuPrintPages, "Print Pages..."},
         {sdxPDFViewerThumbnailPopupMenuEnlargePageThumbnails, "Enlarge Page Thumbnails"},
         {sdxPDFViewerThumbnailPopupMenuReducePageThumbnails, "Reduce Page Thumbnails"},
         {sdxPDFViewerNavigationPaneThumbnailsCaption, "Page Thumbnails"},
         {sdxPDFViewerNavigationPaneBookmarksCaption, "Bookmarks"},
         {sdxPDFViewerNavigationPaneAttachmentsCaption, "Attachments"},
         {sdxPDFViewerNavigationPaneHide, "Hide"},
         {sdxPDFViewerNavigationPaneExpand, "Expand"},
         {sdxPDFViewerNavigationPaneCollapse, "Collapse"},
         {sdxPDFViewerNavigationPaneOptions, "Options"},
         {sdxPDFViewerNavigationPaneExpandCurrentBookmark, "Expand current bookmark"},
         {sdxPDFViewerNavigationPaneZoomPageThumbnails, "Zoom page thumbnails"},
         {sdxPDFViewerNavigationPaneOpenAttachment, "Open file in its native application"},
         {sdxPDFViewerNavigationPaneSaveAttachment, "Save attachment"},
         {sdxPDFViewerAttachmentHintName, "Name: "},
         {sdxPDFViewerAttachmentHintDescription, "Description: "},
         {sdxPDFViewerAttachmentHintModified, "Modified: "},
         {sdxPDFViewerAttachmentHintSize, "Size: "},
         {sdxPDFViewerAttachmentMayExecute,
          "The attachment may be a program or a script that runs when it is opened:"},
         {sdxPDFViewerAttachmentCannotOpen, "No application on this system can open the file:"}});
  });
  // Looked up at each call and not kept here, so a menu built at its pop-up takes the text the
  // repository gives at that moment. The conversion reads the bytes as UTF-8.
  return QString::fromStdString(TdxResourceStringsRepository::Instance().GetText(id));
}
