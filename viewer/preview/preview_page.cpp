/*
 * Answers where a page stands in the client area, paints it through a cached bitmap, and keeps the
 * list of layout rows. Bounds are client pixels written by the layout, so the visibility and hit
 * tests hold only for the latest layout. Draw takes a bitmap from the preview's pool and repaints
 * it only when dirty; Invalidate sets that flag and requests the repaint.
 */
#include "viewer/preview/preview_page.h"

#include <QPainter>
#include <algorithm>

#include "platform/gui/cursors.h"
#include "viewer/preview/custom_preview.h"
#include "viewer/preview/preview_page_size_options.h"

TdxPreviewPage::TdxPreviewPage(TdxCustomPreview* preview) : FPreview(preview) {}

// Frees the page's slot so the pool keeps no pointer to a destroyed page. The preview's pool must
// therefore outlive its pages.
TdxPreviewPage::~TdxPreviewPage() {
  FPreview->PageContentCache().Remove(this);
}

// Kept out of the constructor because a virtual call there would not reach a derived class's
// CreatePageSizeOptions.
void TdxPreviewPage::CreatePageSize() {
  FPageSize = CreatePageSizeOptions();
  FPageSize->OnChange = [this](TdxPreviewPageSizeOptions*) { FPreview->PageSizeChanged(); };
}

std::unique_ptr<TdxPreviewPageSizeOptions> TdxPreviewPage::CreatePageSizeOptions() {
  return std::make_unique<TdxPreviewPageSizeOptions>(FPreview, FPreview->PageSize());
}

bool TdxPreviewPage::Selected() const {
  return Index() == FPreview->SelPageIndex();
}

bool TdxPreviewPage::Zoomed() const {
  return Selected() && FPreview->Zoomed();
}

QRect TdxPreviewPage::SiteBounds() const {
  return FBounds.marginsAdded(FPreview->PageBorders());
}

// A page of size 0 by 0 intersects nothing, so it never counts as part visible.
bool TdxPreviewPage::PartVisible() const {
  return FBounds.intersects(FPreview->ClientBounds());
}

bool TdxPreviewPage::Visible() const {
  return FPreview->ClientBounds().contains(FBounds);
}

bool TdxPreviewPage::LargerPartVisible() const {
  return PartVisible() && FBounds.y() + FBounds.height() <= FPreview->ClientBounds().height() / 2;
}

bool TdxPreviewPage::HeaderPartVisible() const {
  return PartVisible() && FBounds.y() <= FPreview->ClientBounds().y();
}

bool TdxPreviewPage::HasPoint(QPoint point) const {
  return SiteBounds().intersected(FPreview->ClientBounds()).contains(point);
}

void TdxPreviewPage::Invalidate() {
  FPreview->PageContentCache().Invalidate(this);
  FPreview->viewport()->update(SiteBounds());
}

void TdxPreviewPage::MakeVisible() {
  FPreview->EnsurePageVisible(Index());
}

int TdxPreviewPage::GetCursor() const {
  return Zoomed() ? crDxPreviewZoomOut : crDxPreviewZoomIn;
}

void TdxPreviewPage::Draw(QPainter& painter) {
  TdxPreviewPageContentCache* cache = FPreview->PageContentCache().Add(this);
  if (cache->Dirty) {
    // Cleared before painting, so an Invalidate that arrives during it survives and causes another
    // repaint.
    cache->Dirty = false;
    cache->Image.fill(Qt::white);
    QPainter content(&cache->Image);
    // The background is painted in client coordinates, shifted so the page's corner falls on the
    // bitmap's origin: a page at (200, -50) is moved by (-200, 50). The content is then painted
    // from (0, 0) without the shift.
    content.translate(-FBounds.topLeft());
    FPreview->DrawPageBackground(content, this, Selected());
    content.resetTransform();
    FPreview->DoDrawPageContent(content, QRect(QPoint(0, 0), FBounds.size()), Index());
  }
  painter.drawImage(FBounds.topLeft(), cache->Image);
}

void TdxPreviewPagesRowList::OffsetBounds(int dx, int dy) {
  for (TdxPreviewPagesRow& row : FRows) row.Bounds.translate(dx, dy);
}

// Finds the first row starting after the page and steps back one. With rows 0 to 2 and 3 to 5,
// page 4 gives row 1, while page 6 lies past that row's end and gives -1.
int TdxPreviewPagesRowList::IndexOfPage(int pageIndex) const {
  // Rows follow each other in page order.
  auto row =
      std::upper_bound(FRows.begin(), FRows.end(), pageIndex,
                       [](int index, const TdxPreviewPagesRow& r) { return index < r.StartIndex; });
  if (row == FRows.begin()) return -1;
  --row;
  return pageIndex <= row->FinishIndex ? static_cast<int>(row - FRows.begin()) : -1;
}

// Remembers only the number of pages in each row, so scrolling or zooming that leaves the row
// breaks alone is no change for HasStructureChanged.
void TdxPreviewPagesRowList::StoreStructure() {
  FStoredStructure.clear();
  for (const TdxPreviewPagesRow& row : FRows)
    FStoredStructure.push_back(row.FinishIndex - row.StartIndex + 1);
}

bool TdxPreviewPagesRowList::HasStructureChanged() const {
  if (FStoredStructure.size() != FRows.size()) return true;
  for (size_t i = 0; i < FRows.size(); ++i)
    if (FStoredStructure[i] != FRows[i].FinishIndex - FRows[i].StartIndex + 1) return true;
  return false;
}
