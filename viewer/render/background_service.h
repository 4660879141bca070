#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pdf/base/objects/referenced_object.h"
#include "pdf/document/model/page_tree.h"
#include "platform/geometry.h"
#include "platform/gui/task_dispatcher.h"

class TdxPDFBackgroundService;
class TdxPDFDocument;
class TdxPDFDocumentState;

// All a render task reads, taken on the GUI thread when it is queued: the
// worker never looks at the view. The document outlives the task (clearing
// it first cancels the renderer's tasks and waits for them); the page is
// held by a counted reference. The task draws that page and never reads the
// document's page list, which the GUI thread edits without a lock.
struct TdxPDFRenderPageSnapshot {
  TdxPDFDocument* Document = nullptr;
  TdxPDFDocumentState* DocumentState = nullptr;
  RefPtr<TdxPDFPage> Page;
  // Where the view had the page: what the completion names, nothing more.
  int PageIndex = -1;
  // The bitmap's size in device pixels (by scale) or its width (by size).
  QSize PixelSize;
  // By scale: the part of the page drawn, in device pixels from its top-left
  // corner; none for the whole page (see TdxPDFViewerLimits).
  std::optional<QRect> Region;
  TcxRotationAngle Angle = ra0;
  // Device pixels per page unit.
  float Scale = 0;
  double DevicePixelRatio = 1;
};

// Renders one page into a bitmap on a worker thread.
class TdxPDFRenderPageTask : public IdxTask {
 public:
  TdxPDFRenderPageTask(TdxPDFBackgroundService* service, float factor,
                       TdxPDFRenderPageSnapshot snapshot)
      : Factor(factor), FService(service), FSnapshot(std::move(snapshot)) {}

  TdxTaskCompletedStatus Run(const TdxTaskCancelStatus& cancelStatus) override;
  void OnComplete(TdxTaskCompletedStatus status) override;
  int PageIndex() const { return FSnapshot.PageIndex; }

  const std::optional<QRect>& Region() const { return FSnapshot.Region; }

  TdxTaskHandle Handle = 0;
  QImage Bitmap;
  const float Factor;

 protected:
  virtual bool RenderTo(QImage& image, const TdxTaskCancelStatus& cancelStatus) = 0;

  // Not owned: the service outlives its tasks' completions (the dispatcher
  // drops those still queued when it goes).
  TdxPDFBackgroundService* FService;
  TdxPDFRenderPageSnapshot FSnapshot;
};

// At the view's scale into a bitmap of the page's size on the screen.
class TdxPDFRenderPageByScaleFactorTask : public TdxPDFRenderPageTask {
 public:
  using TdxPDFRenderPageTask::TdxPDFRenderPageTask;

 protected:
  bool RenderTo(QImage& image, const TdxTaskCancelStatus& cancelStatus) override;
};

// At a width in pixels (thumbnails).
class TdxPDFRenderPageBySizeTask : public TdxPDFRenderPageTask {
 public:
  using TdxPDFRenderPageTask::TdxPDFRenderPageTask;

 protected:
  bool RenderTo(QImage& image, const TdxTaskCancelStatus& cancelStatus) override;
};

// A dispatcher with one running task at a time and a list of its render
// tasks, so that a page's earlier task is cancelled when the page is queued
// again. Completions arrive on the GUI thread.
class TdxPDFBackgroundService : public TdxTaskDispatcher {
 public:
  TdxPDFBackgroundService();
  ~TdxPDFBackgroundService() override;

  void AddRenderingByScaleFactorTask(TdxPDFRenderPageSnapshot snapshot, float factor);
  void AddRenderingBySizeTask(TdxPDFRenderPageSnapshot snapshot, float factor);
  // Cancels the page's first task without waiting.
  void CancelTask(int pageIndex);
  // Returns when no task of this service runs; every one is reported.
  void CancelAllAndWait();
  int TaskCount() const { return static_cast<int>(FTasks.size()); }

  std::function<void(int pageIndex, float factor)> OnRenderingCanceled;
  // The region is the part of the page the bitmap holds (none: all of it).
  std::function<void(int pageIndex, float factor, const QImage& bitmap,
                     const std::optional<QRect>& region)>
      OnRenderingComplete;

 private:
  friend class TdxPDFRenderPageTask;
  void AddTask(std::shared_ptr<TdxPDFRenderPageTask> task);
  void TaskCompleted(TdxPDFRenderPageTask* task, TdxTaskCompletedStatus status);

  // In the order added; their entries leave on completion or cancellation.
  std::vector<std::shared_ptr<TdxPDFRenderPageTask>> FTasks;
};
