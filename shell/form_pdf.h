#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/base_connector.h"
#include "shell/document_area.h"
#include "shell/form_designer.h"
#include "shell/form_dialogs.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class TqvBackstageView;
class TqvGalleryControl;
class TqvKeyStatePanel;
class TqvRibbon;
class TqvRibbonTab;
class TdxPDFDocumentPreload;

// The main window: the ribbon with its commands, the backstage view with the
// recent files and the settings, the document area and the status bar. Its
// controller keeps the current file, the modified flag and the title.
class TFormPDF : public QMainWindow, public IqvDesignerForm, public IqvConnectableForm {
  Q_OBJECT
 public:
  // The window takes the dialogs (nullptr: Qt's own).
  explicit TFormPDF(std::unique_ptr<TqvFormDialogs> dialogs = nullptr, QWidget* parent = nullptr);
  ~TFormPDF() override;

  // IqvDesignerForm
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  TAnswer AskQuestion(const std::string& text, const std::string& yes, const std::string& no,
                      const std::string& cancel) override;
  // IqvConnectableForm
  QWidget* FormWidget() override { return this; }
  TqvPdfFormDesigner& Designer() override { return *FDesigner; }

  // The start-up steps after the controller exists: settings, language,
  // recent gallery, the controller's file, the file commands.
  void InitForm();
  // The user's open (the Open command, a recent file): asked about unsaved
  // edits first, then read on a thread as at start-up (ReadDocumentFile).
  void OpenDocument();
  // Read on the GUI thread: the controller's file at start, and callers
  // that want the document shown on return.
  void OpenDocumentFile(const std::string& fileName);
  // The same with what a preload read for the file, taken once the preload
  // is done (at once when it is); the window shows no document meanwhile.
  // A preload of another file is dropped. Opening or closing a document in
  // the meantime drops the preload.
  void OpenDocumentFile(const std::string& fileName,
                        std::unique_ptr<TdxPDFDocumentPreload> preload);
  // The file read on a thread while the window answers, the document shown
  // staying until the new one is read (or fails to be: then it stays, as
  // after any failed open). Edits made meanwhile are asked about before it
  // goes. The caller has asked about the edits made before.
  void ReadDocumentFile(const std::string& fileName);
  bool IsDocumentPreloading() const { return FPreload != nullptr; }
  // Read, but not taken yet (a dialog over the document shown holds it).
  bool IsDocumentReadNotTaken() const;
  // For the process's end, once the window has gone: the document shown
  // and those still being read leave their objects to the process's end
  // (TdxPDFDocument::LeaveObjectsToProcessEnd) rather than free them one
  // by one; reads still running stop after their current step.
  void LeaveDocumentsToProcessEnd();
  // Dropped reads whose threads have not finished yet.
  bool HasDroppedPreloads() const { return !FRetiredPreloads.empty(); }
  // Work of the start that the page on screen does not need, left for after
  // the frame that shows it.
  bool HasWorkAfterPageFrame() const { return !FAfterPageFrame.empty(); }
  void CloseDocument();
  bool SaveDocument();
  bool SaveDocumentAs();
  bool SaveDocumentToFile(const std::string& fileName);
  void ExportToFile();
  void UploadToServer();
  void SaveSettings();
  void ApplyLanguage();
  void UpdatePageNumbers();
  void UpdateZoomTrackBar();
  void UpdateFileActions();
  // Enabled and checked states of the viewer's actions.
  void UpdateViewerActions();
  void ShowBackstage(bool show);
  bool BackstageVisible() const;

  IqvDocumentArea* PDFViewer() const { return FViewer; }
  TqvRibbon* Ribbon() const { return FRibbon; }
  TqvRibbonTab* TabHome() const { return FTabHome; }
  // The backstage view and its parts, made when first asked for (the first
  // frame does not show them): with the language's texts and the recent list.
  TqvBackstageView* Backstage();
  TqvGalleryControl* RecentFilesGallery();
  QComboBox* ComboBoxLanguage();
  QPushButton* ButtonSaveSettings();
  QLabel* LabelHeaderRecentFiles();
  QLabel* LabelHeaderSettings();
  QLabel* LabelHeaderLanguage();
  QLabel* LabelPageNumbers() const { return FLabelPageNumbers; }
  QSlider* ZoomTrackBar() const { return FZoomTrackBar; }
  QToolButton* ZoomButton() const { return FZoomButton; }
  QMenu* ZoomPopupMenu() const { return FZoomPopupMenu; }
  // Actions by their names ("ActionOpen", "ActionZoomIn", ...).
  QAction* Action(const QString& name) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The viewer's paint that shows the preloaded page runs what waits for it.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The first frame sets the window's icon.
  void paintEvent(QPaintEvent* event) override;

 private:
  QAction* NewAction(const QString& name, const QString& caption, const QString& hint,
                     const char* icon);
  QAction* AddViewerAction(const QString& name, const QString& viewerName);
  void CreateActions();
  void CreateRibbon(QWidget* parent);
  void CreateBackstage();
  void ApplyBackstageLanguage();
  void CreateStatusBar();
  void ConnectViewer();
  // Errors of a command, shown as the application's default handler does.
  void ShowException(const std::exception& error);
  void ShowErrorDialogs(const char* code, const std::exception& error);
  // The language table's text of the code, then the reason.
  void ShowErrorDialogs(const char* code, const QString& reason);
  void LoadRecentFiles();
  // The open steps around the load (false: the file holds no page): the
  // failed-open dialogs, the current file and title, the recent list, the
  // page label.
  // busy: the wait cursor during the load (not for a document read already).
  // preloaded: the start-up's open, whose recent list waits for the frame
  // that shows the page (the list is written to disk and synced).
  void OpenDocumentWith(const std::string& fileName, const std::function<bool()>& load,
                        bool busy = true, bool preloaded = false);
  void RunAfterPageFrame(bool report = true);
  void AwaitPreload(std::unique_ptr<TdxPDFDocumentPreload> preload, bool startUp);
  void OpenPreloaded();
  // A preload still reading is let go without waiting for its thread.
  void DropPreload();
  void ReleaseRetiredPreloads();
  // The question about unsaved edits before the document goes (false:
  // Cancel), the value being typed into a field committed first.
  bool AskBeforeDocumentGoes();
  // The wait cursor and the awaited state of a preload still reading, undone.
  void EndPreloadWait();
  void SetPreloadCursor();
  QString Text(const char* code) const;
  // The current file's folder, where the save dialogs start (empty: none).
  QString DocumentFolder() const;

  std::unique_ptr<TqvFormDialogs> FDialogs;
  std::unique_ptr<TqvPdfFormDesigner> FDesigner;
  std::map<QString, QAction*> FActions;
  std::unique_ptr<IqvDocumentArea> FViewerArea;
  IqvDocumentArea* FViewer = nullptr;
  TqvRibbon* FRibbon = nullptr;
  TqvRibbonTab* FTabHome = nullptr;
  QStackedWidget* FCentral = nullptr;
  TqvBackstageView* FBackstage = nullptr;
  TqvGalleryControl* FGalleryRecentFiles = nullptr;
  // The recent list read at the start, for a backstage view made later.
  std::vector<TqvFileListItem> FRecentFiles;
  // A language table was read: its texts are the backstage view's too.
  bool FLanguageApplied = false;
  QLabel* FLabelHeaderRecentFiles = nullptr;
  QLabel* FLabelHeaderSettings = nullptr;
  QLabel* FLabelHeaderLanguage = nullptr;
  QComboBox* FComboBoxLanguage = nullptr;
  QPushButton* FButtonSaveSettings = nullptr;
  QLabel* FLabelPageNumbers = nullptr;
  QSlider* FZoomTrackBar = nullptr;
  QToolButton* FZoomButton = nullptr;
  QMenu* FZoomPopupMenu = nullptr;
  QMenu* FViewerPopupMenu = nullptr;
  TqvKeyStatePanel* FKeyState = nullptr;
  std::vector<std::pair<QAction*, int>> FFixedZooms;
  std::unique_ptr<TdxPDFDocumentPreload> FPreload;
  bool FPreloadAwaited = false;
  bool FPreloadCursorSet = false;
  // The start's preload, whose recent list waits for the page's frame.
  bool FPreloadAtStart = false;
  // Changes made through the viewer, counted; the count when the user's
  // open was asked for.
  unsigned FChanges = 0;
  unsigned FChangesAtOpen = 0;
  // Dropped preloads whose threads still read; let go once done.
  std::vector<std::unique_ptr<TdxPDFDocumentPreload>> FRetiredPreloads;
  // The window has been painted (its icon and the start's wait cursor
  // come after that frame).
  bool FIconSet = false;
  std::vector<std::function<void()>> FAfterPageFrame;
};
