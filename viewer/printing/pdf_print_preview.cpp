/*
 * Shows a report's sheets as preview pages and keeps one finished image per sheet. Painting a page
 * draws the image it has and, when the pixel size differs, queues a task that draws the sheet
 * again. The finished task hands its image to SheetRendered, which stores it and repaints the
 * page. Every rebuild of the report must be followed by ReportChanged, which empties both maps and
 * raises the generation so that results for the earlier report are dropped.
 */
#include "viewer/printing/pdf_print_preview.h"

#include <QPainter>

#include "platform/gp_bitmap.h"
#include "platform/gp_bitmap_canvas.h"
#include "platform/gui/task_dispatcher.h"
#include "viewer/preview/preview_page_size_options.h"
#include "viewer/printing/pdf_printing.h"
#include "viewer/printing/pdf_viewer_report_link.h"
#include "viewer/render/page_bitmap.h"

// One sheet drawn at a size in pixels: a snapshot of what it needs (the
// report's settings and the sheet), so the dialog may change meanwhile.
class TdxPDFPrintPreview::TSheetTask : public IdxTask {
 public:
  // The link is built anew with the same document, angle and page settings but no sheets;
  // DrawSheet needs only the one sheet copied here. The document itself is shared by pointer, not
  // copied.
  TSheetTask(TdxPDFPrintPreview* preview, const TdxPDFViewerReportLink& link, int index, QSize size,
             uint64_t generation)
      : FPreview(preview),
        FLink(link.Document(), link.Angle()),
        FSheet(link.Sheets()[static_cast<size_t>(index)]),
        FIndex(index),
        FSize(size),
        FGeneration(generation) {
    FLink.PrinterPage().Assign(link.PrinterPage());
  }

  TdxTaskCompletedStatus Run(const TdxTaskCancelStatus& cancelStatus) override {
    if (cancelStatus()) return TdxTaskCompletedStatus::Cancelled;
    try {
      auto bitmap = std::make_unique<TdxGPBitmap>(FSize.width(), FSize.height(), 0xFFFFFFFF);
      {
        TdxGPBitmapCanvas canvas(*bitmap);
        // Sheet widths are in tenths of a millimetre, 254 to the inch: a sheet 2100 wide drawn 420
        // pixels wide gives 420 * 254 / 2100 = 50.8 dpi.
        double dpi = FSize.width() * 254.0 / std::max(1, FSheet.Geometry.Width);
        // The preview always shows pages as images, at its own resolution.
        FLink.DrawSheet(FSheet, canvas, dpi, true, dpi);
      }
      FImage = WrapPageBitmap(std::move(bitmap));
    } catch (const std::exception&) {
      // A sheet that cannot be drawn stays blank.
      return TdxTaskCompletedStatus::Fail;
    }
    // A cancel that came during the drawing is noticed only here, and the image is then not
    // delivered.
    return cancelStatus() ? TdxTaskCompletedStatus::Cancelled : TdxTaskCompletedStatus::Success;
  }
  void OnComplete(TdxTaskCompletedStatus status) override {
    if (status == TdxTaskCompletedStatus::Success)
      FPreview->SheetRendered(FIndex, FGeneration, FSize, std::move(FImage));
  }

 private:
  TdxPDFPrintPreview* FPreview;
  TdxPDFViewerReportLink FLink;
  TdxPDFViewerReportLink::TSheet FSheet;
  int FIndex;
  QSize FSize;
  uint64_t FGeneration;
  QImage FImage;
};

TdxPDFPrintPreview::TdxPDFPrintPreview(QWidget* parent)
    : TdxCustomPreview(parent), FDispatcher(std::make_unique<TdxTaskDispatcher>()) {
  SetMaxZoomFactor(200);
  SetZoomMode(pzmPages);
  SetPageXYCount(1, 1);
}

// The dispatcher goes first: it waits for running sheets and drops their
// completions.
TdxPDFPrintPreview::~TdxPDFPrintPreview() {
  FDispatcher.reset();
}

void TdxPDFPrintPreview::SetReportLink(const TdxPDFViewerReportLink* link) {
  FLink = link;
  ReportChanged();
}

bool TdxPDFPrintPreview::IsRendering() const {
  return FDispatcher->ActiveCount() + FDispatcher->PendingCount() > 0;
}

void TdxPDFPrintPreview::ReportChanged() {
  FDispatcher->CancelAll(false);
  ++FGeneration;
  FImages.clear();
  FRequested.clear();
  int count = FLink ? static_cast<int>(FLink->Sheets().size()) : 0;
  BeginUpdate();
  // Read before the page count changes, then clamped to the new count: with page 7 selected and 3
  // sheets left, page 2 is selected. With no sheets the clamp is skipped, as its upper bound would
  // be -1.
  int selected = SelPageIndex();
  SetPageCount(count);
  for (int i = 0; i < count; ++i) {
    const auto& geometry = FLink->Sheets()[static_cast<size_t>(i)].Geometry;
    TdxPreviewPageSizeOptions* size = Page(i)->PageSize();
    // The geometry was already made for the sheet's own orientation, so its width and height are
    // taken as they stand.
    size->SetOrientation(ppoPortrait);
    size->SetMargins(QMargins(geometry.Margins.Left, geometry.Margins.Top, geometry.Margins.Right,
                              geometry.Margins.Bottom));
    size->SetSize(QSize(geometry.Width, geometry.Height));
  }
  if (count > 0) SetSelPageIndex(std::clamp(selected, 0, count - 1));
  EndUpdate();
  PageSizeChanged();
  RefreshPagesContent();
  viewport()->update();
}

void TdxPDFPrintPreview::DoDrawPageContent(QPainter& painter, const QRect& rect, int pageIndex) {
  TdxCustomPreview::DoDrawPageContent(painter, rect, pageIndex);
  if (!FLink || pageIndex < 0 || pageIndex >= static_cast<int>(FLink->Sheets().size())) return;
  // In device pixels, so that the image is sharp on a scaled screen: a 300 x 400 rectangle at
  // ratio 2 asks for 600 x 800.
  QSize size = rect.size() * devicePixelRatioF();
  auto found = FImages.find(pageIndex);
  if (found != FImages.end()) {
    // After a zoom the image of the former size is stretched into the rectangle until the new one
    // arrives.
    painter.drawImage(rect, found->second.Image);
    if (found->second.Size == size) return;
  }
  RequestSheet(pageIndex, size);
}

void TdxPDFPrintPreview::RequestSheet(int index, QSize size) {
  if (size.isEmpty()) return;
  auto requested = FRequested.find(index);
  // Repaints while a sheet is being drawn queue nothing more. A sheet that failed is likewise not
  // tried again until its size or the report changes.
  if (requested != FRequested.end() && requested->second == size) return;
  FRequested[index] = size;
  FDispatcher->Run(std::make_shared<TSheetTask>(this, *FLink, index, size, FGeneration));
}

void TdxPDFPrintPreview::SheetRendered(int index, uint64_t generation, QSize size, QImage image) {
  if (generation != FGeneration || index >= PageCount()) return;
  FImages[index] = {std::move(image), size};
  Page(index)->Invalidate();
}
