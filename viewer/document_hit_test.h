#pragma once

#include <QCursor>
#include <QPoint>
#include <QRect>
#include <Qt>
#include <cstdint>
#include <string>

#include "pdf/base/geometry/pdf_page_geometry.h"
#include "pdf/base/objects/referenced_object.h"

class TdxPDFCustomViewer;
class TdxPDFCustomAnnotation;
class TdxPDFViewerDocumentObjectViewInfo;

// What lies under a point of the viewer's document area: the page and the
// point in its recognised content's space, and bits for text, image, link,
// attachment, selection, the find panel; the cursor and the hint to show.
// Recalculated by the controller before it acts on a mouse event.
class TdxPDFViewerDocumentHitTest {
 public:
  static constexpr int64_t HitImage = 2;
  static constexpr int64_t HitText = 4;
  static constexpr int64_t HitHyperlink = 8;
  static constexpr int64_t HitPage = 16;
  static constexpr int64_t HitBackground = 32;
  static constexpr int64_t HitSelection = 4096;
  static constexpr int64_t HitAttachment = 8192;
  static constexpr int64_t HitFindPanel = 0x8000;

  explicit TdxPDFViewerDocumentHitTest(TdxPDFCustomViewer* viewer);
  ~TdxPDFViewerDocumentHitTest();

  // Nothing is calculated while a text search runs.
  bool CanCalculate() const;
  void Reset();
  // waitForPage: a page a background render holds is waited for; without
  // it (mouse moves) its text and image bits stay unset until it is free.
  void Calculate(QPoint point, bool waitForPage = true);
  void Recalculate(QPoint point, bool waitForPage = true);

  QPoint HitPoint() const { return FHitPoint; }
  int64_t HitCode() const { return FHitCode; }
  bool Has(int64_t bit) const { return (FHitCode & bit) != 0; }
  bool HitAtImage() const { return Has(HitImage); }
  bool HitAtText() const { return Has(HitText); }
  bool HitAtHyperlink() const { return Has(HitHyperlink); }
  bool HitAtPage() const { return Has(HitPage); }
  bool HitAtBackground() const { return Has(HitBackground); }
  bool HitAtSelection() const { return Has(HitSelection); }
  bool HitAtAttachment() const { return Has(HitAttachment); }
  // Page index and the point in the page's recognised-content space.
  const TdxPDFPagePoint& Position() const { return FPosition; }
  // The link cell under the point, or null.
  TdxPDFViewerDocumentObjectViewInfo* HitContentObject() const;
  // The recognised image under the point: its place in the page's list
  // (-1 none) and its rectangle.
  int ImageIndex() const { return FImageIndex; }
  const TdxPDFPageRect& ImageBounds() const { return FImageBounds; }
  // The file attachment annotation under the point, or null.
  TdxPDFCustomAnnotation* Attachment() const { return FAttachment.get(); }
  bool IsInteractive() const;
  QCursor GetCursor() const;
  std::string GetHintText() const;
  // Client bounds of the hinted object; empty without a hint.
  QRect GetHintBounds() const;

 private:
  void CalculateContent(int pageIndex);

  TdxPDFCustomViewer* FViewer;
  QPoint FHitPoint{-1, -1};
  int64_t FHitCode = 0;
  TdxPDFPagePoint FPosition = TdxPDFPagePoint::Invalid();
  TdxPDFViewerDocumentObjectViewInfo* FHitContentObject = nullptr;
  // The cells' generation the content object belongs to.
  int64_t FCellsGeneration = 0;
  int FImageIndex = -1;
  TdxPDFPageRect FImageBounds = TdxPDFPageRect::Invalid();
  RefPtr<TdxPDFCustomAnnotation> FAttachment;
};
