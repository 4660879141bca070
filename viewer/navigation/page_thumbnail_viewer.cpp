/*
 * Lays out, draws and selects the page thumbnails of a shared document. A new document or a page
 * change goes through RecreatePages, which makes one cell per page and ties it to its document
 * page. CalculateLayout then measures the caption, lets the base view place the cells, fits each
 * image into its cell and wakes the renderer, in that order because each step uses the one before.
 * The selection is a list of page indexes kept apart from the base view's single selected page,
 * and the input handlers update both. Size changes go through SetThumbnailSize, so that cells,
 * layout and rendered images follow FSize together.
 */
#include "viewer/navigation/page_thumbnail_viewer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "platform/gui/look_and_feel_painter.h"
#include "platform/scope_exit.h"
#include "viewer/render/far_content_release.h"
#include "viewer/render/reading_release.h"

namespace {

// Turns a length meant for 96 dpi into the widget's pixels: 20 becomes 30 at 144 dpi. A resolution
// that is not positive counts as 96 dpi.
int ScaledValue(const QWidget* widget, int value) {
  const double scale = widget->logicalDpiX() > 0 ? widget->logicalDpiX() / 96.0 : 1.0;
  return static_cast<int>(std::lround(value * scale));
}

}  // namespace

// The cell.

TdxPDFDocumentPageThumbnailViewer* TdxPDFDocumentPageThumbnailViewer::TPage::Viewer() const {
  return static_cast<TdxPDFDocumentPageThumbnailViewer*>(FPreview);
}

void TdxPDFDocumentPageThumbnailViewer::TPage::RecalculateSize() {
  // Every cell FSize square, whatever the page: the useful size follows it.
  const int size = Viewer()->FSize;
  // The minimum goes to zero first, so the previous cell size is not in force as a lower limit
  // while a smaller one is set.
  FPageSize->SetMinUsefulSize(QSize(0, 0));
  FPageSize->SetSize(QSize(size, size));
  FPageSize->SetMinUsefulSize(QSize(size, size));
}

// Fits the image into the cell and places frame, selection and caption around it. With no borders,
// at 96 dpi, a 160 cell and a caption 16 high leave 140 by 114 for the image. A 600 by 800 page
// gets the smaller ratio, 114/800, so about 85 by 114. Its top is (160 - 130) / 2 = 15, the
// selection ends at 138, and the caption runs from 144 to the cell's lower edge.
void TdxPDFDocumentPageThumbnailViewer::TPage::CalculateBounds() {
  TdxPDFDocumentPageThumbnailViewer* viewer = Viewer();
  const QSize caption = viewer->FPageCaptionSize;
  if (FBounds.size() == FCellSize && caption == FCaptionSize) return;
  FCellSize = FBounds.size();
  FCaptionSize = caption;
  const QRect cell(QPoint(0, 0), FCellSize);
  const QMargins border = viewer->PageBorders();
  auto s = [viewer](int value) { return ScaledValue(viewer, value); };
  const int availableWidth = cell.width() - s(20) - std::max(border.left(), border.top());
  const int availableHeight = cell.height() - s(20) - (s(10) + caption.height()) -
                              std::max(border.right(), border.bottom());
  const QSize natural = CalculateSize({1, 1});
  // A cell smaller than its margins gives a scale of 0 rather than a negative one, and the lower
  // limit of 1 keeps an empty page from dividing by zero.
  const double k = std::max(0.0, std::min(double(availableHeight) / std::max(1, natural.height()),
                                          double(availableWidth) / std::max(1, natural.width())));
  const QSize image = CalculateSize({float(k), float(k)});
  FImageBounds = QRect(cell.left() + (cell.width() - image.width()) / 2,
                       cell.top() + (cell.height() - (image.height() + caption.height())) / 2,
                       image.width(), image.height());
  FImageBorderBounds = FImageBounds.marginsAdded(border);
  FSelectionBounds = FImageBounds.adjusted(-s(10), -s(10), s(10), s(10));
  FCaptionBounds =
      QRect(cell.left() + (cell.width() - caption.width()) / 2,
            FSelectionBounds.bottom() + 1 + s(10) / 2, caption.width(), caption.height());
}

void TdxPDFDocumentPageThumbnailViewer::TPage::Draw(QPainter& painter) {
  TdxPDFDocumentPageThumbnailViewer* viewer = Viewer();
  const QPalette palette = QApplication::palette();
  const QPoint at = FBounds.topLeft();
  // Painted before the frame and the image, so the highlight shows only around the thumbnail.
  if (viewer->IsPageSelected(Index())) {
    QColor selection = palette.color(QPalette::Highlight);
    selection.setAlpha(200);
    painter.fillRect(FSelectionBounds.translated(at), selection);
  }
  // The dotted frame marks the current page, which need not be selected: Ctrl+click can deselect a
  // page and still make it current.
  if (Index() == viewer->SelPageIndex() && viewer->hasFocus()) {
    painter.save();
    painter.setPen(QPen(palette.color(QPalette::WindowText), 1, Qt::DotLine));
    // One pixel less each way, because drawRect with a one-pixel pen covers one more pixel than
    // the rectangle's width and height.
    painter.drawRect(FSelectionBounds.translated(at).adjusted(0, 0, -1, -1));
    painter.restore();
  }
  TdxLookAndFeelPainter::Default().DrawPrintPreviewPageScaledBackground(
      painter, FImageBorderBounds.translated(at), ImageBounds(), 100, true, false);
  if (viewer->Renderer()) viewer->Renderer()->Draw(painter, Index(), ImageBounds());
  painter.setFont(viewer->font());
  painter.setPen(palette.color(QPalette::WindowText));
  painter.drawText(CaptionBounds(), Qt::AlignCenter | Qt::TextSingleLine,
                   QString::number(Index() + 1));
}

// The renderer.

TdxPDFDocumentPageThumbnailViewer::TRenderer::TRenderer(TdxPDFDocumentCustomViewer* viewer)
    : TdxPDFDocumentViewerAsyncRenderer(viewer) {
  SetCacheVisiblePagesOnly(true);
}

// Divides the wanted pixel width by the page's own width: 150 pixels for a page 600 wide give
// 0.25. A cell without a document page, or a page of zero width, falls back to 1, which also
// avoids the division by zero.
float TdxPDFDocumentPageThumbnailViewer::TRenderer::GetScaleFactor(int pageIndex) const {
  if (pageIndex < 0 || pageIndex >= FViewer->PageCount()) return 1;
  TdxPDFPage* page = FViewer->ViewerPage(pageIndex)->DocumentPage();
  const float width = page ? std::fabs(page->Size().X) : 0;
  return width > 0 ? FViewer->GetRenderFactor(pageIndex) / width : 1;
}

void TdxPDFDocumentPageThumbnailViewer::TRenderer::RenderPage(int pageIndex, float factor) {
  // A hidden pane (collapsed, or not shown yet) draws nothing: the pages on
  // screen come first; showing the pane renders what it shows.
  if (!FViewer->isVisible()) return;
  TdxPDFRenderPageSnapshot snapshot = FViewer->CreateRenderSnapshot(pageIndex);
  // A width below one pixel has nothing to render, and a snapshot without a document has nothing
  // to render from.
  if (!snapshot.Document || factor < 1) return;
  Service().AddRenderingBySizeTask(std::move(snapshot), std::round(factor));
}

namespace {

class TThumbnailsFarReleaseTask : public IdxTask {
 public:
  explicit TThumbnailsFarReleaseTask(TdxPDFDocumentRepository* repository)
      : FRepository(repository) {}
  // Cancellation is looked at once, before the work; after that the release runs to its end.
  TdxTaskCompletedStatus Run(const TdxTaskCancelStatus& cancelStatus) override {
    if (cancelStatus()) return TdxTaskCompletedStatus::Cancelled;
    GiveBackFilePages(FRepository);
    return TdxTaskCompletedStatus::Success;
  }
  void OnComplete(TdxTaskCompletedStatus) override {}

 private:
  // The document outlives the task: a clear cancels and waits for the
  // service's tasks.
  TdxPDFDocumentRepository* FRepository;
};

}  // namespace

// The release passed in is destroyed on return without being run; the smaller task takes its
// place. Without a document there is no repository to give pages back from, so nothing is queued.
void TdxPDFDocumentPageThumbnailViewer::TRenderer::RunFarContentRelease(
    std::unique_ptr<TdxPDFFarContentRelease>) {
  if (TdxPDFDocument* document = FViewer->Document())
    Service().Run(std::make_shared<TThumbnailsFarReleaseTask>(document->Repository()));
}

// The view.

TdxPDFDocumentPageThumbnailViewer::TdxPDFDocumentPageThumbnailViewer(QWidget* parent)
    : TdxPDFDocumentCustomViewer(parent, TSharedDocument{}) {
  // Thumbnails always render in the background, with their own renderer.
  RecreateRenderer();
  BeginUpdate();
  SetRenderContentDelay(250);
  SetOptionsBehavior({pobKeyNavigation, pobThumbTracking});
  FOptionsView = {povAutoHideScrollBars, povDefaultDrawPageBackground};
  FOptionsZoom = {};
  FOptionsHint = {};
  // Equal limits pin the inherited zoom to one value; thumbnails grow and shrink through FSize
  // instead.
  FMinZoomFactor = 100;
  FMaxZoomFactor = 100;
  SetZoomMode(pzmNone);
  SetSmoothScrolling(false);
  CancelUpdate();
  setFocusPolicy(Qt::StrongFocus);
}

TdxPDFDocumentPageThumbnailViewer::~TdxPDFDocumentPageThumbnailViewer() {
  SetDocument(nullptr);
}

// Virtual calls made in a base constructor do not reach this override, which is why this class's
// constructor calls RecreateRenderer itself.
std::unique_ptr<TdxPDFDocumentViewerCustomRenderer>
TdxPDFDocumentPageThumbnailViewer::CreateRenderer() {
  return std::make_unique<TRenderer>(this);
}

std::unique_ptr<TdxPreviewPage> TdxPDFDocumentPageThumbnailViewer::CreatePage() {
  return std::make_unique<TPage>(this);
}

// Setting the document already shown changes nothing, so the selection and the thumbnail size
// survive it.
void TdxPDFDocumentPageThumbnailViewer::SetDocument(TdxPDFViewerCustomDocument* document) {
  if (document == FDocument) return;
  // The selection goes before the pages it names.
  FSelectedPages.clear();
  FSaveSelectedPages.clear();
  BeginUpdate();
  {
    // Runs on every way out of the block. A view being destroyed drops the update instead of
    // completing it, and gets no new pages.
    TdxScopeExit end([this] { IsDestroying() ? CancelUpdate() : EndUpdate(); });
    // Cells and render tasks point into the old document, so both go before it is replaced.
    // Changing this order could leave a task with a dangling repository.
    SetPageCount(0);
    ClearRenderer();
    // Assigned directly, so OnThumbnailSizeChanged is not called for this reset; the cells are
    // rebuilt below anyway.
    FSize = FMinSize;
    SetSharedDocument(document);
    if (!IsDestroying()) RecreatePages(true);
  }
}

void TdxPDFDocumentPageThumbnailViewer::Clear() {
  TdxPDFDocumentCustomViewer::Clear();
  SetDocument(nullptr);
}

// One size serves all cells, so it is measured for the largest number plus one: 9 pages are
// measured with "10". CalculateBounds compares this size to decide whether a cell's geometry still
// holds.
void TdxPDFDocumentPageThumbnailViewer::UpdatePageCaptionSize() {
  const int count = FDocument && !FDocument->IsEmpty() ? FDocument->PageCount() : 0;
  if (count == 0) {
    FPageCaptionSize = QSize();
    return;
  }
  QFontMetrics metrics(font());
  FPageCaptionSize = metrics.size(Qt::TextSingleLine, QString::number(count + 1));
}

// With clearSelection false, selected indexes that still exist are kept and the renderer is not
// cleared here; with true both start afresh.
void TdxPDFDocumentPageThumbnailViewer::RecreatePages(bool clearSelection) {
  BeginUpdate();
  TdxScopeExit end([this] { EndUpdate(); });
  if (clearSelection) {
    ClearRenderer();
    FSelectedPages.clear();
  }
  ExecuteWithResyncLocked([this] {
    // Going through zero drops the old cells, so none of them keeps a page from before the change.
    SetPageCount(0);
    if (!FDocument || FDocument->IsEmpty()) return;
    UpdatePageCaptionSize();
    const int count = FDocument->PageCount();
    // Selections never outlive their pages.
    std::erase_if(FSelectedPages, [count](int index) { return index >= count; });
    SetPageCount(count);
    TdxPDFPageList* pages = FDocument->Catalog() ? FDocument->Catalog()->Pages() : nullptr;
    // Without a catalog the cells still exist, but have no document page.
    for (int i = 0; i < count && pages; ++i) ViewerPage(i)->SetDocumentPage(pages->GetPage(i));
  });
}

void TdxPDFDocumentPageThumbnailViewer::PagesChanged() {
  RecreatePages(true);
}

void TdxPDFDocumentPageThumbnailViewer::SetThumbnailSize(int value) {
  // The maximum is applied last and wins if the limits cross: with a minimum of 1200 and a maximum
  // of 1000 the size is 1000.
  const int size = std::min(std::max(value, FMinSize), FMaxSize);
  if (size == FSize) return;
  FSize = size;
  const int selected = SelPageIndex();
  BeginUpdate();
  {
    TdxScopeExit end([this] { EndUpdate(); });
    for (int i = 0; i < PageCount(); ++i) ViewerPage(i)->RecalculateSize();
    if (OnThumbnailSizeChanged) OnThumbnailSizeChanged();
  }
  // Has to follow the end of the update: until the new layout is done, the cells' positions belong
  // to the old size.
  if (selected >= 0) EnsurePageVisible(selected);
  RestartZooming();
  UpdateRenderer(true);
}

// Applies the new limit to the current size at once: raising the minimum to 200 turns a size of
// 180 into 200, while a size already within the limits stays and causes no layout.
void TdxPDFDocumentPageThumbnailViewer::SetMinSize(int value) {
  if (value == FMinSize) return;
  FMinSize = value;
  SetThumbnailSize(FSize);
}

void TdxPDFDocumentPageThumbnailViewer::SetMaxSize(int value) {
  if (value == FMaxSize) return;
  FMaxSize = value;
  SetThumbnailSize(FSize);
}

// The result is a width in pixels, not a percentage. It is 0 for an index outside the pages and
// for a cell not laid out yet.
float TdxPDFDocumentPageThumbnailViewer::GetZoomScale(int pageIndex) const {
  if (pageIndex < 0 || pageIndex >= PageCount()) return 0;
  const QRect image = static_cast<TPage*>(Page(pageIndex))->ImageBounds();
  const TcxRotationAngle angle = RotationAngle();
  // The page's own width, whichever way the view turns it.
  return static_cast<float>(angle == raPlus90 || angle == raMinus90 ? image.height()
                                                                    : image.width());
}

QRect TdxPDFDocumentPageThumbnailViewer::ImageBounds(int pageIndex) const {
  if (pageIndex < 0 || pageIndex >= PageCount()) return {};
  return static_cast<TPage*>(Page(pageIndex))->ImageBounds();
}

void TdxPDFDocumentPageThumbnailViewer::CalculateLayout(TdxChangeType type) {
  UpdatePageCaptionSize();
  TdxCustomPreview::CalculateLayout(type);
  for (int i = 0; i < PageCount(); ++i) static_cast<TPage*>(Page(i))->CalculateBounds();
  UpdateRenderer(false);
}

// RenderPage drops requests while the view is hidden, so the thumbnails have to be asked for again
// once it shows.
void TdxPDFDocumentPageThumbnailViewer::showEvent(QShowEvent* event) {
  TdxPDFDocumentCustomViewer::showEvent(event);
  UpdateRenderer(true);
}

// Selection.

bool TdxPDFDocumentPageThumbnailViewer::IsPageSelected(int index) const {
  return std::find(FSelectedPages.begin(), FSelectedPages.end(), index) != FSelectedPages.end();
}

// Indexes outside the pages are dropped; order and duplicates stay. The current page does not
// move.
void TdxPDFDocumentPageThumbnailViewer::SetSelectedPages(std::vector<int> pages) {
  std::erase_if(pages, [this](int index) { return index < 0 || index >= PageCount(); });
  FSelectedPages = std::move(pages);
  viewport()->update();
}

// Selected indexes 4, 0, 4 come back as 1, 5.
std::vector<int> TdxPDFDocumentPageThumbnailViewer::GetSelectedPageNumbers() const {
  std::vector<int> result = FSelectedPages;
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  for (int& number : result) ++number;
  return result;
}

void TdxPDFDocumentPageThumbnailViewer::SaveSelection() {
  FSaveSelectedPages = FSelectedPages;
}

void TdxPDFDocumentPageThumbnailViewer::RestoreSelection() {
  // The saved list is moved out, so it serves once: a second restore without a new save empties
  // the selection.
  std::vector<int> saved = std::move(FSaveSelectedPages);
  FSaveSelectedPages.clear();
  SetSelectedPages(std::move(saved));
  if (!FSelectedPages.empty()) SetSelPageIndex(FSelectedPages.front());
}

// Selects from the last clicked page, the anchor, to the focused one, whichever is lower: anchor 5
// and focus 2 give 2, 3, 4, 5. The loop is held to the existing pages because the anchor is not
// reset when the document changes.
void TdxPDFDocumentPageThumbnailViewer::SelectRange() {
  FSelectedPages.clear();
  const int from = std::min(FCurrentFocusedPageIndex, FLastClickedPageIndex);
  const int to = std::max(FCurrentFocusedPageIndex, FLastClickedPageIndex);
  for (int i = std::max(0, from); i <= to && i < PageCount(); ++i) FSelectedPages.push_back(i);
}

void TdxPDFDocumentPageThumbnailViewer::DoSelectedPageChanged() {
  TdxPDFDocumentCustomViewer::DoSelectedPageChanged();
  // Having no selected page (-1) counts as page 0, so a later range has a valid end.
  FCurrentFocusedPageIndex = std::max(SelPageIndex(), 0);
}

// Input.

void TdxPDFDocumentPageThumbnailViewer::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const int index = PageIndexFromPoint(point);
  if (event->button() == Qt::RightButton) {
    TdxPDFDocumentCustomViewer::mousePressEvent(event);
    // A right click beside the thumbnails takes the nearest one, or the first page when none is
    // found.
    int nearest = GetNearestPageIndex(point, [this](int i) { return QRectF(ImageBounds(i)); });
    if (nearest < 0) nearest = PageCount() > 0 ? 0 : -1;
    // A page already selected leaves the selection as it is, so a menu opened on one of several
    // selected pages still applies to them all.
    if (nearest >= 0 && !IsPageSelected(nearest)) {
      FSelectedPages = {nearest};
      SetSelPageIndex(nearest);
    }
    viewport()->update();
    return;
  }
  if (event->button() != Qt::LeftButton) {
    TdxPDFDocumentCustomViewer::mousePressEvent(event);
    return;
  }
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (index >= 0) {
    if (modifiers & Qt::ControlModifier) {
      if (IsPageSelected(index))
        std::erase(FSelectedPages, index);
      else
        FSelectedPages.push_back(index);
      FLastClickedPageIndex = index;
    } else if (modifiers & Qt::ShiftModifier) {
      // The anchor stays put, so further Shift+clicks stretch or shrink the range from the same
      // page.
      FCurrentFocusedPageIndex = index;
      SelectRange();
    } else {
      FLastClickedPageIndex = index;
      FSelectedPages = {index};
    }
    SetSelPageIndex(index);
  } else if (!(modifiers & Qt::ShiftModifier)) {
    // A click on empty space clears the selection, but with Shift held it is kept.
    FSelectedPages.clear();
  }
  setFocus(Qt::MouseFocusReason);
  viewport()->update();
}

void TdxPDFDocumentPageThumbnailViewer::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // These do not zoom here.
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Plus ||
      key == Qt::Key_Minus) {
    event->accept();
    return;
  }
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  // Taken before the base class handles the key, since only a comparison afterwards tells whether
  // the key moved the current page.
  const int before = SelPageIndex();
  TdxPDFDocumentCustomViewer::keyPressEvent(event);
  const bool moved = SelPageIndex() != before;
  if (key == Qt::Key_Escape) {
    FSelectedPages.clear();
  } else if (ctrl && key == Qt::Key_A) {
    FSelectedPages.clear();
    for (int i = 0; i < PageCount(); ++i) FSelectedPages.push_back(i);
  } else if (shift && (key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_Left ||
                       key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
    // The base class has already moved the current page; the range now runs from the unchanged
    // anchor to it.
    FCurrentFocusedPageIndex = std::max(SelPageIndex(), 0);
    SelectRange();
  } else if (moved && SelPageIndex() >= 0) {
    // A plain move selects just the new page and makes it the anchor. A key that moves nothing,
    // such as Down at the end, leaves a multiple selection alone.
    FLastClickedPageIndex = SelPageIndex();
    FSelectedPages = {SelPageIndex()};
  }
  event->accept();
  viewport()->update();
}

// Each Ctrl+wheel event is one step of 50 whatever its delta, so 160 becomes 210 and 990 stops at
// a maximum of 1000. It returns true even at a limit, where the size no longer changes.
bool TdxPDFDocumentPageThumbnailViewer::DoZoomOnWheel(int delta, bool ctrl) {
  if (!ctrl || delta == 0 || PageCount() == 0) return false;
  SetThumbnailSize(FSize + (delta > 0 ? 50 : -50));
  return true;
}

void TdxPDFDocumentPageThumbnailViewer::contextMenuEvent(QContextMenuEvent* event) {
  if (OnContextMenu) OnContextMenu(event->globalPos());
  // Accepted even without a handler, so Qt does not pass the event on to the parent widget.
  event->accept();
}
