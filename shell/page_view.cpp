/*
 * Shows one PDF page at a time in a scroll area, drawn from a bitmap that a worker thread renders.
 * Changes of page, zoom, rotation or viewport size end in UpdateLayout, which settles the zoom,
 * sets the scroll ranges and requests a bitmap. The finished bitmap is queued back to the GUI
 * thread, stored with the key of the state it was made for, and painted. The generation counter is
 * shared with the tasks: raising it stops a running render and makes its late result be ignored.
 */
#include "shell/page_view.h"

#include <cairo.h>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "pdf/content/document_export.h"
#include "pdf/document/page_tree.h"

namespace {

constexpr int PageMargin = 12;

TcxRotationAngle ToAngle(int quarterTurns) {
  // The mask wraps negative turns too: -1 & 3 is 3, the same as three turns forward.
  switch (quarterTurns & 3) {
    case 1:
      return raMinus90;
    case 2:
      return ra180;
    case 3:
      return raPlus90;
  }
  return ra0;
}

// The bitmap's pixels shown without a copy: Cairo's ARGB32 is QImage's
// premultiplied ARGB32, and the image frees the bitmap with its last copy.
QImage ToImage(std::unique_ptr<TdxGPBitmap> bitmap) {
  if (!bitmap) return {};
  // Cairo must finish its pending drawing before the pixels are read directly.
  bitmap->Flush();
  cairo_surface_t* surface = bitmap->Surface();
  uchar* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int width = bitmap->Width(), height = bitmap->Height();
  TdxGPBitmap* owner = bitmap.release();
  return QImage(
      data, width, height, stride, QImage::Format_ARGB32_Premultiplied,
      [](void* info) { delete static_cast<TdxGPBitmap*>(info); }, owner);
}

}  // namespace

TqvPageView::TqvPageView(QWidget* parent) : QAbstractScrollArea(parent) {
  // With one thread renders never overlap; a new one starts after the cancelled one has returned.
  FPool.setMaxThreadCount(1);
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent draws no background and returns early without a document, so it relies on this
  // fill.
  viewport()->setAutoFillBackground(true);
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Window, QColor(0xE6, 0xE6, 0xE6));
  palette.setColor(QPalette::Base, QColor(0xE6, 0xE6, 0xE6));
  viewport()->setPalette(palette);
}

TqvPageView::~TqvPageView() {
  // Cancelling first keeps the wait short. The wait must come before the members go, as a running
  // task still uses this view to post its result.
  CancelRender();
  FPool.waitForDone();
  if (FDocument) FDocument->RemoveListener(this);
}

void TqvPageView::CancelRender() {
  // The new number reaches a running task through its callback, clear() drops the tasks not yet
  // started, and the emptied key lets the same page be requested again.
  ++*FGeneration;
  FPool.clear();
  FRequestedKey = {};
}

void TqvPageView::LoadFromFile(const std::string& fileName) {
  // The old document goes before the new one is read, and FDocument is set after the load has
  // succeeded, so a load that throws leaves the view empty.
  Clear();
  auto document = std::make_shared<TdxPDFDocument>();
  // An encrypted file asks for its password (the document limits the tries).
  document->OnGetPassword = [this](TdxPDFCustomEncryptionAlgorithm*, std::string& password) {
    bool accepted = false;
    QString text = QInputDialog::getText(
        this, "Enter Password",
        "This document is password protected. Enter a valid user or owner password to open "
        "it.\n\nPassword:",
        QLineEdit::Password, {}, &accepted);
    password = text.toStdString();
    return accepted;
  };
  document->LoadFromFile(fileName);
  document->OnGetPassword = nullptr;
  FDocument = document;
  FDocument->AddListener(this);
  FPageIndex = 0;
  // Rotation starts afresh with a document, while the zoom factor and zoom mode carry over from
  // the previous one.
  FRotation = 0;
  UpdateLayout();
  if (OnSelectedPageChanged) OnSelectedPageChanged();
}

void TqvPageView::Clear() {
  CancelRender();
  if (FDocument) FDocument->RemoveListener(this);
  // A task still running keeps its own reference to the document.
  FDocument.reset();
  FImage = {};
  FImageKey = {};
  FPageIndex = 0;
  UpdateLayout();
  if (OnSelectedPageChanged) OnSelectedPageChanged();
}

bool TqvPageView::IsDocumentLoaded() const {
  return FDocument && !FDocument->IsEmpty();
}

int TqvPageView::PageCount() const {
  return IsDocumentLoaded() ? FDocument->PageCount() : 0;
}

void TqvPageView::SetCurrentPageIndex(int index) {
  ChangePage(index);
}

void TqvPageView::ChangePage(int index, bool toBottom) {
  if (!IsDocumentLoaded()) return;
  // Keys and wheel pass the index plus or minus one unchecked. On the last page the clamp gives
  // the current index back, and the next line ends the call.
  index = std::clamp(index, 0, PageCount() - 1);
  if (index == FPageIndex) return;
  FPageIndex = index;
  UpdateLayout();
  // Set after UpdateLayout, because the maximum must be that of the new page. Paging backwards
  // lands at the bottom, so reading continues where the previous page ends.
  verticalScrollBar()->setValue(toBottom ? verticalScrollBar()->maximum() : 0);
  if (OnSelectedPageChanged) OnSelectedPageChanged();
}

void TqvPageView::SetZoomFactor(int factor) {
  factor = std::clamp(factor, MinZoomFactor, MaxZoomFactor);
  // The track bar writes back the factor a fit mode computed: no change.
  if (factor == FZoomFactor) return;
  // Fixed must be set before UpdateLayout, which in a fit mode would replace the factor with its
  // own.
  FZoomMode = TZoomMode::Fixed;
  FZoomFactor = factor;
  UpdateLayout();
  if (OnZoomFactorChanged) OnZoomFactorChanged();
}

void TqvPageView::SetZoomMode(TZoomMode mode) {
  // The fit modes get their factor in UpdateLayout; Fixed keeps the last one, computed or chosen.
  FZoomMode = mode;
  UpdateLayout();
}

void TqvPageView::Rotate(int quarterTurns) {
  FRotation = (FRotation + quarterTurns) & 3;
  UpdateLayout();
}

QSize TqvPageView::PageSize() const {
  if (!IsDocumentLoaded()) return {};
  TdxPointF size = GetPageInfoSize(FDocument->GetPageInfo(FPageIndex));
  double unit = GetPageInfoUserUnit(FDocument->GetPageInfo(FPageIndex));
  // Points are 1/72 inch and the screen counts 96 pixels to the inch: a page 595 points wide at
  // zoom 100 and unit 1 gives 793.33, rounded up to 794.
  double scale = FZoomFactor / 100.0 * 96 / 72 * unit;
  double width = size.X * scale, height = size.Y * scale;
  if (FRotation & 1) std::swap(width, height);
  return QSize(std::max(1, static_cast<int>(std::ceil(width))),
               std::max(1, static_cast<int>(std::ceil(height))));
}

// Needs a loaded document, which UpdateLayout checks. For a page of 595 x 842 points (793.33 x
// 1122.67 pixels) in a viewport of 1000 x 800, the width gives 976 * 100 / 793.33 = 123 and the
// height 776 * 100 / 1122.67 = 69. PageWidth takes 123, another fit mode the smaller 69. The cast
// rounds down, so rounding does not push the page over its margins.
int TqvPageView::FitZoomFactor() const {
  TdxPointF size = GetPageInfoSize(FDocument->GetPageInfo(FPageIndex));
  double width = size.X * 96 / 72, height = size.Y * 96 / 72;
  if (FRotation & 1) std::swap(width, height);
  // A page without size keeps the zoom.
  if (!(width > 0) || !(height > 0)) return FZoomFactor;
  double byWidth = (viewport()->width() - 2 * PageMargin) * 100.0 / width;
  double byHeight = (viewport()->height() - 2 * PageMargin) * 100.0 / height;
  double factor = FZoomMode == TZoomMode::PageWidth ? byWidth : std::min(byWidth, byHeight);
  return std::clamp(static_cast<int>(factor), MinZoomFactor, MaxZoomFactor);
}

void TqvPageView::UpdateLayout() {
  // The factor is settled first, since the page size, the scroll ranges and the render key below
  // all depend on it. A handler that writes the same factor back ends in SetZoomFactor's early
  // return.
  if (IsDocumentLoaded() && FZoomMode != TZoomMode::Fixed) {
    int factor = FitZoomFactor();
    if (factor != FZoomFactor) {
      FZoomFactor = factor;
      if (OnZoomFactorChanged) OnZoomFactorChanged();
    }
  }
  QSize page = PageSize();
  QSize area = viewport()->size();
  // The range covers the margins on both sides: a page 1000 wide in a viewport of 800 scrolls from
  // 0 to 1000 + 24 - 800 = 224.
  horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * PageMargin - area.width()));
  verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * PageMargin - area.height()));
  horizontalScrollBar()->setPageStep(area.width());
  verticalScrollBar()->setPageStep(area.height());
  verticalScrollBar()->setSingleStep(40);
  horizontalScrollBar()->setSingleStep(40);
  RequestRender();
  viewport()->update();
}

TqvPageView::TRenderKey TqvPageView::CurrentKey() const {
  // The pixel ratio is part of the key, so a bitmap made for a screen of another density does not
  // count as current.
  return {FPageIndex, FZoomFactor, FRotation, devicePixelRatioF()};
}

bool TqvPageView::HasCurrentBitmap() const {
  return IsDocumentLoaded() && !FImage.isNull() && FImageKey == CurrentKey();
}

void TqvPageView::RequestRender() {
  if (!IsDocumentLoaded()) return;
  TRenderKey key = CurrentKey();
  // A page that failed to draw leaves a null image under its key, so the next layout update tries
  // it again.
  if ((FImageKey == key && !FImage.isNull()) || FRequestedKey == key) return;
  CancelRender();
  FRequestedKey = key;
  // Read after CancelRender has raised the counter, so the number belongs to this request.
  int generation = *FGeneration;
  // The task's snapshot: the document, the page, the scale; no widget.
  std::shared_ptr<TdxPDFDocument> document = FDocument;
  std::shared_ptr<std::atomic<int>> current = FGeneration;
  FPool.start([this, document, current, generation, key] {
    QImage image;
    try {
      // The scale counts device pixels: zoom 150 at a pixel ratio of 2 gives 1.5 * 2 = 3. The
      // callback turns true once the generation has moved on.
      image = ToImage(TdxPDFDocumentExport::ExportToBitmapByZoomFactor(
          document.get(), key.PageIndex, ToAngle(key.Rotation),
          [current, generation] { return *current != generation; },
          key.ZoomFactor / 100.0 * key.PixelRatio));
    } catch (...) {
      // A page that cannot be drawn stays white.
    }
    if (*current != generation) return;
    // The view waits for this task before it is destroyed, so it is alive.
    QMetaObject::invokeMethod(
        this, [this, generation, key, image] { RenderFinished(generation, key, image); },
        Qt::QueuedConnection);
  });
}

void TqvPageView::RenderFinished(int generation, TRenderKey key, QImage image) {
  // Checked again on the GUI thread, as the generation may have risen while the call was queued.
  if (generation != *FGeneration) return;
  FRequestedKey = {};
  FImage = image;
  // Makes the image draw at its logical size: 1588 pixels at a ratio of 2 cover 794 units.
  FImage.setDevicePixelRatio(key.PixelRatio);
  FImageKey = key;
  viewport()->update();
}

QRect TqvPageView::PageRect() const {
  QSize page = PageSize();
  QSize area = viewport()->size();
  // Centred when the page fits with its margins, otherwise shifted by the scroll bar. With a page
  // 1000 wide in 800, the value 224 gives x = -212 and a right edge at 788, which leaves the
  // margin of 12.
  int x = page.width() + 2 * PageMargin <= area.width()
              ? (area.width() - page.width()) / 2
              : PageMargin - horizontalScrollBar()->value();
  int y = page.height() + 2 * PageMargin <= area.height()
              ? (area.height() - page.height()) / 2
              : PageMargin - verticalScrollBar()->value();
  return QRect(QPoint(x, y), page);
}

void TqvPageView::paintEvent(QPaintEvent*) {
  if (!IsDocumentLoaded()) return;
  QPainter painter(viewport());
  QRect page = PageRect();
  painter.fillRect(page.translated(2, 2), QColor(0xB0, 0xB0, 0xB0));
  if (FImage.isNull()) {
    painter.fillRect(page, Qt::white);
  } else if (FImageKey == CurrentKey()) {
    painter.drawImage(page.topLeft(), FImage);
  } else if (FImageKey.PageIndex == FPageIndex && FImageKey.Rotation == FRotation) {
    // An older bitmap of the page, stretched, until the new one is there.
    painter.drawImage(page, FImage);
  } else {
    painter.fillRect(page, Qt::white);
  }
}

void TqvPageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The fit factor and the scroll ranges both depend on the viewport's size.
  UpdateLayout();
}

void TqvPageView::scrollContentsBy(int, int) {
  // Repainted whole, because PageRect takes the page's position from the scroll bars.
  viewport()->update();
}

void TqvPageView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  switch (event->key()) {
    case Qt::Key_PageDown:
      // A page that fits has a range of 0 to 0, so it is at both ends at once and each press turns
      // the page.
      if (bar->value() >= bar->maximum()) {
        ChangePage(FPageIndex + 1);
      } else {
        bar->setValue(bar->value() + bar->pageStep());
      }
      return;
    case Qt::Key_PageUp:
      if (bar->value() <= bar->minimum()) {
        ChangePage(FPageIndex - 1, true);
      } else {
        bar->setValue(bar->value() - bar->pageStep());
      }
      return;
    case Qt::Key_Home:
      if (event->modifiers() & Qt::ControlModifier) return ChangePage(0);
      break;
    case Qt::Key_End:
      // Without a document this passes -1, which ChangePage ignores.
      if (event->modifiers() & Qt::ControlModifier) return ChangePage(PageCount() - 1);
      break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void TqvPageView::wheelEvent(QWheelEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  int delta = event->angleDelta().y();
  if (event->modifiers() & Qt::ControlModifier) {
    // A wheel zoom leaves a fit mode, and SetZoomFactor keeps the result within 10 to 500.
    SetZoomFactor(FZoomFactor + (delta > 0 ? 10 : -10));
  } else if (delta < 0 && bar->value() >= bar->maximum()) {
    // The notch that reaches the end still scrolls; the page turns with the next one.
    ChangePage(FPageIndex + 1);
  } else if (delta > 0 && bar->value() <= bar->minimum()) {
    ChangePage(FPageIndex - 1, true);
  } else {
    QAbstractScrollArea::wheelEvent(event);
  }
}

void TqvPageView::DocumentChanged(TdxPDFDocumentChanges changes) {
  if (changes.Contains(dcModified) && OnDocumentModified) OnDocumentModified();
  if (changes.Contains(dcData) || changes.Contains(dcLayout) ||
      changes.Contains(dcInteractiveLayer)) {
    // The empty key makes the stored bitmap count as outdated, although page, zoom and rotation
    // are the same. Its page index of -1 also keeps paintEvent from stretching the old content. A
    // change that is dcModified alone leaves the bitmap as it is.
    FImageKey = {};
    UpdateLayout();
  }
}
