#include "viewer/render/async_renderer.h"

#include <algorithm>

#include "viewer/document_custom_viewer.h"
#include "viewer/render/far_content_release.h"

namespace {

// Far content given back on a worker. The document outlives the task (a
// clear cancels and waits for the service's tasks).
class TReleaseFarContentTask : public IdxTask {
 public:
  explicit TReleaseFarContentTask(std::unique_ptr<TdxPDFFarContentRelease> release)
      : FRelease(std::move(release)) {}
  TdxTaskCompletedStatus Run(const TdxTaskCancelStatus& cancelStatus) override {
    if (cancelStatus()) return TdxTaskCompletedStatus::Cancelled;
    FRelease->Run();
    return TdxTaskCompletedStatus::Success;
  }
  void OnComplete(TdxTaskCompletedStatus) override {}

 private:
  std::unique_ptr<TdxPDFFarContentRelease> FRelease;
};

}  // namespace

TdxPDFDocumentViewerAsyncRenderer::TdxPDFDocumentViewerAsyncRenderer(
    TdxPDFDocumentCustomViewer* viewer)
    : TdxPDFDocumentViewerCustomRenderer(viewer),
      FService(std::make_unique<TdxPDFBackgroundService>()) {
  FService->OnRenderingComplete = [this](int pageIndex, float factor, const QImage& bitmap,
                                         const std::optional<QRect>& region) {
    RenderingComplete(pageIndex, factor, bitmap, region);
  };
  FService->OnRenderingCanceled = [this](int pageIndex, float) { RenderingCanceled(pageIndex); };
}

TdxPDFDocumentViewerAsyncRenderer::~TdxPDFDocumentViewerAsyncRenderer() {
  // No tick during teardown; the service waits for its running task and
  // drops the reports still on their way.
  StopTimer();
  FService.reset();
}

bool TdxPDFDocumentViewerAsyncRenderer::HasTasks() const {
  return FActiveTaskCount < FMaxActiveTaskCount && !FQueue.empty();
}

void TdxPDFDocumentViewerAsyncRenderer::ProcessQueue() {
  if (FStopped) return;
  TdxPDFDocumentViewerCustomRenderer::ProcessQueue();
}

bool TdxPDFDocumentViewerAsyncRenderer::CanRender(const TdxPDFRenderTaskInfo& info) {
  if (TdxPDFDocumentViewerCustomRenderer::CanRender(info)) return true;
  // A page drawn in parts queued again while its last part was being drawn:
  // that part may hold what is shown now.
  const TdxPDFDocumentViewerCacheItem* item = FStorage.GetItem(info.PageIndex);
  if (item && item->Region && FStorage.IsCached(info.PageIndex, info.Factor)) return false;
  if (FStorage.RestoreFromThumbnails(info.PageIndex, info.Factor)) {
    SetPageLayerLocked(info.PageIndex, false);
    if (info.PageIndex < FViewer->PageCount()) FViewer->Page(info.PageIndex)->Invalidate();
    return false;
  }
  return true;
}

bool TdxPDFDocumentViewerAsyncRenderer::TryPackDocumentContent() {
  if (FService->TaskCount() > 0) return false;
  return TdxPDFDocumentViewerCustomRenderer::TryPackDocumentContent();
}

void TdxPDFDocumentViewerAsyncRenderer::CancelRendering(const std::vector<int>& pageIndexes) {
  for (int pageIndex : pageIndexes) FService->CancelTask(pageIndex);
}

void TdxPDFDocumentViewerAsyncRenderer::RenderPage(int pageIndex, float factor) {
  TdxPDFRenderPageSnapshot snapshot = FViewer->CreateRenderSnapshot(pageIndex);
  // A task the service would ignore must not hold the one slot; nor must a
  // page drawn in parts none of which lies near the view.
  if (!snapshot.Document || (snapshot.Region && snapshot.Region->isEmpty())) return;
  ++FActiveTaskCount;
  SetPageLayerLocked(pageIndex, true);
  FService->AddRenderingByScaleFactorTask(std::move(snapshot), factor);
}

void TdxPDFDocumentViewerAsyncRenderer::RenderingComplete(int pageIndex, float factor,
                                                          const QImage& bitmap,
                                                          const std::optional<QRect>& region) {
  FStorage.AddBitmap(pageIndex, bitmap, factor, region);
  SetPageLayerLocked(pageIndex, false);
  if (pageIndex < FViewer->PageCount()) FViewer->Page(pageIndex)->Invalidate();
  DecrementActiveTaskCount();
}

void TdxPDFDocumentViewerAsyncRenderer::RenderingCanceled(int pageIndex) {
  // The page keeps its placeholder and no longer hides its layer.
  SetPageLayerLocked(pageIndex, false);
  DecrementActiveTaskCount();
}

void TdxPDFDocumentViewerAsyncRenderer::DecrementActiveTaskCount() {
  if (FActiveTaskCount > 0) --FActiveTaskCount;
}

void TdxPDFDocumentViewerAsyncRenderer::SetPageLayerLocked(int pageIndex, bool value) {
  if (pageIndex >= 0 && pageIndex < FViewer->PageCount())
    FViewer->ViewerPage(pageIndex)->SetInteractiveLayerDrawingLocked(value);
}

void TdxPDFDocumentViewerAsyncRenderer::RunFarContentRelease(
    std::unique_ptr<TdxPDFFarContentRelease> release) {
  FService->Run(std::make_shared<TReleaseFarContentTask>(std::move(release)));
}

void TdxPDFDocumentViewerAsyncRenderer::Clear() {
  TdxPDFDocumentViewerCustomRenderer::Clear();
  FService->CancelAllAndWait();
  FActiveTaskCount = 0;
}
