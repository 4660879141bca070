#pragma once

#include <string>

#include "pdf/document/model/action.h"

class TdxPDFCustomViewer;
class TdxPDFHyperlink;
class TdxPDFOutline;

// Carries out what a link, a bookmark or a button asks: shows a destination
// (its zoom and position, recorded in the view history), turns pages, opens
// URIs under the URI rules. An action chain runs once per action, no longer
// than the chain limit, and the page moves it asks are applied once at the
// end (or before anything that needs the layout).
class TdxPDFViewerInteractivityController : public IdxPDFInteractivityController {
 public:
  explicit TdxPDFViewerInteractivityController(TdxPDFCustomViewer* viewer) : FViewer(viewer) {}

  void ExecuteOperation(const TdxPDFInteractiveOperation& operation);
  static void Execute(TdxPDFCustomViewer* viewer, TdxPDFHyperlink* link);
  // A bookmark: its own destination, its action chain.
  static void Execute(TdxPDFCustomViewer* viewer, TdxPDFOutline* item);

  void GoToFirstPage() override;
  void GoToLastPage() override;
  void GoToNextPage() override;
  void GoToPrevPage() override;
  void OpenUri(const std::string& uri) override;
  void ShowDocumentPosition(const TdxPDFTarget& target) override;

 private:
  void MovePage(int index);
  void FlushPageMove();

  TdxPDFCustomViewer* FViewer;
  int FPendingPage = -1;
};
