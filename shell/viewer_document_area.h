#pragma once

#include <memory>

#include "pdf/document/document.h"
#include "shell/document_area.h"
#include "viewer/printing/print_dlg_data.h"
#include "viewer/printing/printer_page.h"

class TdxPDFViewer;
class TdxPDFViewerActionList;

// The document area over the PDF viewer control. The control is a child
// widget of the window; this adapter only translates the window's requests
// and the control's events.
class TqvViewerDocumentArea : public IqvDocumentArea, private IdxPDFDocumentListener {
 public:
  explicit TqvViewerDocumentArea(QWidget* parent);
  ~TqvViewerDocumentArea() override;

  TdxPDFViewer* Viewer() const { return FViewer; }
  QWidget* Widget() override;
  bool LoadFromFile(const std::string& fileName) override;
  bool LoadPreloaded(TdxPDFDocumentPreload& preload) override;
  bool AskPassword(std::string& password) override;
  int PasswordAttemptsLimit() const override;
  void SetDocumentAwaited(bool value) override;
  void Clear() override;
  bool IsDocumentLoaded() const override;
  TdxPDFDocument* Document() override;
  void CommitEdit() override;
  int PageCount() const override;
  int CurrentPageIndex() const override;
  void SetCurrentPageIndex(int index) override;
  int ZoomFactor() const override;
  int MinZoomFactor() const override;
  int MaxZoomFactor() const override;
  void SetZoomFactor(int factor) override;
  void SetZoomMode(TZoomMode mode) override;
  TZoomMode ZoomMode() const override;
  void Rotate(int quarterTurns) override;
  void GoToFirstPage() override;
  void GoToLastPage() override;
  void GoToNextPage() override;
  void GoToPrevPage() override;
  bool CanGoToPrevView() const override;
  bool CanGoToNextView() const override;
  void GoToPrevView() override;
  void GoToNextView() override;
  bool HandTool() const override;
  void SetHandTool(bool value) override;
  QAction* ViewerAction(const QString& name) override;
  void UpdateActions() override;
  int NavigationPaneWidth() const override;
  void SetNavigationPaneWidth(int width) override;
  bool CanPrint() const override;
  void Print() override;
  // How the print dialog sets the sheets up: at first the window's printer
  // link (A4, margins of 4.216 mm, centred, orientation by page, fit to the
  // sheet), the paper only where the printer names none; then as the last
  // dialog left it, for the window's life.
  const TdxPDFViewerPrinterPage& PrinterPage() const { return FPrinterPage; }
  // The page-range choice and output file of the last print.
  const TdxPrintDlgData& PrintDlgData() const { return FPrintDlgData; }

 private:
  void DocumentChanged(TdxPDFDocumentChanges changes) override;

  TdxPDFViewer* FViewer;
  std::unique_ptr<TdxPDFViewerActionList> FActions;
  TdxPDFViewerPrinterPage FPrinterPage;
  TdxPrintDlgData FPrintDlgData;
};
