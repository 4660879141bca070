/*
 * Finds the annotation that Tab or Shift+Tab leads to; moving the focus is left to the caller. A
 * step of +1 or -1 steers the whole search, first inside the focused annotation's page, then page
 * by page with wrapping. Each page's list is built afresh from its cells. With nothing focused,
 * the search starts at the stored last page.
 */
#include "viewer/tab_navigation_controller.h"

#include <algorithm>

#include "viewer/pdf_viewer.h"
#include "viewer/viewer_controller.h"
#include "viewer/viewer_page.h"

std::vector<const TdxPDFDictionary*> TdxPDFViewerTabNavigationController::PageAnnotations(
    int pageIndex) const {
  std::vector<const TdxPDFDictionary*> list;
  if (pageIndex < 0 || pageIndex >= FViewer->PageCount()) return list;
  auto* page = static_cast<TdxPDFViewerPage*>(FViewer->Page(pageIndex));
  for (const auto& cell : page->Cells())
    if (cell->CanFocus() && cell->AnnotationKey()) list.push_back(cell->AnnotationKey());
  return list;
}

TdxPDFViewerTabNavigationController::TTarget TdxPDFViewerTabNavigationController::EdgeOfPageFrom(
    int pageIndex, int step, bool includeStart) const {
  const int count = FViewer->PageCount();
  if (count == 0) return {};
  const int first = step > 0 ? 0 : count - 1;
  int page = includeStart ? pageIndex : pageIndex + step;
  if (page < 0 || page >= count) page = first;
  // The count limits the walk to one round, so a document without focusable annotations ends in an
  // invalid target. Without includeStart the starting page comes last: index 2 of 3 pages, step
  // +1, visits 0, 1, 2.
  for (int visited = 0; visited < count; ++visited) {
    std::vector<const TdxPDFDictionary*> list = PageAnnotations(page);
    if (!list.empty()) return {page, step > 0 ? list.front() : list.back()};
    page += step;
    if (page < 0 || page >= count) page = first;
  }
  return {};
}

TdxPDFViewerTabNavigationController::TTarget TdxPDFViewerTabNavigationController::GetTabNext(
    int step) const {
  TdxPDFViewerController* controller = FViewer->Controller();
  const TdxPDFDictionary* focused = controller->FocusedAnnotationKey();
  if (focused) {
    int pageIndex = controller->FocusedPageIndex();
    std::vector<const TdxPDFDictionary*> list = PageAnnotations(pageIndex);
    if (!list.empty()) {
      auto found = std::find(list.begin(), list.end(), focused);
      if (found == list.end()) return {};
      long next = (found - list.begin()) + step;
      if (next >= 0 && next < static_cast<long>(list.size())) return {pageIndex, list[next]};
    }
    return EdgeOfPageFrom(pageIndex, step, false);
  }
  int start = FLastPageIndex;
  // Here -1 means no last page, so the search enters at the document's edge.
  if (start == -1) start = step > 0 ? 0 : FViewer->PageCount() - 1;
  return EdgeOfPageFrom(start, step, true);
}
