#pragma once

#include <functional>
#include <string>

class QAction;
class QString;
class QWidget;
class TdxPDFDocument;
class TdxPDFDocumentPreload;

// What the main window asks of the control that shows the document. The
// window talks only to this, so the page view behind it can change.
class IqvDocumentArea {
 public:
  enum class TZoomMode { Fixed, PageWidth, WholePage };

  virtual ~IqvDocumentArea() = default;
  virtual QWidget* Widget() = 0;

  // The file is read before the document shown goes: when it cannot be read
  // (the engine's exception passes on, a cancelled password prompt too) or
  // holds no page (false), the area shows what it showed.
  virtual bool LoadFromFile(const std::string& fileName) = 0;
  // The document a preload read for its file; false, with nothing done,
  // when it has none (the file is then loaded as usual).
  virtual bool LoadPreloaded(TdxPDFDocumentPreload& preload) = 0;
  // Asks for a file's password as a load of the area asks (its prompt, or
  // its host's answer); false for none. As many times a load as the limit
  // says (0: no limit).
  virtual bool AskPassword(std::string& password) = 0;
  virtual int PasswordAttemptsLimit() const = 0;
  // While a document is on its way the area shows none, and no text saying so.
  virtual void SetDocumentAwaited(bool value) = 0;
  virtual void Clear() = 0;
  virtual bool IsDocumentLoaded() const = 0;
  virtual TdxPDFDocument* Document() = 0;
  // A value being typed into a field is committed, as leaving the field
  // would: what is saved, exported or printed next holds what was typed.
  virtual void CommitEdit() = 0;

  virtual int PageCount() const = 0;
  virtual int CurrentPageIndex() const = 0;
  virtual void SetCurrentPageIndex(int index) = 0;

  // Percent, MinZoomFactor to MaxZoomFactor.
  virtual int ZoomFactor() const = 0;
  virtual int MinZoomFactor() const = 0;
  virtual int MaxZoomFactor() const = 0;
  virtual void SetZoomFactor(int factor) = 0;
  virtual void SetZoomMode(TZoomMode mode) = 0;
  virtual TZoomMode ZoomMode() const = 0;
  // Quarter turns clockwise, 0 to 3.
  virtual void Rotate(int quarterTurns) = 0;
  // Page moves as the viewer makes them (the first page again goes to the top).
  virtual void GoToFirstPage() = 0;
  virtual void GoToLastPage() = 0;
  virtual void GoToNextPage() = 0;
  virtual void GoToPrevPage() = 0;
  // The view history.
  virtual bool CanGoToPrevView() const = 0;
  virtual bool CanGoToNextView() const = 0;
  virtual void GoToPrevView() = 0;
  virtual void GoToNextView() = 0;
  virtual bool HandTool() const = 0;
  virtual void SetHandTool(bool value) = 0;
  // The viewer's own command by its name ("GoToNextPage", "Zoom75", ...);
  // it keeps its enabled and checked states itself.
  virtual QAction* ViewerAction(const QString& name) = 0;
  // The commands' states now rather than at the next idle moment.
  virtual void UpdateActions() = 0;
  // The width of the navigation pane's page area, in pixels.
  virtual int NavigationPaneWidth() const = 0;
  virtual void SetNavigationPaneWidth(int width) = 0;
  // A loaded document whose permissions allow printing.
  virtual bool CanPrint() const = 0;
  // The print dialog for the document at the current page and rotation.
  virtual void Print() = 0;

  std::function<void()> OnSelectedPageChanged;
  std::function<void()> OnZoomFactorChanged;
  // The document reported a change of its model (a form field filled in...).
  std::function<void()> OnDocumentModified;
};
