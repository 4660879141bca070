#pragma once

#include <memory>

#include "viewer/render/background_service.h"
#include "viewer/render/document_viewer_renderer.h"

class TdxPDFDocument;

// Hands queued pages to a background service, one at a time, and paints
// what the render cache holds. Stopped during a zoom gesture. What far pages
// give back goes on the service, after the renders queued before it (a
// decode on another thread holds its image while it runs).
class TdxPDFDocumentViewerAsyncRenderer : public TdxPDFDocumentViewerCustomRenderer {
 public:
  explicit TdxPDFDocumentViewerAsyncRenderer(TdxPDFDocumentCustomViewer* viewer);
  ~TdxPDFDocumentViewerAsyncRenderer() override;

  bool HasTasks() const override;
  void ProcessQueue() override;
  void Clear() override;
  void Start() override { FStopped = false; }
  void Stop() override { FStopped = true; }
  int ActiveTaskCount() const { return FActiveTaskCount; }
  TdxPDFBackgroundService& Service() { return *FService; }

 protected:
  bool CanRender(const TdxPDFRenderTaskInfo& info) override;
  bool TryPackDocumentContent() override;
  void CancelRendering(const std::vector<int>& pageIndexes) override;
  void RenderPage(int pageIndex, float factor) override;
  void RunFarContentRelease(std::unique_ptr<TdxPDFFarContentRelease> release) override;

 private:
  void RenderingComplete(int pageIndex, float factor, const QImage& bitmap,
                         const std::optional<QRect>& region);
  void RenderingCanceled(int pageIndex);
  void DecrementActiveTaskCount();
  void SetPageLayerLocked(int pageIndex, bool value);

  // GUI thread only: the service reports on it.
  int FActiveTaskCount = 0;
  int FMaxActiveTaskCount = 1;
  bool FStopped = false;
  std::unique_ptr<TdxPDFBackgroundService> FService;
};
