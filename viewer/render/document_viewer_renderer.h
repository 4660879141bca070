#pragma once

#include <QRect>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/gui/gui_timer.h"
#include "viewer/render/cache_storage.h"

class QPainter;
class TdxPDFDocumentCustomViewer;
class TdxPDFFarContentRelease;

// One queued render: the page and the factor it is wanted at.
struct TdxPDFRenderTaskInfo {
  float Factor = 0;
  int PageIndex = 0;
};

// Decides which pages of a view need a bitmap (the visible ones and a row
// before and after), queues them in page order, renders one per 10 ms tick
// and paints each page from its bitmap or a placeholder: an older bitmap
// stretched, or white.
class TdxPDFDocumentViewerCustomRenderer {
 public:
  explicit TdxPDFDocumentViewerCustomRenderer(TdxPDFDocumentCustomViewer* viewer);
  virtual ~TdxPDFDocumentViewerCustomRenderer();
  TdxPDFDocumentViewerCustomRenderer(const TdxPDFDocumentViewerCustomRenderer&) = delete;
  TdxPDFDocumentViewerCustomRenderer& operator=(const TdxPDFDocumentViewerCustomRenderer&) = delete;

  void Update(bool force);
  void Draw(QPainter& painter, int pageIndex, const QRect& rect) {
    DrawPage(painter, pageIndex, rect);
  }
  virtual void Clear();
  virtual void Start() {}
  virtual void Stop() {}
  void SetCacheVisiblePagesOnly(bool value) { FStorage.SetCacheVisiblePagesOnly(value); }
  virtual bool HasTasks() const { return !FQueue.empty(); }
  // The timer's tick: renders the oldest queued page.
  virtual void ProcessQueue();

  TdxPDFDocumentViewerCacheStorage& Storage() { return FStorage; }
  static constexpr int FarPages = 8;
  // Times far content was given back since the document was shown.
  int FarContentReleaseCount() const { return FFarContentReleaseCount; }
  const std::deque<TdxPDFRenderTaskInfo>& Queue() const { return FQueue; }
  int StartVisiblePageIndex() const { return FStartVisiblePageIndex; }
  int EndVisiblePageIndex() const { return FEndVisiblePageIndex; }

  std::function<float(int pageIndex)> OnGetRenderFactor;

 protected:
  virtual float GetScaleFactor(int pageIndex) const;
  virtual bool CanRender(const TdxPDFRenderTaskInfo& info);
  virtual bool TryPackDocumentContent();
  virtual void CancelRendering(const std::vector<int>&) {}
  virtual void DrawPage(QPainter& painter, int pageIndex, const QRect& rect);
  virtual void RenderPage(int pageIndex, float factor) = 0;
  virtual int GetPrefetchRowCount() const { return 1; }
  // Whether the wanted pages say what the document's far pages may give
  // back: the main view's do; a view over another's document (the
  // thumbnails) leaves that to it.
  virtual bool CanReleaseFarContent() const { return true; }
  // Once the visible pages are more than FarPages (or as many as are
  // visible) from where they were when far content last went, what pages
  // farther from the wanted ones than the second level of bitmaps keeps
  // give back goes (RunFarContentRelease).
  void ReleaseFarContentWhenMoved();
  // Here on the GUI thread, which draws the pages.
  virtual void RunFarContentRelease(std::unique_ptr<TdxPDFFarContentRelease> release);
  void UpdateQueue(std::vector<TdxPDFDocumentViewerCachePageInfo> list, bool force);
  bool SameFactors(const std::map<int, float>& visible) const;
  // Whether the bitmaps of the pages drawn in parts hold what the view shows.
  bool ShownPartsHeld(const std::map<int, float>& visible);
  // A bitmap of a part of the page where the part lies on the page now.
  void DrawPart(QPainter& painter, int pageIndex, const QRect& rect,
                const TdxPDFDocumentViewerCacheItem& item);
  // Stops the timer: no tick arrives during teardown.
  void StopTimer() { FTimer.reset(); }

  TdxPDFDocumentCustomViewer* FViewer;
  int FStartVisiblePageIndex = -1;
  int FEndVisiblePageIndex = -1;
  bool FNeedPackDocumentContent = false;
  // The visible pages when far content last went (or the first seen).
  int FReleasedFirst = -1;
  int FReleasedLast = -1;
  int FFarContentReleaseCount = 0;
  std::deque<TdxPDFRenderTaskInfo> FQueue;
  // The wanted set of the last update, with its factors.
  std::map<int, float> FWantedFactors;
  TdxPDFDocumentViewerCacheStorage FStorage;
  std::unique_ptr<TcxTimer> FTimer;
};
