/*
 * Adapts the PDF viewer control to the interface the window works through. Calls from the window
 * go down to the control, mostly one for one, with zoom modes and rotations translated on the way.
 * Events come back up through handlers set in the constructor and through a document listener that
 * reports modifications. The handlers hold this object's address, so the destructor takes them off
 * before the object goes. Both ways of printing share one page setup and one set of dialog
 * choices.
 */
#include "shell/viewer_document_area.h"

#include <algorithm>

#include "viewer/editing_controller.h"
#include "viewer/navigation/navigation_pane.h"
#include "viewer/navigation/navigation_pane_options.h"
#include "viewer/pdf_viewer.h"
#include "viewer/printing/pdf_print_dialog.h"
#include "viewer/viewer_actions.h"
#include "viewer/viewer_controller.h"

namespace {

// Quarter turns clockwise of each view rotation (the page turns by minus
// the view's angle).
int QuarterTurns(TcxRotationAngle angle) {
  // AngleOf uses this number as an index, so its table has to list the angles in the same order.
  switch (angle) {
    case raMinus90:
      return 1;
    case ra180:
      return 2;
    case raPlus90:
      return 3;
    default:
      return 0;
  }
}

// The mask keeps the two low bits, so the count wraps in either direction: 4 gives ra0, and -1
// gives index 3, which is raPlus90.
TcxRotationAngle AngleOf(int quarterTurns) {
  constexpr TcxRotationAngle angles[] = {ra0, raMinus90, ra180, raPlus90};
  return angles[quarterTurns & 3];
}

}  // namespace

// The control is created as the parent's child; FViewer is a plain pointer that this class does
// not delete.
TqvViewerDocumentArea::TqvViewerDocumentArea(QWidget* parent) : FViewer(new TdxPDFViewer(parent)) {
  FViewer->setObjectName("PDFViewer");
  FPrinterPage.Paper = TdxPrintPaper::A4();
  // 4216 thousandths of a millimetre, in tenths.
  FPrinterPage.Margins = {42, 42, 42, 42};
  FPrinterPage.CenterOnPageH = FPrinterPage.CenterOnPageV = true;
  FPrinterPage.Orientation = poAuto;
  FPrinterPage.ScaleMode = smFit;
  // Users fill in forms in place.
  FViewer->OptionsForm()->SetAllowEdit(true);
  // The navigation pane beside the pages: thumbnails, bookmarks, attachments.
  FViewer->OptionsNavigationPane().SetVisible(true);
  // Built over the control, so it can only come after it, and the destructor releases it first.
  FActions = std::make_unique<TdxPDFViewerActionList>(FViewer);
  FViewer->Document()->AddListener(this);
  // The callback is tested when the event comes, not here, so the window may assign it after
  // construction or leave it empty.
  FViewer->OnSelectedPageChanged = [this](int) {
    if (OnSelectedPageChanged) OnSelectedPageChanged();
  };
  FViewer->OnZoomFactorChanged = [this] {
    if (OnZoomFactorChanged) OnZoomFactorChanged();
  };
  // The viewer's print command (its action and Ctrl+P) opens our dialog.
  FViewer->OnShowPrintForm = [this](TdxPDFCustomViewer*) { Print(); };
  // Pages printed from the navigation pane start from the same setup.
  FViewer->OnPrintPages = [this](TdxPDFCustomViewer*, const std::vector<int>& pages) {
    // The same order as in Print, but the pane's page list goes along where Print passes an empty
    // one.
    if (!CanPrint()) return;
    CommitEdit();
    ExecutePrintDialog(FViewer->Document(), FViewer->CurrentPageIndex(), FViewer->RotationAngle(),
                       FViewer, pages, &FPrinterPage, &FPrintDlgData);
  };
}

TqvViewerDocumentArea::~TqvViewerDocumentArea() {
  FActions.reset();
  // The view outlives the adapter (the window's children go last).
  FViewer->OnSelectedPageChanged = nullptr;
  FViewer->OnZoomFactorChanged = nullptr;
  FViewer->OnShowPrintForm = nullptr;
  FViewer->OnPrintPages = nullptr;
  FViewer->Document()->RemoveListener(this);
}

QWidget* TqvViewerDocumentArea::Widget() {
  return FViewer;
}

bool TqvViewerDocumentArea::LoadFromFile(const std::string& fileName) {
  // Read beside the document shown, with the viewer's password prompt and
  // attempts: a file that fails leaves the view as it was.
  TdxPDFDocument source;
  // The prompt and the attempt limit have to be in place before LoadFromFile, since reading the
  // file is when a password is asked for.
  source.OnGetPassword = [this](TdxPDFCustomEncryptionAlgorithm*, std::string& password) {
    return AskPassword(password);
  };
  source.SetPasswordAttemptsLimit(PasswordAttemptsLimit());
  source.LoadFromFile(fileName);
  // A source left empty is the sign of failure; an exception from the load is not caught here and
  // reaches the caller.
  if (source.IsEmpty()) return false;
  FViewer->LoadDocument(source);
  // Raised by hand so that the window hears of the new document even if it opens at the same page
  // index as the old one.
  if (OnSelectedPageChanged) OnSelectedPageChanged();
  return true;
}

bool TqvViewerDocumentArea::LoadPreloaded(TdxPDFDocumentPreload& preload) {
  // A refused preload returns before the notification, so the window is told only of a document
  // that was taken.
  if (!FViewer->LoadPreloaded(preload)) return false;
  if (OnSelectedPageChanged) OnSelectedPageChanged();
  return true;
}

bool TqvViewerDocumentArea::AskPassword(std::string& password) {
  return FViewer->DoGetPassword(password);
}

int TqvViewerDocumentArea::PasswordAttemptsLimit() const {
  return FViewer->PasswordAttemptsLimit();
}

void TqvViewerDocumentArea::SetDocumentAwaited(bool value) {
  FViewer->SetDocumentAwaited(value);
}

void TqvViewerDocumentArea::Clear() {
  FViewer->Clear();
  if (OnSelectedPageChanged) OnSelectedPageChanged();
}

bool TqvViewerDocumentArea::IsDocumentLoaded() const {
  return FViewer->IsDocumentLoaded();
}

TdxPDFDocument* TqvViewerDocumentArea::Document() {
  return FViewer->Document();
}

void TqvViewerDocumentArea::CommitEdit() {
  // Without a controller there is no edit to end and the call does nothing.
  if (TdxPDFViewerController* controller = FViewer->Controller())
    controller->EditingController().HideEdit(true);
}

// Gives 0 without a document, while CurrentPageIndex gives -1, which cannot be mistaken for the
// first page at 0.
int TqvViewerDocumentArea::PageCount() const {
  return IsDocumentLoaded() ? FViewer->PageCount() : 0;
}

int TqvViewerDocumentArea::CurrentPageIndex() const {
  return IsDocumentLoaded() ? FViewer->SelPageIndex() : -1;
}

void TqvViewerDocumentArea::SetCurrentPageIndex(int index) {
  // std::clamp needs a lower bound that is not above the upper one, and without a document the
  // upper would be 0 - 1 = -1.
  if (!IsDocumentLoaded()) return;
  // Requests out of range go to the nearest end: with 12 pages, 20 becomes 11 and -3 becomes 0.
  FViewer->GoToPage(std::clamp(index, 0, PageCount() - 1), false);
}

int TqvViewerDocumentArea::ZoomFactor() const {
  return FViewer->ZoomFactor();
}

int TqvViewerDocumentArea::MinZoomFactor() const {
  return FViewer->MinZoomFactor();
}

int TqvViewerDocumentArea::MaxZoomFactor() const {
  return FViewer->MaxZoomFactor();
}

void TqvViewerDocumentArea::SetZoomFactor(int factor) {
  // The track bar writes back the factor a fit mode computed: no change.
  if (factor == FViewer->ZoomFactor()) return;
  FViewer->OptionsZoom()->SetZoomFactor(factor);
}

void TqvViewerDocumentArea::SetZoomMode(TZoomMode mode) {
  // Fixed is not tested for; it is what remains after the two fit modes and maps to pzmNone.
  FViewer->SetZoomMode(mode == TZoomMode::PageWidth   ? pzmPageWidth
                       : mode == TZoomMode::WholePage ? pzmPages
                                                      : pzmNone);
}

IqvDocumentArea::TZoomMode TqvViewerDocumentArea::ZoomMode() const {
  switch (FViewer->ZoomMode()) {
    case pzmPageWidth:
      return TZoomMode::PageWidth;
    case pzmPages:
      return TZoomMode::WholePage;
    // Every other zoom mode of the control reads as Fixed, so ZoomMode does not tell them apart.
    default:
      return TZoomMode::Fixed;
  }
}

void TqvViewerDocumentArea::Rotate(int quarterTurns) {
  // The turn is relative to the current angle: from raPlus90 one more turn gives 3 + 1 = 4, which
  // wraps to ra0.
  FViewer->SetRotationAngle(AngleOf(QuarterTurns(FViewer->RotationAngle()) + quarterTurns));
}

void TqvViewerDocumentArea::GoToFirstPage() {
  FViewer->GoToFirstPage();
}

void TqvViewerDocumentArea::GoToLastPage() {
  FViewer->GoToLastPage();
}

void TqvViewerDocumentArea::GoToNextPage() {
  FViewer->GoToNextPage();
}

void TqvViewerDocumentArea::GoToPrevPage() {
  FViewer->GoToPrevPage();
}

bool TqvViewerDocumentArea::CanGoToPrevView() const {
  return FViewer->CanGoToPrevView();
}

bool TqvViewerDocumentArea::CanGoToNextView() const {
  return FViewer->CanGoToNextView();
}

void TqvViewerDocumentArea::GoToPrevView() {
  FViewer->GoToPrevView();
}

void TqvViewerDocumentArea::GoToNextView() {
  FViewer->GoToNextView();
}

bool TqvViewerDocumentArea::HandTool() const {
  return FViewer->HandTool();
}

void TqvViewerDocumentArea::SetHandTool(bool value) {
  FViewer->SetHandTool(value);
}

void TqvViewerDocumentArea::DocumentChanged(TdxPDFDocumentChanges changes) {
  // Other kinds of change are dropped here.
  if (changes.Contains(dcModified) && OnDocumentModified) OnDocumentModified();
}

QAction* TqvViewerDocumentArea::ViewerAction(const QString& name) {
  return FActions->Action(name);
}

void TqvViewerDocumentArea::UpdateActions() {
  FActions->UpdateActions();
}

int TqvViewerDocumentArea::NavigationPaneWidth() const {
  return FViewer->NavigationPane()->PageSize();
}

void TqvViewerDocumentArea::SetNavigationPaneWidth(int width) {
  FViewer->NavigationPane()->SetPageSize(width);
}

bool TqvViewerDocumentArea::CanPrint() const {
  return FViewer->CanPrint();
}

void TqvViewerDocumentArea::Print() {
  // The control's own print command also ends up here, so the check cannot be left to the window.
  if (!CanPrint()) return;
  // The edit is ended before the dialog is given the document to print.
  CommitEdit();
  ExecutePrintDialog(FViewer->Document(), FViewer->CurrentPageIndex(), FViewer->RotationAngle(),
                     FViewer, {}, &FPrinterPage, &FPrintDlgData);
}
