/*
 * Shows a PDF document as pages of the preview control. Loading reads the page tree, creates one
 * view page per document page and sizes it from the document state's factor; drawing goes to a
 * renderer that works in the background or directly. Zooming stops the renderer, and a timer
 * starts it again when the zoom has rested. The document is either owned or shared, and the view
 * listens to it for changes. Render work reads the document and its pages, so the renderer is
 * dropped or cleared before they are replaced, turned or destroyed.
 */
#include "viewer/document_custom_viewer.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <cmath>
#include <limits>

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/interactive/pdf_engine.h"
#include "platform/gui/mul_div.h"
#include "platform/scope_exit.h"
#include "viewer/render/async_renderer.h"
#include "viewer/render/default_renderer.h"
#include "viewer/viewer_limits.h"

// Size options and pages.

TdxPDFViewerPageSizeOptions::TdxPDFViewerPageSizeOptions(TdxCustomPreview* preview,
                                                         TdxPreviewPageSizeOptions* master)
    : TdxPreviewPageSizeOptions(preview, master) {
  InitializeMinUsefulSize();
}

std::unique_ptr<TdxPreviewPageSizeOptions> TdxPDFDocumentCustomViewerPage::CreatePageSizeOptions() {
  auto options = std::make_unique<TdxPDFViewerPageSizeOptions>(FPreview, FPreview->PageSize());
  // Own values from the start: the preview's size is in tenths of a millimetre.
  options->SetAssigned(true);
  // Only a placeholder: RecalculateSize sets the real size once the page has its document page.
  options->SetSize(QSize(2, 2));
  return options;
}

// Setting the same page again does nothing, so a page whose content or rotation changed needs
// RecalculateSize directly. Null is allowed and gives an empty size.
void TdxPDFDocumentCustomViewerPage::SetDocumentPage(TdxPDFPage* page) {
  if (page == FDocumentPage) return;
  FDocumentPage = page;
  RecalculateSize();
}

QSize TdxPDFDocumentCustomViewerPage::CalculateSize(TdxPointF scale) const {
  if (!FDocumentPage) return QSize();
  TdxPointF size = FDocumentPage->Size();
  auto* viewer = static_cast<TdxPDFDocumentCustomViewer*>(FPreview);
  TcxRotationAngle angle = viewer->RotationAngle();
  // The view's rotation swaps the sides before scaling: 612 x 792 points at scale 4/3 become 816 x
  // 1056, or 1056 x 816 when turned by 90 degrees either way.
  if (angle == raPlus90 || angle == raMinus90) std::swap(size.X, size.Y);
  return QSize(RoundHalfEvenToInt(double(size.X) * scale.X),
               RoundHalfEvenToInt(double(size.Y) * scale.Y));
}

void TdxPDFDocumentCustomViewerPage::RecalculateSize() {
  auto* viewer = static_cast<TdxPDFDocumentCustomViewer*>(FPreview);
  TdxPDFViewerCustomDocumentState* state = viewer->DocumentState();
  // At zoom 100: the layout applies the zoom itself.
  float scale = state ? state->DocumentToViewerFactor().X : 4.0f / 3;
  // The user unit enlarges the page: at 4/3, a width of 612 points gives 816, and with user unit 2
  // it gives 1632. Values of zero or less are ignored.
  if (FDocumentPage && FDocumentPage->UserUnit() > 0) scale *= FDocumentPage->UserUnit();
  QSize size = CalculateSize({scale, scale});
  // The page's own size is its minimum: the preview's default minimum
  // (500 x 500) would show a small page larger than it is.
  FPageSize->SetMinUsefulSize(QSize());
  // The minimum is cleared before and set after this call. On a later call it still holds the
  // page's former size, which could keep a page that became smaller from shrinking.
  FPageSize->SetSize(size);
  FPageSize->SetMinUsefulSize(size);
}

void TdxPDFDocumentCustomViewerPage::Draw(QPainter& painter) {
  auto* viewer = static_cast<TdxPDFDocumentCustomViewer*>(FPreview);
  if (viewer->Renderer()) viewer->Renderer()->Draw(painter, Index(), FBounds);
}

// The view.

TdxPDFDocumentCustomViewer::TdxPDFDocumentCustomViewer(QWidget* parent) : TdxCustomPreview(parent) {
  // Whatever program hosts the control, the engine is ready before its first document.
  TdxPDFEngine::Initialize();
  // The PDF views have no page margins.
  FOptionsBehavior.Exclude(pobAllowDragMargins);
  FOptionsView.Exclude(povMargins);
  FOwnedDocument = std::make_unique<TdxPDFViewerCustomDocument>(this);
  // FDocument is the pointer used throughout, whether the document is owned or shared;
  // FOwnedDocument is set only for a view that owns it.
  FDocument = FOwnedDocument.get();
  FDocument->AddListener(this);
  RecreateRenderer();
  FRenderContentTimer = std::make_unique<TcxTimer>();
  // The timer fires once the zoom has rested: StopZooming switches it off and lets the renderer
  // work again.
  FRenderContentTimer->OnTimer = [this] { StopZooming(); };
  SetRenderContentInBackground(true);
  SetRenderContentDelay(100);
}

// The tag argument selects a view that starts without a document of its own. It must be given one
// through SetSharedDocument before LoadFromFile, CloseDocument or CreatePages, which use FDocument
// unchecked.
TdxPDFDocumentCustomViewer::TdxPDFDocumentCustomViewer(QWidget* parent, TSharedDocument)
    : TdxCustomPreview(parent) {
  TdxPDFEngine::Initialize();
  FOptionsBehavior.Exclude(pobAllowDragMargins);
  FOptionsView.Exclude(povMargins);
  RecreateRenderer();
  FRenderContentTimer = std::make_unique<TcxTimer>();
  FRenderContentTimer->OnTimer = [this] { StopZooming(); };
  SetRenderContentInBackground(true);
  SetRenderContentDelay(100);
}

// The order matters. The timer and renderer go first, so nothing still reads the pages or the
// document; then the pages go; then the view stops listening, so that the document's end can't
// notify a view that is being destroyed.
TdxPDFDocumentCustomViewer::~TdxPDFDocumentCustomViewer() {
  FDestroying = true;
  DestroySubObjects();
  SetPageCount(0);
  if (FDocument) FDocument->RemoveListener(this);
  FDocument = nullptr;
  FOwnedDocument.reset();
}

void TdxPDFDocumentCustomViewer::SetSharedDocument(TdxPDFViewerCustomDocument* document) {
  // A view with its own document refuses a shared one. Null is accepted and detaches the view.
  // Pages aren't created here.
  if (FOwnedDocument || document == FDocument) return;
  // No task of this view may outlive the document it reads.
  RecreateRenderer();
  if (FDocument) FDocument->RemoveListener(this);
  FDocument = document;
  if (FDocument) FDocument->AddListener(this);
}

void TdxPDFDocumentCustomViewer::DestroySubObjects() {
  // The timer's handler touches the pages and the renderer, so it is silenced before they go. Code
  // that runs later checks both pointers for null.
  if (FRenderContentTimer) FRenderContentTimer->SetEnabled(false);
  FIsDocumentZooming = false;
  FRenderContentTimer.reset();
  // Waits for a render in flight; its completion is dropped.
  FRenderer.reset();
}

std::unique_ptr<TdxPDFViewerCustomDocumentState> TdxPDFDocumentCustomViewer::CreateDocumentState(
    TdxPDFDocument* document) {
  return std::make_unique<TdxPDFViewerCustomDocumentState>(document, this);
}

TdxPDFViewerCustomDocumentState* TdxPDFDocumentCustomViewer::DocumentState() const {
  // The cast needs the document's state to be of the kind CreateDocumentState makes. Null means
  // there is no document or no state yet, and callers have to allow for it.
  return FDocument ? static_cast<TdxPDFViewerCustomDocumentState*>(FDocument->State()) : nullptr;
}

TcxRotationAngle TdxPDFDocumentCustomViewer::RotationAngle() const {
  TdxPDFViewerCustomDocumentState* state = DocumentState();
  return state ? state->RotationAngle() : ra0;
}

void TdxPDFDocumentCustomViewer::SetRotationAngle(TcxRotationAngle angle) {
  TdxPDFViewerCustomDocumentState* state = DocumentState();
  if (!state || state->RotationAngle() == angle) return;
  // Bitmaps of the old rotation must not be shown, not even as placeholders.
  ClearRenderer();
  state->SetRotationAngle(angle);
  // A quarter turn swaps the width and height of each page, so all sizes are computed again for
  // the new angle.
  RecalculatePageSizes();
}

// The old document is closed before the new one is read, so a load that throws leaves the view
// empty. The scope exit gives the cursor back in that case too.
void TdxPDFDocumentCustomViewer::LoadFromFile(const std::string& fileName) {
  CloseDocument();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TdxScopeExit restore([] { QApplication::restoreOverrideCursor(); });
  FDocument->LoadFromFile(fileName);
  CreatePages();
  SetSelPageIndex(0);
  ScrollContentTo(0, 0, false);
}

void TdxPDFDocumentCustomViewer::CloseDocument() {
  // View pages keep pointers to document pages, so they are removed before the document is
  // cleared.
  SetPageCount(0);
  // The document's clear lets the view drop its renderer (and wait for its
  // task) before the pages go.
  FDocument->Clear();
  Clear();
}

void TdxPDFDocumentCustomViewer::Clear() {
  FModified = false;
  RecreateRenderer();
}

void TdxPDFDocumentCustomViewer::CreatePages() {
  BeginUpdate();
  TdxPDFPageList* pages = FDocument->Catalog() ? FDocument->Catalog()->Pages() : nullptr;
  // The view lays out every page: the tree is read whole first, so that the
  // count it lays out is the one the whole read gives.
  if (pages) pages->ReadAll();
  int count = FDocument->PageCount();
  // Must come before the pages are set: RecalculateSize takes its scale from the factor worked out
  // here.
  DocumentState()->CalculateScreenFactors();
  // Going through zero replaces every page object. A reused page that got the same document page
  // pointer would return early from SetDocumentPage and keep its old size.
  SetPageCount(0);
  SetPageCount(count);
  for (int i = 0; i < count && pages; ++i) ViewerPage(i)->SetDocumentPage(pages->GetPage(i));
  EndUpdate();
}

void TdxPDFDocumentCustomViewer::RecalculatePageSizes() {
  BeginUpdate();
  for (int i = 0; i < PageCount(); ++i) ViewerPage(i)->RecalculateSize();
  EndUpdate();
}

std::unique_ptr<TdxPreviewPage> TdxPDFDocumentCustomViewer::CreatePage() {
  return std::make_unique<TdxPDFDocumentCustomViewerPage>(this);
}

TdxPDFDocumentCustomViewerPage* TdxPDFDocumentCustomViewer::ViewerPage(int index) const {
  // The cast holds because CreatePage makes this view's pages.
  return static_cast<TdxPDFDocumentCustomViewerPage*>(Page(index));
}

// Renderer.

std::unique_ptr<TdxPDFDocumentViewerCustomRenderer> TdxPDFDocumentCustomViewer::CreateRenderer() {
  if (FRenderContentInBackground) return std::make_unique<TdxPDFDocumentViewerAsyncRenderer>(this);
  return std::make_unique<TdxPDFDocumentViewerDefaultRenderer>(this);
}

void TdxPDFDocumentCustomViewer::RecreateRenderer() {
  // The old renderer waits for its task before the new one exists.
  FRenderer.reset();
  FRenderer = CreateRenderer();
  // The callback belongs to the renderer object, so each new renderer needs it again; a renderer
  // should therefore be replaced through this method, not through CreateRenderer alone.
  FRenderer->OnGetRenderFactor = [this](int pageIndex) { return GetRenderFactor(pageIndex); };
}

// Percent to factor: a zoom of 150 gives 1.5, the same for every page here.
float TdxPDFDocumentCustomViewer::GetZoomScale(int) const {
  return ZoomFactor() / 100.0f;
}

float TdxPDFDocumentCustomViewer::GetRenderFactor(int pageIndex) {
  // The device pixel ratio is part of the factor: a bitmap made for another
  // screen is stretched meanwhile and made again.
  return static_cast<float>(GetZoomScale(pageIndex) * FDevicePixelRatio);
}

void TdxPDFDocumentCustomViewer::UpdateRenderer(bool force) {
  if (FRenderer && IsDocumentAvailable()) FRenderer->Update(force);
}

void TdxPDFDocumentCustomViewer::ClearRenderer() {
  if (FRenderer) FRenderer->Clear();
}

// Tells only whether an update is open, not whether a document is loaded. UpdateRenderer uses it
// to skip work between BeginUpdate and EndUpdate, while pages and sizes may be half changed.
bool TdxPDFDocumentCustomViewer::IsDocumentAvailable() const {
  return !IsUpdateLocked();
}

void TdxPDFDocumentCustomViewer::SetRenderContentInBackground(bool value) {
  // Without multithreading the setting can't be changed at all, and the view keeps the renderer it
  // has.
  if (!TdxTaskDispatcher::CanUseMultiThreading()) return;
  if (value == FRenderContentInBackground) return;
  FRenderContentInBackground = value;
  RecreateRenderer();
  DoZoomFactorChanged();
}

void TdxPDFDocumentCustomViewer::SetRenderContentDelay(int value) {
  if (value == FRenderContentDelay) return;
  // A value of 10 becomes 50 and 5000 becomes 1000.
  FRenderContentDelay = std::clamp(value, 50, 1000);
  if (FRenderContentTimer) FRenderContentTimer->SetInterval(FRenderContentDelay);
}

void TdxPDFDocumentCustomViewer::StartZooming() {
  if (FRenderer) FRenderer->Stop();
  FIsDocumentZooming = true;
  if (!FRenderContentTimer) return;
  // Switching the timer off and on restarts its wait, so rendering resumes only after the last of
  // several quick zoom steps.
  FRenderContentTimer->SetEnabled(false);
  FRenderContentTimer->SetEnabled(true);
}

void TdxPDFDocumentCustomViewer::StopZooming() {
  if (FRenderContentTimer) FRenderContentTimer->SetEnabled(false);
  // Pages are marked for repainting before the renderer starts again, so that what was drawn
  // during the zoom is replaced.
  for (int i = 0; i < PageCount(); ++i) Page(i)->Invalidate();
  if (FRenderer) FRenderer->Start();
  FIsDocumentZooming = false;
}

void TdxPDFDocumentCustomViewer::RestartZooming() {
  if (FRenderContentDelay <= 0) return;
  // Finishes the zoom in progress before starting a new one, which ends with the renderer stopped
  // and the timer running.
  StopZooming();
  StartZooming();
}

void TdxPDFDocumentCustomViewer::ContentChanged() {
  FForceUpdate = true;
  UpdateRenderer(true);
}

// Visibility and hit helpers.

bool TdxPDFDocumentCustomViewer::IsPageVisible(int index) const {
  // A page that shows only in part counts as visible; IsRectVisible below demands the whole
  // rectangle.
  return index >= 0 && index < PageCount() && Page(index)->FBounds.intersects(ClientBounds());
}

bool TdxPDFDocumentCustomViewer::IsRectVisible(const QRectF& rect) const {
  QRectF client(ClientBounds());
  if (!rect.intersects(client)) return false;
  QRectF common = rect.intersected(client);
  // Coordinates may differ by up to 0.001, so a rectangle that fits exactly isn't refused for a
  // rounding error.
  auto same = [](qreal a, qreal b) { return std::fabs(a - b) <= 0.001; };
  return same(common.left(), rect.left()) && same(common.top(), rect.top()) &&
         same(common.right(), rect.right()) && same(common.bottom(), rect.bottom());
}

// Measures from the point to the nearest edge of each rectangle and gives 0 inside it; 3 to the
// right and 4 below a corner gives 5. Rectangles that aren't wholly visible are skipped, the lower
// index wins a tie, and -1 means none qualified.
int TdxPDFDocumentCustomViewer::GetNearestPageIndex(
    QPointF point, const std::function<QRectF(int)>& boundsProvider) const {
  if (!boundsProvider) return -1;
  double best = std::numeric_limits<float>::max();
  int result = -1;
  for (int i = 0; i < PageCount(); ++i) {
    QRectF bounds = boundsProvider(i);
    if (!IsRectVisible(bounds)) continue;
    double dx = std::max({bounds.left() - point.x(), 0.0, point.x() - bounds.right()});
    double dy = std::max({bounds.top() - point.y(), 0.0, point.y() - bounds.bottom()});
    double distance = std::sqrt(dx * dx + dy * dy);
    if (distance < best) {
      best = distance;
      result = i;
    }
  }
  return result;
}

// Holds back selection updates while proc runs and makes up for them once afterwards, even if proc
// throws. Calls may nest: an inner unlock finds the count still above zero, so ResyncSelPageIndex
// only records the request again for the outermost one.
void TdxPDFDocumentCustomViewer::ExecuteWithResyncLocked(const std::function<void()>& proc) {
  if (!proc) return;
  ++FResyncSelPageIndexLockCount;
  TdxScopeExit unlock([this] {
    --FResyncSelPageIndexLockCount;
    if (FNeedResyncSelPageIndex) ResyncSelPageIndex();
  });
  proc();
}

void TdxPDFDocumentCustomViewer::ResyncSelPageIndex() {
  if (FResyncSelPageIndexLockCount != 0) {
    FNeedResyncSelPageIndex = true;
    return;
  }
  FNeedResyncSelPageIndex = false;
  TdxCustomPreview::ResyncSelPageIndex();
}

// Gathers what a render of one page needs. A bad index or no document gives a default snapshot.
// Otherwise the document must already have a state, which is used here without a check.
TdxPDFRenderPageSnapshot TdxPDFDocumentCustomViewer::CreateRenderSnapshot(int pageIndex) const {
  TdxPDFRenderPageSnapshot snapshot;
  if (pageIndex < 0 || pageIndex >= PageCount() || !FDocument) return snapshot;
  TdxPDFDocumentCustomViewerPage* page = ViewerPage(pageIndex);
  TdxPDFViewerCustomDocumentState* state = DocumentState();
  snapshot.Document = FDocument;
  snapshot.DocumentState = state;
  snapshot.Page = page->DocumentPage();
  snapshot.PageIndex = pageIndex;
  snapshot.DevicePixelRatio = FDevicePixelRatio;
  snapshot.PixelSize =
      QSize(std::max(1, RoundHalfEvenToInt(page->FBounds.width() * FDevicePixelRatio)),
            std::max(1, RoundHalfEvenToInt(page->FBounds.height() * FDevicePixelRatio)));
  snapshot.Region = PageRenderRegion(pageIndex, false);
  snapshot.Angle = state->RotationAngle();
  snapshot.Scale = static_cast<float>(state->RenderScale(page->DocumentPage()) * FDevicePixelRatio);
  return snapshot;
}

// Has three kinds of result: no value means the page is small enough to render whole, an empty
// rectangle means that nothing of a large page is near, and any other rectangle is the part to
// render, in device pixels from the page's top left corner.
std::optional<QRect> TdxPDFDocumentCustomViewer::PageRenderRegion(int pageIndex,
                                                                  bool visibleOnly) const {
  if (pageIndex < 0 || pageIndex >= PageCount()) return std::nullopt;
  const QRect bounds = Page(pageIndex)->FBounds;
  const double ratio = FDevicePixelRatio;
  // Kept as doubles, so the product of two large sides can't overflow an int.
  const double width = std::round(bounds.width() * ratio),
               height = std::round(bounds.height() * ratio);
  if (width * height <= double(TdxPDFViewerLimits::MaxWholePageBitmapPixels)) return std::nullopt;
  QRect near = ClientBounds();
  if (!visibleOnly)
    near.adjust(-near.width() / 2, -near.height() / 2, near.width() / 2, near.height() / 2);
  const QRect part = near.intersected(bounds).translated(-bounds.topLeft());
  if (part.isEmpty()) return QRect();
  // Whole device pixels that cover the part, within the page's bitmap.
  const QRect device(
      QPoint(int(std::floor(part.left() * ratio)), int(std::floor(part.top() * ratio))),
      QPoint(int(std::ceil((part.right() + 1) * ratio)) - 1,
             int(std::ceil((part.bottom() + 1) * ratio)) - 1));
  return device.intersected(QRect(0, 0, int(width), int(height)));
}

// Notifications.

void TdxPDFDocumentCustomViewer::DocumentChanged(TdxPDFDocumentChanges changes) {
  FModified = true;
  // These four changes together take a shorter path, without ResetDocumentView and ContentChanged.
  // Any smaller set runs just the matching steps below, with the layout first so the later ones
  // see the new pages.
  if (changes.Contains(dcLayout) && changes.Contains(dcData) && changes.Contains(dcAttachments) &&
      changes.Contains(dcOutlines)) {
    PagesChanged();
    DocumentChangedHook();
    DocumentLoadedHook();
    return;
  }
  if (changes.Contains(dcLayout)) PagesChanged();
  if (changes.Contains(dcInteractiveLayer)) ResetDocumentView();
  if (changes.Contains(dcData)) ContentChanged();
  if (changes.Contains(dcAttachments)) DocumentChangedHook();
  if (changes.Contains(dcOutlines)) DocumentLoadedHook();
}

// The preview's part.

void TdxPDFDocumentCustomViewer::CalculateLayout(TdxChangeType type) {
  TdxCustomPreview::CalculateLayout(type);
  // Comes after the base class, whose layout gives the pages the bounds that the renderer reads.
  UpdateRenderer(false);
}

void TdxPDFDocumentCustomViewer::Scrolled() {
  UpdateRenderer(false);
}

void TdxPDFDocumentCustomViewer::BoundsChanged() {
  int index = SelPageIndex();
  // When a resize moves the layout of the selected page, that page is brought back into view.
  if (index >= 0 && index < PageCount() && IsLayoutChanged(index)) MakePageVisible(index, false);
}

void TdxPDFDocumentCustomViewer::DoZoomFactorChanged() {
  // The renderer is stopped before the base class reacts to the new zoom, so no bitmaps are
  // started for a step that may be passed at once.
  RestartZooming();
  TdxCustomPreview::DoZoomFactorChanged();
}

void TdxPDFDocumentCustomViewer::CheckDevicePixelRatio() {
  double ratio = DevicePixelRatio();
  if (ratio == FDevicePixelRatio) return;
  // Every bitmap was made for the old ratio.
  FDevicePixelRatio = ratio;
  ClearRenderer();
  PageContentCache().Clear();
  UpdateRenderer(true);
}

void TdxPDFDocumentCustomViewer::changeEvent(QEvent* event) {
  TdxCustomPreview::changeEvent(event);
  if (event->type() == QEvent::ScreenChangeInternal) CheckDevicePixelRatio();
}

void TdxPDFDocumentCustomViewer::showEvent(QShowEvent* event) {
  TdxCustomPreview::showEvent(event);
  // The view may appear on a screen with another ratio than the stored one; when they are equal,
  // the check costs nothing.
  CheckDevicePixelRatio();
}
