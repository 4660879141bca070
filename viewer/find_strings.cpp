/*
 * Looks up the viewer's selection and search texts by id, registering the English defaults before
 * the first lookup.
 */
#include "viewer/find_strings.h"

#include <mutex>

#include "platform/resource_strings.h"

// Registration has to precede GetText, and call_once makes concurrent first callers wait for it.
// Later calls go straight to the lookup, so a replaced text shows on the next call; callers should
// not cache the result.
QString FindText(const char* id) {
  static std::once_flag registered;
  std::call_once(registered, [] {
    TdxResourceStringsRepository::Instance().Register(
        "PDF Viewer", {{sdxPDFViewerTextSearchingNoMatchesFoundMessage,
                        "Finished searching the document. No matches were found."},
                       {sdxPDFViewerTextSearchingCompleteMessage,
                        "Finished searching the document. No more matches were found."},
                       {sdxPDFViewerFindPanelFindCaption, "Search"},
                       {sdxPDFViewerFindPanelNextButtonCaption, "Next"},
                       {sdxPDFViewerFindPanelPreviousButtonCaption, "Previous"},
                       {sdxPDFViewerFindPanelOptionsCaseSensitive, "Case Sensitive"},
                       {sdxPDFViewerFindPanelOptionsWholeWords, "Whole Words"}});
  });
  return QString::fromStdString(TdxResourceStringsRepository::Instance().GetText(id));
}
