/*
 * Decides which pages need rendering, feeds them one by one to RenderPage, and paints what the
 * cache has meanwhile. Update collects the visible pages and the prefetch rows around them with
 * their factors; UpdateQueue passes this wanted set to FStorage and queues the pages it cannot
 * serve. A timer drives ProcessQueue, which takes one page per call and, when there are no tasks,
 * packs document content and releases that of far pages. Descendants change how a page is
 * rendered, cancelled or drawn through the virtual methods.
 */
#include "viewer/render/document_viewer_renderer.h"

#include <QPainter>
#include <algorithm>
#include <map>

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "viewer/document_custom_viewer.h"
#include "viewer/render/far_content_release.h"
#include "viewer/render/render_factor.h"

TdxPDFDocumentViewerCustomRenderer::TdxPDFDocumentViewerCustomRenderer(
    TdxPDFDocumentCustomViewer* viewer)
    : FViewer(viewer) {
  // Going through a lambda makes the virtual call when pages leave, by which time a descendant's
  // CancelRendering is in place.
  FStorage.OnCancelRendering = [this](const std::vector<int>& pages) { CancelRendering(pages); };
  FTimer = std::make_unique<TcxTimer>();
  FTimer->SetInterval(10);
  FTimer->OnTimer = [this] { ProcessQueue(); };
  if (!viewer->IsDestroying()) FTimer->SetEnabled(true);
}

TdxPDFDocumentViewerCustomRenderer::~TdxPDFDocumentViewerCustomRenderer() = default;

float TdxPDFDocumentViewerCustomRenderer::GetScaleFactor(int) const {
  TdxPDFViewerCustomDocumentState* state = FViewer->DocumentState();
  return state ? state->ScaleFactor().X : 1.0f;
}

bool TdxPDFDocumentViewerCustomRenderer::CanRender(const TdxPDFRenderTaskInfo&) {
  return FViewer->ForceUpdate() && !FViewer->IsZooming() && !FViewer->IsAnimatedScrolling();
}

// True means finished, also when there is no document to pack; on false ProcessQueue keeps the
// request and tries again at a later call.
bool TdxPDFDocumentViewerCustomRenderer::TryPackDocumentContent() {
  if (FViewer->IsDestroying() || !FViewer->Document()) return true;
  ReleaseFarContentWhenMoved();
  TdxPDFPageList* pages =
      FViewer->Document()->Catalog() ? FViewer->Document()->Catalog()->Pages() : nullptr;
  for (int i = 0; pages && i < pages->Count(); ++i) pages->GetPage(i)->PackRecognizedContent();
  return true;
}

void TdxPDFDocumentViewerCustomRenderer::Clear() {
  FQueue.clear();
  FWantedFactors.clear();
  FStorage.Clear();
  // With -1 here, the next Update that finds a visible page cannot take its early return, even if
  // the same pages are shown again.
  FStartVisiblePageIndex = FEndVisiblePageIndex = -1;
  FReleasedFirst = FReleasedLast = -1;
}

void TdxPDFDocumentViewerCustomRenderer::Update(bool force) {
  if (FViewer->PageCount() == 0) return;
  // Up to the early return this holds the visible pages alone; prefetched pages join afterwards,
  // so they play no part in the comparison.
  std::map<int, float> wanted;
  int first = -1, last = -1;
  for (int i = 0; i < FViewer->PageCount(); ++i) {
    if (!FViewer->IsPageVisible(i)) continue;
    if (first < 0) first = i;
    last = std::max(last, i);
    if (!wanted.count(i)) wanted[i] = OnGetRenderFactor ? OnGetRenderFactor(i) : 1.0f;
  }
  // The same pages at the same factors: nothing to do. (A zoom keeps the
  // visible pages but changes their factors, so it goes on; so does a move
  // within a page drawn in parts beyond the part drawn.)
  if (!force && first == FStartVisiblePageIndex && last == FEndVisiblePageIndex &&
      SameFactors(wanted) && ShownPartsHeld(wanted))
    return;
  FStartVisiblePageIndex = first;
  FEndVisiblePageIndex = last;
  // Far content is measured from the first pages shown.
  if (FReleasedFirst < 0 && first >= 0) {
    FReleasedFirst = first;
    FReleasedLast = last;
  }
  const TdxPreviewPagesRowList& rows = FViewer->PagesRows();
  auto addRows = [&](int pageIndex, int direction) {
    int row = rows.IndexOfPage(pageIndex);
    if (row < 0) return;
    for (int k = 1; k <= GetPrefetchRowCount(); ++k) {
      // Near either end the clamp yields the last valid row again: with 10 rows, starting from row
      // 8 and going down two, the targets are 9 and 9. The count check then skips pages already
      // present.
      int target = std::clamp(row + direction * k, 0, rows.Count() - 1);
      for (int i = rows[target].StartIndex; i <= rows[target].FinishIndex; ++i)
        if (!wanted.count(i)) wanted[i] = OnGetRenderFactor ? OnGetRenderFactor(i) : 1.0f;
    }
  };
  // With nothing visible the list stays empty, and UpdateQueue then makes every page leave the
  // wanted set.
  if (first >= 0) {
    addRows(first, -1);
    addRows(last, 1);
  }
  std::vector<TdxPDFDocumentViewerCachePageInfo> list;
  for (const auto& [index, factor] : wanted)
    list.push_back({index, factor, FViewer->PageRenderRegion(index, true)});
  UpdateQueue(std::move(list), force);
}

// Checks coverage only; SameFactors checks the factors. Pages not drawn in parts, or showing
// nothing, pass. A missing bitmap counts as not held, so Update goes on.
bool TdxPDFDocumentViewerCustomRenderer::ShownPartsHeld(const std::map<int, float>& visible) {
  for (const auto& [index, factor] : visible) {
    std::optional<QRect> shown = FViewer->PageRenderRegion(index, true);
    if (!shown || shown->isEmpty()) continue;
    const TdxPDFDocumentViewerCacheItem* item = FStorage.GetItem(index);
    if (!item || (item->Region && !item->Region->contains(*shown))) return false;
  }
  return true;
}

bool TdxPDFDocumentViewerCustomRenderer::SameFactors(const std::map<int, float>& visible) const {
  for (const auto& [index, factor] : visible) {
    auto found = FWantedFactors.find(index);
    if (found == FWantedFactors.end() || !SameRenderFactor(found->second, factor)) return false;
  }
  return true;
}

void TdxPDFDocumentViewerCustomRenderer::UpdateQueue(
    std::vector<TdxPDFDocumentViewerCachePageInfo> list, bool force) {
  FQueue.clear();
  // Page order is what UpdateWantedPages expects, and it is also the order in which pages are
  // rendered.
  std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.Index < b.Index; });
  FWantedFactors.clear();
  for (const TdxPDFDocumentViewerCachePageInfo& info : list)
    FWantedFactors[info.Index] = info.Factor;
  // Has to precede the loop: IsCached compares with the shown parts stored here, and pages that
  // left give up their renderings first.
  FStorage.UpdateWantedPages(list);
  for (const TdxPDFDocumentViewerCachePageInfo& info : list) {
    if (!force && FStorage.IsCached(info.Index, info.Factor)) continue;
    // The old bitmap stays as a placeholder until the new one arrives.
    FStorage.Release(info.Index, true);
    FQueue.push_back({info.Factor, info.Index});
  }
}

// Releases only after the view has moved well away from where the last release was measured, so
// small scrolls back and forth cost nothing. If that was pages 50 to 52 and reach is 20, the next
// release waits until the first visible page is 73 or more, or the last is 29 or less.
void TdxPDFDocumentViewerCustomRenderer::ReleaseFarContentWhenMoved() {
  const int first = FStartVisiblePageIndex, last = FEndVisiblePageIndex;
  if (!CanReleaseFarContent() || FReleasedFirst < 0 || first < 0 || last < first ||
      FWantedFactors.empty())
    return;
  const int reach = std::max(FarPages, last - first + 1);
  if (first <= FReleasedLast + reach && last >= FReleasedFirst - reach) return;
  FReleasedFirst = first;
  FReleasedLast = last;
  ++FFarContentReleaseCount;
  const int wantedFirst = FWantedFactors.begin()->first;
  const int wantedLast = FWantedFactors.rbegin()->first;
  // The same distance the cache uses for older renderings, so page content and bitmaps are kept
  // around the same pages.
  const int near =
      std::max(TdxPDFDocumentViewerCacheStorage::NearPages, wantedLast - wantedFirst + 1);
  // Ownership passes on with the call: the base class runs the release at once, while an override
  // may keep it and run it later.
  RunFarContentRelease(std::make_unique<TdxPDFFarContentRelease>(FViewer->Document(), wantedFirst,
                                                                 wantedLast, near));
}

void TdxPDFDocumentViewerCustomRenderer::RunFarContentRelease(
    std::unique_ptr<TdxPDFFarContentRelease> release) {
  release->Run();
}

void TdxPDFDocumentViewerCustomRenderer::ProcessQueue() {
  if (!HasTasks()) {
    if (FNeedPackDocumentContent) FNeedPackDocumentContent = !TryPackDocumentContent();
    return;
  }
  // The entry is taken off before CanRender is asked, so a refused page is rendered only after
  // UpdateQueue has queued it again.
  TdxPDFRenderTaskInfo info = FQueue.front();
  FQueue.pop_front();
  if (CanRender(info)) {
    RenderPage(info.PageIndex, info.Factor);
    FNeedPackDocumentContent = FViewer->PageCount() > 1;
    // Cleared after the last queued page only, because the base CanRender refuses every task once
    // ForceUpdate is off.
    if (FQueue.empty()) FViewer->SetForceUpdate(false);
  }
}

void TdxPDFDocumentViewerCustomRenderer::DrawPart(QPainter& painter, int pageIndex,
                                                  const QRect& rect,
                                                  const TdxPDFDocumentViewerCacheItem& item) {
  // Where the part lies on the page as it is laid out now: its pixels at the
  // factor it was made at, scaled by the factor the page is wanted at.
  const float current = OnGetRenderFactor ? OnGetRenderFactor(pageIndex) : item.Factor;
  // A factor of 0 on either side would give a useless scale or a division by zero, so the part is
  // then drawn unscaled.
  const double scale = item.Factor > 0 && current > 0 && !SameRenderFactor(current, item.Factor)
                           ? current / item.Factor
                           : 1.0;
  const double ratio = item.Bitmap.devicePixelRatio() > 0 ? item.Bitmap.devicePixelRatio() : 1;
  const QRect& region = *item.Region;
  // Region is in device pixels and the painter works in logical ones, hence the division by ratio.
  // A part made at factor 1 with left 300 and width 600, wanted at factor 2 with ratio 2, lands
  // 300 from the page's left edge and 600 wide.
  const QRectF target(rect.left() + region.left() * scale / ratio,
                      rect.top() + region.top() * scale / ratio, region.width() * scale / ratio,
                      region.height() * scale / ratio);
  painter.drawImage(target, item.Bitmap);
}

void TdxPDFDocumentViewerCustomRenderer::DrawPage(QPainter& painter, int pageIndex,
                                                  const QRect& rect) {
  const TdxPDFDocumentViewerCacheItem* part = FStorage.GetItem(pageIndex);
  if (part && part->Region && !part->Bitmap.isNull()) {
    // Around the part the page is white, or its older part where it has one.
    painter.fillRect(rect, Qt::white);
    // Drawn first so that the current part covers it where the two overlap.
    const TdxPDFDocumentViewerCacheItem* older = FStorage.GetThumbnailItem(pageIndex);
    if (older && older->Region && !older->Bitmap.isNull())
      DrawPart(painter, pageIndex, rect, *older);
    DrawPart(painter, pageIndex, rect, *part);
    return;
  }
  QImage bitmap = FStorage.GetBitmap(pageIndex);
  if (!bitmap.isNull()) {
    QSizeF logical = bitmap.deviceIndependentSize();
    // Half a unit is allowed for rounding: on a page 800 wide, a bitmap of 800.4 is drawn at its
    // own size and stays sharp, while one of 801 is squeezed into the rectangle. A smaller bitmap
    // is not stretched.
    if (logical.width() > rect.width() + 0.5 || logical.height() > rect.height() + 0.5)
      painter.drawImage(QRectF(rect), bitmap);
    else
      painter.drawImage(QRectF(QPointF(rect.topLeft()), logical), bitmap);
    return;
  }
  QImage placeholder = FStorage.GetThumbnail(pageIndex);
  // Asked only when the main store has no bitmap for the page; setting done replaces the default
  // placeholder drawing below.
  if (FViewer->OnCustomDrawPreRenderPage) {
    bool done = false;
    FViewer->OnCustomDrawPreRenderPage(
        painter, {rect, pageIndex, GetScaleFactor(pageIndex), placeholder}, done);
    if (done) return;
  }
  const TdxPDFDocumentViewerCacheItem* older = FStorage.GetThumbnailItem(pageIndex);
  // A partial rendering must go through DrawPart; stretched over the whole rectangle like a
  // full-page placeholder, it would show its content in the wrong place.
  if (older && older->Region && !older->Bitmap.isNull()) {
    painter.fillRect(rect, Qt::white);
    DrawPart(painter, pageIndex, rect, *older);
  } else if (!placeholder.isNull()) {
    painter.drawImage(QRectF(rect), placeholder);
  } else {
    painter.fillRect(rect, Qt::white);
  }
}
