#pragma once

#include <QImage>
#include <map>
#include <memory>

#include "viewer/preview/custom_preview.h"

class TdxPDFViewerReportLink;
class TdxTaskDispatcher;

// The print dialog's preview: one preview page per printed sheet, each
// showing its document page where the placement puts it, drawn as an image
// in the background (the GUI thread only paints finished images).
class TdxPDFPrintPreview : public TdxCustomPreview {
 public:
  explicit TdxPDFPrintPreview(QWidget* parent = nullptr);
  ~TdxPDFPrintPreview() override;

  // The report whose sheets are shown; not owned, outlives the preview.
  void SetReportLink(const TdxPDFViewerReportLink* link);
  // The report's sheets or settings changed: pages and images anew.
  void ReportChanged();
  // Sheets whose image is finished for the current report.
  int RenderedSheetCount() const { return static_cast<int>(FImages.size()); }
  // Background drawing still under way.
  bool IsRendering() const;

  void DoDrawPageContent(QPainter& painter, const QRect& rect, int pageIndex) override;

 private:
  class TSheetTask;
  struct TImage {
    QImage Image;
    QSize Size;
  };
  void RequestSheet(int index, QSize size);
  void SheetRendered(int index, uint64_t generation, QSize size, QImage image);

  const TdxPDFViewerReportLink* FLink = nullptr;
  std::unique_ptr<TdxTaskDispatcher> FDispatcher;
  std::map<int, TImage> FImages;
  std::map<int, QSize> FRequested;
  uint64_t FGeneration = 0;
};
