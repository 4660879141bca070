#pragma once

#include <memory>

#include "viewer/render/background_service.h"
#include "viewer/render/document_viewer_renderer.h"

class TdxPDFDocument;

// Hands queued pages to a background service, one at a time, and paints
// what the render cache holds. Stopped during a zoom gesture. Once the view
// has moved far from where it was when the document's decoded images were
// last given back, they are given back again (by the service, after the
// renders queued before): the pages they were decoded for are drawn.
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
  // Pages the visible ones move (at least as many as are visible) before the
  // decoded images go back.
  static constexpr int FarPages = 8;
  int ImageReleaseCount() const { return FImageReleaseCount; }
  TdxPDFBackgroundService& Service() { return *FService; }

 protected:
  bool CanRender(const TdxPDFRenderTaskInfo& info) override;
  bool TryPackDocumentContent() override;
  void CancelRendering(const std::vector<int>& pageIndexes) override;
  void RenderPage(int pageIndex, float factor) override;

 private:
  void RenderingComplete(int pageIndex, float factor, const QImage& bitmap);
  void RenderingCanceled(int pageIndex);
  void DecrementActiveTaskCount();
  void SetPageLayerLocked(int pageIndex, bool value);
  void ReleaseImagesWhenFar();

  // GUI thread only: the service reports on it.
  int FActiveTaskCount = 0;
  int FMaxActiveTaskCount = 1;
  bool FStopped = false;
  // The visible pages when the images last went back (or the first seen).
  int FReleasedFirst = -1;
  int FReleasedLast = -1;
  int FImageReleaseCount = 0;
  std::unique_ptr<TdxPDFBackgroundService> FService;
};
