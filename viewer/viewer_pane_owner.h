#pragma once

#include <QPoint>

class QWidget;
class TdxPDFViewerController;
class TdxPDFViewerTextSearch;

// What a pane of the viewer (the find panel) asks of the viewer it sits
// on, so that the pane needs the viewer's interface rather than the whole
// control: its widget and page area, the document's state, the search, the
// controller, and the few commands the pane's keys and buttons pass on.
class IdxPDFViewerPaneOwner {
 public:
  virtual ~IdxPDFViewerPaneOwner() = default;

  // The viewer control (the pane's parent) and its page area.
  virtual QWidget* OwnerControl() = 0;
  virtual QWidget* OwnerViewport() = 0;
  virtual bool IsDocumentLoaded() const = 0;
  virtual TdxPDFViewerTextSearch* TextSearch() const = 0;
  virtual TdxPDFViewerController* Controller() const = 0;
  virtual void HideFindPanel() = 0;
  virtual void ShowFindPanelOptionsMenu(QPoint globalPoint) = 0;
  virtual void GoToPrevPage() = 0;
  virtual void GoToNextPage() = 0;
  virtual void ZoomIn() = 0;
  virtual void ZoomOut() = 0;
};
