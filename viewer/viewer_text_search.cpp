/*
 * Runs text searches for the viewer and turns their results into a selection, a message or
 * highlights. The interactive Find takes over a value still being typed, picks one of two search
 * engines, and runs it between BeginSearch and EndSearch with user input filtered out. Page
 * reports arrive in Progress, which keeps the window painting and is where a cancel takes effect.
 * A finished collecting search calls HighlightResults, which rebuilds FHighlights and copies them
 * to the viewer's paint list. The list-returning Find takes a simpler path, with no input filter,
 * message or selection.
 */
#include "viewer/viewer_text_search.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMessageBox>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "platform/scope_exit.h"
#include "viewer/editing_controller.h"
#include "viewer/find_panel.h"
#include "viewer/find_strings.h"
#include "viewer/page_text_space.h"
#include "viewer/pdf_viewer.h"
#include "viewer/render/reading_release.h"
#include "viewer/selection_controller.h"
#include "viewer/viewer_controller.h"
#include "viewer/viewer_highlights.h"

namespace {

// While a search runs the event loop turns now and then so the window
// repaints; user input is held off, but for Esc, which stops the search.
class TSearchInputGuard : public QObject {
 public:
  explicit TSearchInputGuard(TdxPDFViewerTextSearch* search) : FSearch(search) {
    // Installed on the application, the filter sees the events of every widget, not just the
    // viewer's.
    qApp->installEventFilter(this);
  }
  ~TSearchInputGuard() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        // Cancel only sets a flag; the search itself stops later, in Progress, outside this event
        // handler.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) FSearch->Cancel();
        return true;
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::Close:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
        // A close event starts out accepted, so swallowing it without ignoring it would still let
        // the window close.
        event->ignore();
        return true;
      default:
        return false;
    }
  }

 private:
  TdxPDFViewerTextSearch* FSearch;
};

QColor DefaultSearchColor() {
  return QColor::fromRgb(dxDefaultViewerColor);
}

}  // namespace

TdxPDFViewerTextSearch::TdxPDFViewerTextSearch(TdxPDFCustomViewer* viewer)
    : FViewer(viewer),
      FAdvancedTextSearch(std::make_unique<TdxPDFDocumentContinuousTextSearch>()),
      FTextSearch(std::make_unique<TdxPDFDocumentSequentialTextSearch>()) {
  // The callback captures this, which holds because the search engine is owned here and is
  // destroyed with the object.
  FAdvancedTextSearch->OnComplete = [this] { HighlightResults(); };
}

TdxPDFViewerTextSearch::~TdxPDFViewerTextSearch() = default;

// The collecting search is used only when a find panel exists and its highlighting is on;
// otherwise the plain sequential one runs. The choice is made anew for each Find, so a changed
// option counts from the next one.
TdxPDFDocumentSequentialTextSearch& TdxPDFViewerTextSearch::ActiveSearch() {
  TdxPDFViewerFindPanel* panel = FViewer->FindPanel();
  TdxPDFDocumentSequentialTextSearch& search =
      panel && panel->Options().HighlightSearchResults()
          ? static_cast<TdxPDFDocumentSequentialTextSearch&>(*FAdvancedTextSearch)
          : *FTextSearch;
  // Set on every call because the list-returning Find puts its own handler on the collecting
  // search.
  search.OnProgress = [this](TdxPDFDocument*, int pageIndex, int percent) {
    Progress(pageIndex, percent);
  };
  return search;
}

void TdxPDFViewerTextSearch::Progress(int pageIndex, int percent) {
  if (FViewer->OnSearchProgress) FViewer->OnSearchProgress(pageIndex, percent);
  qint64 now = QDateTime::currentMSecsSinceEpoch();
  // At most one turn of the event loop per 100 ms, so painting does not dominate the search. With
  // the last turn at 0, reports at 40, 90 and 130 ms give one turn, at 130.
  if (now - FLastEventsTime >= 100) {
    FLastEventsTime = now;
    if (TdxPDFViewerFindPanel* panel = FViewer->FindPanel()) panel->SetProgress(percent);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // Noted only once the pass is long: a Find that ends on a near page costs
  // no look over the document's objects.
  if (++FPagesRead == ReadingReleasePages && FViewer->Document())
    FReadingRelease = std::make_unique<TdxPDFReadingRelease>(FViewer->Document()->Repository());
  // Tested after the event loop has turned, so an Esc handled there stops the search at this same
  // report.
  if (FCancelRequested) TdxPDFUtils::Abort();
}

void TdxPDFViewerTextSearch::BeginSearch() {
  // Only the outermost call resets the state, and it also drops a cancel left from before the
  // search. Each call needs its EndSearch, or IsSearching stays true and the interactive Find
  // returns at once.
  if (FLockCount++ == 0) {
    FCancelRequested = false;
    FPagesRead = 0;
    FReadingRelease = nullptr;
    FLastEventsTime = QDateTime::currentMSecsSinceEpoch();
    if (TdxPDFViewerFindPanel* panel = FViewer->FindPanel()) panel->UpdateState();
  }
}

void TdxPDFViewerTextSearch::EndSearch() {
  if (--FLockCount == 0) {
    // The member is emptied before Run starts, so the release runs once and is freed right after.
    if (FReadingRelease) std::exchange(FReadingRelease, nullptr)->Run();
    if (TdxPDFViewerFindPanel* panel = FViewer->FindPanel()) {
      panel->SetProgress(-1);
      panel->UpdateState();
    }
  }
}

// A search started from a field being typed into (Ctrl+F) looks for what
// was typed: the value is taken as leaving the field would.
void TdxPDFViewerTextSearch::TakeValueBeingTyped() {
  if (TdxPDFViewerController* controller = FViewer->Controller())
    if (controller->EditingController().IsEditing()) controller->EditingController().HideEdit(true);
}

void TdxPDFViewerTextSearch::ResetSearch() {
  // Both engines are reset, since either may have run the last search, depending on the panel's
  // option at that time.
  FTextSearch->Reset();
  FAdvancedTextSearch->Reset();
}

void TdxPDFViewerTextSearch::Find(const std::u16string& text,
                                  TdxPDFDocumentTextSearchResult& result) {
  Find(text, result, FOptions);
}

void TdxPDFViewerTextSearch::Find(const std::u16string& text,
                                  TdxPDFDocumentTextSearchResult& result,
                                  TdxPDFDocumentTextSearchOptions options) {
  // Text and options are stored before the early return, so SearchString and Options show the
  // latest request even when no search ran.
  FSearchString = text;
  FOptions = options;
  result = TdxPDFDocumentTextSearchResult();
  // The event loop turns during a search, so a second Find can arrive from inside the first; it
  // leaves with a fresh, empty result.
  if (!FViewer->IsDocumentLoaded() || IsSearching()) return;
  TakeValueBeingTyped();
  TdxPDFDocumentSequentialTextSearch& search = ActiveSearch();
  {
    // The block ends before any message is shown. Leaving it removes the input filter first and
    // then runs EndSearch; with the filter still in place, a message box could not be answered.
    BeginSearch();
    TdxScopeExit end([this] { EndSearch(); });
    TSearchInputGuard guard(this);
    result = search.Find(FViewer->Document(), FSearchString, FViewer->CurrentPageIndex(), FOptions);
  }
  // Stopped by the user: no message, the selection stays.
  if (search.Aborted()) {
    result = TdxPDFDocumentTextSearchResult();
    return;
  }
  TdxPDFViewerSelectionController* selection = FViewer->Controller()->SelectionController();
  if (result.Status == tssFound) {
    selection->SelectText(result.Range);
    selection->MakeSelectionVisible();
    return;
  }
  // Not found gets its own message; any other status that is not a match counts as the end of the
  // pass.
  QString message =
      FindText(result.Status == tssNotFound ? sdxPDFViewerTextSearchingNoMatchesFoundMessage
                                            : sdxPDFViewerTextSearchingCompleteMessage);
  if (OnShowMessage)
    OnShowMessage(message);
  else
    QMessageBox::information(FViewer, QApplication::applicationDisplayName(), message);
  if (TdxPDFViewerFindPanel* panel = FViewer->FindPanel(); panel && panel->IsVisible())
    panel->UpdateState();
  // Cleared only after the message call returns, so the old selection stays in view until then.
  selection->Clear();
}

void TdxPDFViewerTextSearch::Find(const std::u16string& text, TdxPDFPageTextRanges& foundRanges,
                                  TdxPDFDocumentTextSearchOptions options) {
  FSearchString = text;
  FOptions = options;
  foundRanges.clear();
  if (!FViewer->IsDocumentLoaded()) return;
  TakeValueBeingTyped();
  FAdvancedTextSearch->Reset();
  // This handler only forwards progress: it turns no events and does not look at the cancel flag.
  // It stays in place until ActiveSearch next picks this engine.
  FAdvancedTextSearch->OnProgress = [this](TdxPDFDocument*, int pageIndex, int percent) {
    if (FViewer->OnSearchProgress) FViewer->OnSearchProgress(pageIndex, percent);
  };
  FAdvancedTextSearch->Find(FViewer->Document(), text, 0, options);
  // After an abort the list stays empty rather than holding part of the matches.
  if (!FAdvancedTextSearch->Aborted()) foundRanges = FAdvancedTextSearch->FoundRanges();
}

void TdxPDFViewerTextSearch::HighlightResults() {
  TdxPDFViewerFindPanel* panel = FViewer->FindPanel();
  if (!panel || !panel->Options().HighlightSearchResults()) return;
  // Old highlights go even when the search did not complete, so marks of an earlier text do not
  // linger.
  FHighlights.clear();
  if (FAdvancedTextSearch->Completed()) AddHighlight(FAdvancedTextSearch->FoundRanges());
  PublishHighlights();
}

void TdxPDFViewerTextSearch::AddHighlight(const TdxPDFPageTextRanges& ranges) {
  // Both colours are the marker for the painter's own colour, not a colour to be shown as it is.
  auto highlight = FViewer->Controller()->SelectionController()->CreateHighlight(
      ranges, DefaultSearchColor(), DefaultSearchColor());
  if (!highlight) return;
  FHighlights.push_back(std::move(highlight));
  PublishHighlights();
}

void TdxPDFViewerTextSearch::ClearHighlights() {
  FHighlights.clear();
  PublishHighlights();
}

void TdxPDFViewerTextSearch::PublishHighlights() {
  TdxPDFViewerHighlights& paint = FViewer->Highlights();
  // The paint list is rebuilt from FHighlights each time, so whatever else was put into it is lost
  // here.
  paint.Clear();
  for (const auto& highlight : FHighlights) {
    std::set<int> pages;
    // The set gives one paint item per page and highlight: ranges on pages 2, 2 and 5 make two
    // items, not three.
    for (const TdxPDFPageTextRange& range : highlight->Ranges()) pages.insert(range.PageIndex);
    for (int pageIndex : pages) {
      const std::vector<TdxRectF>* rects = highlight->GetPageRects(pageIndex);
      if (!rects) continue;
      TdxPDFViewerPageRects item;
      item.PageIndex = pageIndex;
      TdxPDFPage* page = DocumentPage(*FViewer, pageIndex);
      for (const TdxRectF& r : *rects) item.Rects.push_back(TextToUserRect(page, r));
      item.BackColor = highlight->BackColor();
      item.FrameColor = highlight->FrameColor();
      paint.Items.push_back(std::move(item));
    }
  }
  // Needed with no highlights left too, so that cleared ones vanish from the screen.
  FViewer->viewport()->update();
}
