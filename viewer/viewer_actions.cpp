/*
 * Builds the viewer's commands as Qt actions and keeps their enabled and checked states in step
 * with the viewer. Each command is a table row: texts, an icon name and small functions that test
 * or change the viewer. Triggering an action runs its function and then refreshes the whole list,
 * since one command can affect the state of others. Refreshes also come from paint, focus and show
 * events, gathered into one deferred pass, and from the event loop just before it goes idle.
 */
#include "viewer/viewer_actions.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "viewer/find_panel.h"
#include "viewer/pdf_viewer.h"
#include "viewer/viewer_icons.h"

// The slot calls DoExecute when the action is triggered, long after construction, so the derived
// class's override runs.
TdxPDFViewerCustomAction::TdxPDFViewerCustomAction(const char* caption, const char* hint,
                                                   const char* image, QObject* parent)
    : QAction(QString::fromUtf8(caption), parent) {
  // Without a hint Qt derives the tooltip from the caption.
  if (hint && *hint) setToolTip(QString::fromUtf8(hint));
  if (image) setIcon(TdxViewerIcons::Get(image));
  connect(this, &QAction::triggered, this, [this] {
    if (!FViewer) return;
    DoExecute();
  });
}

// The base test for commands that need a document. A viewer whose focus policy is Qt::NoFocus gets
// them disabled as well.
bool TdxPDFViewerCustomAction::IsEnabled() const {
  return FViewer && FViewer->focusPolicy() != Qt::NoFocus && FViewer->IsDocumentLoaded();
}

void TdxPDFViewerCustomAction::UpdateState() {
  // IsEnabled is asked only when there is a viewer, so overrides may rely on one here. An action
  // not yet attached stays enabled, and triggering it does nothing.
  setEnabled(!FViewer || IsEnabled());
}

TdxPDFViewerCheckableAction::TdxPDFViewerCheckableAction(const char* caption, const char* hint,
                                                         const char* image, QObject* parent)
    : TdxPDFViewerCustomAction(caption, hint, image, parent) {
  setCheckable(true);
  // A menu draws an action's icon where its check mark goes: a checked fit
  // mode would look like any other item. Bars still show the icon.
  setIconVisibleInMenu(false);
}

void TdxPDFViewerCheckableAction::UpdateState() {
  TdxPDFViewerCustomAction::UpdateState();
  // Qt flips a checkable action by itself on a click; this puts back what the viewer reports.
  // Choosing 100% when it is already active would otherwise leave it unchecked. setChecked does
  // not emit triggered, so no command runs from here.
  setChecked(Viewer() && IsChecked());
}

namespace {

using TPredicate = std::function<bool(TdxPDFCustomViewer&)>;
using TProc = std::function<void(TdxPDFCustomViewer&)>;

// One row of the action table: the default test narrowed by the row's own.
class TdxPDFViewerAction : public TdxPDFViewerCustomAction {
 public:
  // An empty enabled function means no condition beyond the default one; always skips both tests.
  TdxPDFViewerAction(const char* caption, const char* hint, const char* image, TPredicate enabled,
                     TProc execute, QObject* parent, bool always = false)
      : TdxPDFViewerCustomAction(caption, hint, image, parent),
        FEnabled(std::move(enabled)),
        FExecute(std::move(execute)),
        FAlways(always) {}

 protected:
  bool IsEnabled() const override {
    if (FAlways) return true;
    // The order matters: the row's function gets a reference to the viewer, and the base test has
    // by then made sure that it exists and has a document.
    return TdxPDFViewerCustomAction::IsEnabled() && (!FEnabled || FEnabled(*Viewer()));
  }
  // The triggered slot returns early without a viewer, so the dereference holds.
  void DoExecute() override { FExecute(*Viewer()); }

 private:
  TPredicate FEnabled;
  TProc FExecute;
  bool FAlways;
};

// A row with a check mark. Its checked function is required, while the enabled one may be empty,
// which leaves just the default test.
class TdxPDFViewerToggleAction : public TdxPDFViewerCheckableAction {
 public:
  TdxPDFViewerToggleAction(const char* caption, const char* hint, const char* image,
                           TPredicate checked, TProc execute, QObject* parent,
                           TPredicate enabled = nullptr)
      : TdxPDFViewerCheckableAction(caption, hint, image, parent),
        FChecked(std::move(checked)),
        FExecute(std::move(execute)),
        FEnabled(std::move(enabled)) {}

 protected:
  bool IsEnabled() const override {
    return TdxPDFViewerCustomAction::IsEnabled() && (!FEnabled || FEnabled(*Viewer()));
  }
  // Checked states read the viewer even without a document (a zoom is a zoom).
  bool IsChecked() const override { return FChecked(*Viewer()); }
  void DoExecute() override { FExecute(*Viewer()); }

 private:
  TPredicate FChecked;
  TProc FExecute;
  TPredicate FEnabled;
};

// In any other display mode the Find command is disabled, so the user cannot toggle the panel
// through it.
bool CanShowFindPanel(TdxPDFCustomViewer& viewer) {
  return viewer.OptionsFindPanel().DisplayMode() == fpdmManual;
}

}  // namespace

// The actions are created with this list as their QObject parent, which deletes them; FActions
// holds plain pointers. The names given to Add are the keys for Action(), so changing one breaks
// the callers that look it up.
TdxPDFViewerActionList::TdxPDFViewerActionList(TdxPDFCustomViewer* viewer, QObject* parent)
    : QObject(parent) {
  using V = TdxPDFCustomViewer;
  // Shared by Next Page and Last Page. With 5 pages it holds for indexes 0 to 3; with no pages the
  // limit is -1.
  auto last = [](V& v) { return v.CurrentPageIndex() < v.PageCount() - 1; };
  // The one row that passes always as true: it must work before a document is loaded, when the
  // default test fails.
  Add("OpenDocument", new TdxPDFViewerAction(
                          "Open", "Open a PDF file", "document-open", nullptr,
                          [](V& v) {
                            QWidget* owner = QApplication::activeWindow();
                            QString name =
                                QFileDialog::getOpenFileName(owner, {}, {}, "PDF Document (*.pdf)");
                            // The dialog returns an empty name when cancelled; the open document
                            // then stays as it is.
                            if (name.isEmpty()) return;
                            v.LoadFromFile(name.toStdString());
                            v.setFocus();
                          },
                          this, true));
  Add("CloseDocument",
      new TdxPDFViewerAction(
          "Close", "Close a document", "document-close", nullptr, [](V& v) { v.Clear(); }, this));
  Add("GoToFirstPage",
      new TdxPDFViewerAction(
          "First Page", "Show first page", "go-first",
          [](V& v) { return v.CurrentPageIndex() != 0; }, [](V& v) { v.GoToFirstPage(); }, this));
  Add("GoToPrevPage",
      new TdxPDFViewerAction(
          "Previous Page", "Show previous page", "go-previous",
          [](V& v) { return v.CurrentPageIndex() > 0; }, [](V& v) { v.GoToPrevPage(); }, this));
  Add("GoToNextPage",
      new TdxPDFViewerAction(
          "Next Page", "Show next page", "go-next", last, [](V& v) { v.GoToNextPage(); }, this));
  Add("GoToLastPage",
      new TdxPDFViewerAction(
          "Last Page", "Show last page", "go-last", last, [](V& v) { v.GoToLastPage(); }, this));
  // Each zoom step is offered only while the factor is short of its limit, so at the largest
  // factor Zoom In is disabled and Zoom Out is not.
  Add("ZoomIn", new TdxPDFViewerAction(
                    "Zoom In", "Zoom in to get a close-up view of the PDF document", "zoom-in",
                    [](V& v) { return v.ZoomFactor() < v.LargestZoomFactor(); },
                    [](V& v) { v.ZoomIn(); }, this));
  Add("ZoomOut", new TdxPDFViewerAction(
                     "Zoom Out", "Zoom out to see more of the page at a reduced size", "zoom-out",
                     [](V& v) { return v.MinZoomFactor() < v.ZoomFactor(); },
                     [](V& v) { v.ZoomOut(); }, this));
  // Captions and values are paired by index, and the loop below has its bound of 10 written out: a
  // new preset needs all three changed.
  static const char* const ZoomCaptions[] = {"10%",  "25%",  "50%",  "75%",  "100%",
                                             "125%", "150%", "200%", "400%", "500%"};
  static const int ZoomValues[] = {10, 25, 50, 75, 100, 125, 150, 200, 400, 500};
  for (int i = 0; i < 10; ++i) {
    // The functions outlive the loop, so they capture a copy of the value rather than a reference
    // to it.
    int value = ZoomValues[i];
    // Gives names from Zoom10 to Zoom500. The temporary string lives until the call ends, and Add
    // makes its own copy.
    Add(qPrintable(QString("Zoom%1").arg(value)),
        new TdxPDFViewerToggleAction(
            ZoomCaptions[i], nullptr, nullptr,
            [value](V& v) { return v.OptionsZoom()->ZoomFactor() == value; },
            [value](V& v) { v.OptionsZoom()->SetZoomFactor(value); }, this));
  }
  // Checked by the viewer's own factor, whereas the presets above read the one in the options.
  Add("ZoomActualSize",
      new TdxPDFViewerToggleAction(
          "Actual Size", nullptr, "zoom-original", [](V& v) { return v.ZoomFactor() == 100; },
          [](V& v) { v.OptionsZoom()->SetZoomFactor(100); }, this));
  // The fit commands compare the mode, not the factor, so they stay checked whatever percentage
  // the fit works out to.
  Add("ZoomToPageLevel", new TdxPDFViewerToggleAction(
                             "Zoom to Page Level", nullptr, "zoom-fit-best",
                             [](V& v) { return v.OptionsZoom()->ZoomMode() == pzmPages; },
                             [](V& v) { v.OptionsZoom()->SetZoomMode(pzmPages); }, this));
  Add("ZoomFitWidth", new TdxPDFViewerToggleAction(
                          "Fit Width", nullptr, "zoom-fit-width",
                          [](V& v) { return v.OptionsZoom()->ZoomMode() == pzmPageWidth; },
                          [](V& v) { v.OptionsZoom()->SetZoomMode(pzmPageWidth); }, this));
  Add("RotateClockwise",
      new TdxPDFViewerAction(
          "Rotate Clockwise", "Rotate the current view clockwise", "object-rotate-right", nullptr,
          [](V& v) { v.RotateClockwise(); }, this));
  Add("RotateCounterClockwise",
      new TdxPDFViewerAction(
          "Rotate Counterclockwise", "Rotate the current view counterclockwise",
          "object-rotate-left", nullptr, [](V& v) { v.RotateCounterclockwise(); }, this));
  Add("GoToNextView",
      new TdxPDFViewerAction(
          "Next View", "Go to the next view", "go-next-view",
          [](V& v) { return v.CanGoToNextView(); }, [](V& v) { v.GoToNextView(); }, this));
  Add("GoToPrevView",
      new TdxPDFViewerAction(
          "Previous View", "Return to the previous view", "go-previous-view",
          [](V& v) { return v.CanGoToPrevView(); }, [](V& v) { v.GoToPrevView(); }, this));
  // The two tools toggle the viewer's one hand-tool flag.
  Add("SelectTool", new TdxPDFViewerToggleAction(
                        "Select Tool", nullptr, "edit-select",
                        [](V& v) { return v.IsDocumentLoaded() && !v.HandTool(); },
                        [](V& v) { v.SetHandTool(!v.HandTool()); }, this));
  Add("HandTool", new TdxPDFViewerToggleAction(
                      "Hand Tool", nullptr, "transform-move",
                      [](V& v) { return v.IsDocumentLoaded() && v.HandTool(); },
                      [](V& v) { v.SetHandTool(!v.HandTool()); }, this));
  Add("SelectAll", new TdxPDFViewerAction(
                       "Select All", "Select all text in a document", "edit-select-all", nullptr,
                       [](V& v) { v.SelectAll(); }, this));
  Add("ShowPrintForm", new TdxPDFViewerAction(
                           "&Print", "Print", "document-print", [](V& v) { return v.CanPrint(); },
                           [](V& v) { v.ShowPrintForm(); }, this));
  Add("Find", new TdxPDFViewerToggleAction(
                  "Find", "Find text", "edit-find",
                  [](V& v) { return v.IsDocumentLoaded() && v.IsFindPanelVisible(); },
                  [](V& v) {
                    // The panel's visibility is read at the moment of the click, not taken from
                    // the check mark, which Qt has already flipped by then.
                    if (v.IsFindPanelVisible())
                      v.HideFindPanel();
                    else
                      v.ShowFindPanel();
                  },
                  this, CanShowFindPanel));
  // Runs after all rows are added, so an Add placed below this loop would get neither a viewer nor
  // the refresh. Qt calls slots in connection order: the one made in the action's constructor
  // executes the command first, and this one then sees the result.
  for (TdxPDFViewerCustomAction* action : FActions) {
    action->SetViewer(viewer);
    // A command changes the state the others show.
    connect(action, &QAction::triggered, this, [this] { UpdateActions(); });
  }
  // Catches changes that cause no paint or focus event. The dispatcher is null when the thread has
  // none yet, and the other triggers then do the work.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { UpdateActions(); });
  if (viewer) {
    // Both objects are watched because a scroll area paints on its viewport while focus events go
    // to the widget itself.
    viewer->viewport()->installEventFilter(this);
    viewer->installEventFilter(this);
  }
  UpdateActions();
}

TdxPDFViewerActionList::~TdxPDFViewerActionList() = default;

// FActions and FNames grow together here and must keep matching indexes, as Action() relies on
// them.
void TdxPDFViewerActionList::Add(const char* name, TdxPDFViewerCustomAction* action) {
  action->setObjectName(QString::fromLatin1(name));
  FActions.push_back(action);
  FNames.push_back(action->objectName());
}

// The match is exact and case-sensitive; an unknown name gives null.
TdxPDFViewerCustomAction* TdxPDFViewerActionList::Action(const QString& name) const {
  // By the names given here: a host may rename the objects.
  for (size_t i = 0; i < FActions.size(); ++i)
    if (FNames[i] == name) return FActions[i];
  return nullptr;
}

bool TdxPDFViewerActionList::eventFilter(QObject* object, QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Show:
      ScheduleUpdate();
      break;
    default:
      break;
  }
  // The base implementation returns false, so the events are only observed and still reach the
  // viewer.
  return QObject::eventFilter(object, event);
}

// Merges a burst of events into one refresh: ten paints handled before the timer fires set the
// flag once and start one timer. The refresh thus runs after the paint handler has returned.
void TdxPDFViewerActionList::ScheduleUpdate() {
  if (FUpdateScheduled) return;
  FUpdateScheduled = true;
  // With this list as the context object, Qt drops the call if the list is destroyed first.
  QTimer::singleShot(0, this, [this] {
    // Cleared before the refresh, so an event that arrives during it can schedule another.
    FUpdateScheduled = false;
    UpdateActions();
  });
}

void TdxPDFViewerActionList::UpdateActions() {
  // Changing an action emits signals, and a handler may lead back here; the nested call returns at
  // once and the outer loop finishes the list.
  if (FUpdating) return;
  FUpdating = true;
  for (TdxPDFViewerCustomAction* action : FActions) action->UpdateState();
  FUpdating = false;
}
