#include "viewer/render/background_service.h"

#include <algorithm>

#include "pdf/content/document_export.h"
#include "pdf/content/render_parameters.h"
#include "pdf/document/document.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "platform/scope_exit.h"
#include "viewer/render/page_bitmap.h"

TdxTaskCompletedStatus TdxPDFRenderPageTask::Run(const TdxTaskCancelStatus& cancelStatus) {
  if (cancelStatus()) return TdxTaskCompletedStatus::Fail;
  try {
    QImage image;
    if (!RenderTo(image, cancelStatus) || cancelStatus()) return TdxTaskCompletedStatus::Cancelled;
    Bitmap = image;
    return TdxTaskCompletedStatus::Success;
  } catch (...) {
    // Whatever the page does, the view keeps its placeholder.
    return TdxTaskCompletedStatus::Fail;
  }
}

void TdxPDFRenderPageTask::OnComplete(TdxTaskCompletedStatus status) {
  FService->TaskCompleted(this, status);
}

bool TdxPDFRenderPageByScaleFactorTask::RenderTo(QImage& image,
                                                 const TdxTaskCancelStatus& cancelStatus) {
  if (cancelStatus() || !FSnapshot.Page || FSnapshot.PixelSize.isEmpty()) return false;
  const QRect region = FSnapshot.Region.value_or(QRect(QPoint(0, 0), FSnapshot.PixelSize));
  if (region.isEmpty()) return false;
  TdxPDFRenderParameters parameters(FSnapshot.DocumentState);
  parameters.Angle = FSnapshot.Angle;
  parameters.ScaleFactor = FSnapshot.Scale;
  // Only the region's pixels: the page's corner lies that far up and left.
  parameters.Rect = TdxRect{0, 0, region.width(), region.height()};
  parameters.Position =
      TdxPointF(static_cast<float>(-region.left()), static_cast<float>(-region.top()));
  parameters.CancelCallback = cancelStatus;
  std::unique_ptr<TdxGPBitmap> bitmap =
      TdxPDFDocumentExport::ExportPage(FSnapshot.Page.get(), parameters);
  if (!bitmap || cancelStatus()) return false;
  image = WrapPageBitmap(std::move(bitmap), FSnapshot.DevicePixelRatio);
  return true;
}

namespace {

// A page drawn for its thumbnail alone gives back its commands and the images
// only it draws: the thumbnails of a whole book kept every page's (the
// 364-page book 70 -> 182 MB). Skipped while the page is being drawn.
void GiveBackWhatTheThumbnailRead(TdxPDFPage& page) {
  TdxPDFDocumentRepository* repository = page.GetRepository();
  if (!page.PackCommands() || !repository) return;
  repository->ImageDataStorage().ReleaseImagesOfFarPages(
      [&page](const void* drawn) { return drawn == &page; });
}

}  // namespace

bool TdxPDFRenderPageBySizeTask::RenderTo(QImage& image, const TdxTaskCancelStatus& cancelStatus) {
  if (cancelStatus() || !FSnapshot.Document || !FSnapshot.Page) return false;
  TdxPDFPage& page = *FSnapshot.Page;
  const bool parsed = page.HasCommands();
  TdxScopeExit giveBack([&] {
    if (!parsed) GiveBackWhatTheThumbnailRead(page);
  });
  // The page it was given, never the list's page at its index: the GUI
  // thread may delete or move pages meanwhile.
  std::unique_ptr<TdxPDFRenderParameters> parameters = TdxPDFDocumentExport::CreateRenderParameters(
      FSnapshot.Document, FSnapshot.Page.get(), std::max(static_cast<int>(Factor), 1), 0,
      FSnapshot.Angle, cancelStatus);
  std::unique_ptr<TdxGPBitmap> bitmap =
      TdxPDFDocumentExport::ExportPage(FSnapshot.Page.get(), *parameters);
  if (!bitmap || cancelStatus()) return false;
  image = WrapPageBitmap(std::move(bitmap), FSnapshot.DevicePixelRatio);
  return true;
}

TdxPDFBackgroundService::TdxPDFBackgroundService() {
  SetMaxActiveTasks(1);
}

TdxPDFBackgroundService::~TdxPDFBackgroundService() {
  // Nobody hears of the tasks any more: the owner is going. The running task
  // is waited for; completions not yet delivered are dropped.
  OnRenderingCanceled = nullptr;
  OnRenderingComplete = nullptr;
  CancelAll(true);
  FTasks.clear();
}

void TdxPDFBackgroundService::AddRenderingByScaleFactorTask(TdxPDFRenderPageSnapshot snapshot,
                                                            float factor) {
  if (!snapshot.Document) return;
  AddTask(std::make_shared<TdxPDFRenderPageByScaleFactorTask>(this, factor, std::move(snapshot)));
}

void TdxPDFBackgroundService::AddRenderingBySizeTask(TdxPDFRenderPageSnapshot snapshot,
                                                     float factor) {
  if (!snapshot.Document) return;
  AddTask(std::make_shared<TdxPDFRenderPageBySizeTask>(this, factor, std::move(snapshot)));
}

void TdxPDFBackgroundService::AddTask(std::shared_ptr<TdxPDFRenderPageTask> task) {
  CancelTask(task->PageIndex());
  FTasks.push_back(task);
  task->Handle = Run(task);
}

void TdxPDFBackgroundService::CancelTask(int pageIndex) {
  auto found = std::find_if(FTasks.begin(), FTasks.end(),
                            [pageIndex](auto& task) { return task->PageIndex() == pageIndex; });
  if (found == FTasks.end()) return;
  TdxTaskHandle handle = (*found)->Handle;
  FTasks.erase(found);
  Cancel(handle, false);
}

void TdxPDFBackgroundService::CancelAllAndWait() {
  CancelAll(true);
}

void TdxPDFBackgroundService::TaskCompleted(TdxPDFRenderPageTask* task,
                                            TdxTaskCompletedStatus status) {
  // Keeps the task (and its bitmap) alive through the handlers.
  std::shared_ptr<TdxPDFRenderPageTask> self;
  auto found =
      std::find_if(FTasks.begin(), FTasks.end(), [task](auto& item) { return item.get() == task; });
  if (found != FTasks.end()) {
    self = *found;
    FTasks.erase(found);
  }
  if (status == TdxTaskCompletedStatus::Success) {
    if (OnRenderingComplete)
      OnRenderingComplete(task->PageIndex(), task->Factor, task->Bitmap, task->Region());
  } else if (OnRenderingCanceled) {
    OnRenderingCanceled(task->PageIndex(), task->Factor);
  }
}
