#pragma once

#include <QAction>
#include <QPointer>
#include <memory>
#include <vector>

class TdxPDFCustomViewer;

// A command of the viewer for menus and bars: it works on its bound viewer,
// knows from the viewer's state whether it is enabled (and checked), and
// calls one viewer operation when triggered.
class TdxPDFViewerCustomAction : public QAction {
 public:
  TdxPDFViewerCustomAction(const char* caption, const char* hint, const char* image,
                           QObject* parent);
  TdxPDFCustomViewer* Viewer() const { return FViewer; }
  void SetViewer(TdxPDFCustomViewer* viewer) { FViewer = viewer; }
  // Without a viewer: enabled and unchecked; with one: as its state says.
  virtual void UpdateState();

 protected:
  // The viewer can take the focus and has a document.
  virtual bool IsEnabled() const;
  virtual void DoExecute() = 0;

 private:
  QPointer<TdxPDFCustomViewer> FViewer;
};

class TdxPDFViewerCheckableAction : public TdxPDFViewerCustomAction {
 public:
  TdxPDFViewerCheckableAction(const char* caption, const char* hint, const char* image,
                              QObject* parent);
  void UpdateState() override;

 protected:
  virtual bool IsChecked() const { return IsEnabled(); }
};

// The viewer's actions, made together and kept current: their states are
// computed in an idle cycle (once the events that changed the viewer were
// handled: the viewer repaints after every change it shows) and right after
// any of them ran.
class TdxPDFViewerActionList : public QObject {
 public:
  explicit TdxPDFViewerActionList(TdxPDFCustomViewer* viewer, QObject* parent = nullptr);
  ~TdxPDFViewerActionList() override;
  // By class name without the prefix ("OpenDocument", "GoToNextPage", "Zoom75", ...).
  TdxPDFViewerCustomAction* Action(const QString& name) const;
  const std::vector<TdxPDFViewerCustomAction*>& Actions() const { return FActions; }
  void UpdateActions();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void ScheduleUpdate();

  void Add(const char* name, TdxPDFViewerCustomAction* action);

  std::vector<TdxPDFViewerCustomAction*> FActions;
  std::vector<QString> FNames;
  bool FUpdating = false;
  bool FUpdateScheduled = false;
};
