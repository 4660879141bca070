#include "shell/form_pdf.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "pdf/document/document.h"
#include "shell/backstage.h"
#include "shell/key_state_panel.h"
#include "shell/ribbon.h"
#include "shell/viewer_document_area.h"
#include "shell/viewer_texts.h"
#include "viewer/document_preload.h"
#include "viewer/viewer_icons.h"

namespace {

const char* const DesignCaption = "QV PDF";
const char* const OpenFilter = "PDF files (*.pdf)";
constexpr int ZoomStep = 10;
// The navigation pane's page area as the window opens.
constexpr int NavigationPaneWidth = 200;
constexpr int FixedZooms[] = {10, 25, 50, 75, 100, 125, 150, 200, 400, 500};
// The commands of the backstage view, in its order.
constexpr const char* BackstageCommands[] = {
    "ActionOpen",           "ActionClose",        "ActionSave", "ActionSaveAs",
    "ActionUploadToServer", "ActionExportToFile", "ActionPrint"};

// Captions and hints the viewer's actions have before a language is applied.
struct TViewerAction {
  const char* Name;
  // The viewer's command the window shows under its name.
  const char* ViewerName;
};
constexpr TViewerAction ViewerActions[] = {
    {"ActionPrint", "ShowPrintForm"},
    {"ActionFind", "Find"},
    {"ActionSelectTool", "SelectTool"},
    {"ActionHandTool", "HandTool"},
    {"ActionSelectAll", "SelectAll"},
    {"ActionFirstPage", "GoToFirstPage"},
    {"ActionPrevPage", "GoToPrevPage"},
    {"ActionNextPage", "GoToNextPage"},
    {"ActionLastPage", "GoToLastPage"},
    {"ActionPrevView", "GoToPrevView"},
    {"ActionNextView", "GoToNextView"},
    {"ActionRotateClockwise", "RotateClockwise"},
    {"ActionRotateCounterClockwise", "RotateCounterClockwise"},
    {"ActionZoomIn", "ZoomIn"},
    {"ActionZoomOut", "ZoomOut"},
    {"ActionZoomActualSize", "ZoomActualSize"},
    {"ActionZoomToPageLevel", "ZoomToPageLevel"},
    {"ActionZoomFitWidth", "ZoomFitWidth"},
};

// The language step: the text code of each action, in the order it is applied.
struct TActionText {
  const char* Name;
  const char* Code;
};
constexpr TActionText ActionTexts[] = {
    {"ViewerOpenDocument", "TXT_OPEN"},
    {"ViewerCloseDocument", "TXT_CLOSE"},
    {"ActionOpen", "TXT_OPEN"},
    {"ActionClose", "TXT_CLOSE"},
    {"ActionSave", "TXT_SAVE"},
    {"ActionSaveAs", "TXT_SAVE_AS"},
    {"ActionExportToFile", "TXT_EXPORT_TO_FILE"},
    {"ActionUploadToServer", "TXT_UPLOAD_TO_SERVER"},
    {"ActionPrint", "TXT_PRINT"},
    {"ActionFind", "TXT_FIND"},
    {"ActionSelectTool", "TXT_SELECT_TOOL"},
    {"ActionHandTool", "TXT_HAND_TOOL"},
    {"ActionSelectAll", "TXT_SELECT_ALL"},
    {"ActionFirstPage", "TXT_FIRST_PAGE"},
    {"ActionPrevPage", "TXT_PREVIOUS_PAGE"},
    {"ActionNextPage", "TXT_NEXT_PAGE"},
    {"ActionLastPage", "TXT_LAST_PAGE"},
    {"ActionPrevView", "TXT_PREVIOUS_VIEW"},
    {"ActionNextView", "TXT_NEXT_VIEW"},
    {"SubItemRotateView", "TXT_ROTATE_VIEW"},
    {"ActionRotateClockwise", "TXT_ROTATE_VIEW_CLOCKWISE"},
    {"ActionRotateCounterClockwise", "TXT_ROTATE_VIEW_COUNTER_CLOCKWISE"},
    {"ActionZoomOut", "TXT_ZOOM_OUT"},
    {"ActionZoomIn", "TXT_ZOOM_IN"},
    {"SubItemZoom", "TXT_ZOOM"},
    {"ActionZoomActualSize", "TXT_ZOOM_ACTUAL_SIZE"},
    {"ActionZoomToPageLevel", "TXT_ZOOM_TO_PAGE_LEVEL"},
    {"ActionZoomFitWidth", "TXT_ZOOM_FIT_WIDTH"},
};

QString FromStd(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

TFormPDF::TFormPDF(std::unique_ptr<TqvFormDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent),
      FDialogs(dialogs ? std::move(dialogs) : std::make_unique<TqvFormDialogs>()) {
  setWindowTitle(DesignCaption);
  resize(1200, 800);

  // Each part is made in its place: a widget moved into another window part
  // has its style sheets' rules matched again, all its children with it.
  FCentral = new QStackedWidget(this);
  auto* document = new QWidget(FCentral);
  // In the stack while it is empty: the stack shows its first widget at
  // once, and showing it polishes it and lays it out, which the window's show
  // does again at its own size, with the texts of its language.
  FCentral->addWidget(document);
  FViewerArea = std::make_unique<TqvViewerDocumentArea>(document);
  FViewer = FViewerArea.get();
  QWidget* viewer = FViewer->Widget();
  CreateActions();
  CreateRibbon(document);
  // A command run from the backstage view returns to the document.
  for (const char* name : BackstageCommands)
    connect(Action(name), &QAction::triggered, this, [this] { ShowBackstage(false); });
  CreateStatusBar();

  auto* layout = new QVBoxLayout(document);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FRibbon);
  layout->addWidget(viewer, 1);
  setCentralWidget(FCentral);
  ConnectViewer();

  // Start-up: the window maximised, the controller with its callbacks.
  // Without a window manager maximising does nothing: the window takes the
  // screen, before its native window is made here, so that its show moves
  // nothing (a geometry set after costs the show X round trips).
  if (QScreen* screen = this->screen()) setGeometry(screen->availableGeometry());
  setWindowState(windowState() | Qt::WindowMaximized);
  FDesigner = std::make_unique<TqvPdfFormDesigner>(this);
  TqvBaseSourceFormData& data = FDesigner->FormData();
  data.FormDefaultCaption = Caption();
  data.FormProcedureInit = [this] { InitForm(); };
  data.FormProcedureLoadLanguage = [this] { ApplyLanguage(); };
  data.FormProcedureSave = [this] { return SaveDocument(); };
  data.FormProcedureSetModifyToFalse = [this] { FDesigner->Modified = false; };
  // The lists are written on the writer's thread; its failures are told here.
  FDesigner->Settings().ListWriter().SetErrorHandler([this](const std::string& message) {
    QMetaObject::invokeMethod(
        this, [this, message] { ShowException(std::runtime_error(message)); },
        Qt::QueuedConnection);
  });
  InitForm();
}

TFormPDF::~TFormPDF() {
  DropPreload();
  // Their threads end before the engine does.
  FRetiredPreloads.clear();
  // No message boxes while the window goes.
  RunAfterPageFrame(false);
  TqvViewerTexts::Clear();
}

QAction* TFormPDF::NewAction(const QString& name, const QString& caption, const QString& hint,
                             const char* icon) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  if (!hint.isEmpty()) action->setToolTip(hint);
  if (icon) action->setIcon(TdxViewerIcons::Get(icon));
  FActions[name] = action;
  return action;
}

QAction* TFormPDF::AddViewerAction(const QString& name, const QString& viewerName) {
  QAction* action = FViewer->ViewerAction(viewerName);
  FActions[name] = action;
  return action;
}

QAction* TFormPDF::Action(const QString& name) const {
  auto found = FActions.find(name);
  return found == FActions.end() ? nullptr : found->second;
}

void TFormPDF::CreateActions() {
  connect(NewAction("ActionOpen", "Open", "Open document...", "document-open"), &QAction::triggered,
          this, &TFormPDF::OpenDocument);
  connect(NewAction("ActionClose", "Close", "Close", "document-close"), &QAction::triggered, this,
          &TFormPDF::CloseDocument);
  connect(NewAction("ActionSave", "Save", "Save document", "document-save"), &QAction::triggered,
          this, [this] { SaveDocument(); });
  connect(NewAction("ActionSaveAs", "Save As", "Save document as...", "document-save-as"),
          &QAction::triggered, this, [this] { SaveDocumentAs(); });
  connect(NewAction("ActionUploadToServer", "Upload to Server", "Upload document to Server",
                    "document-send"),
          &QAction::triggered, this, &TFormPDF::UploadToServer);
  connect(NewAction("ActionExportToFile", "Export to file", "Export document to file...",
                    "document-export"),
          &QAction::triggered, this, &TFormPDF::ExportToFile);

  // The viewer's open and close run the window's own steps.
  NewAction("ViewerOpenDocument", "Open", "Open a PDF file", "document-open");
  NewAction("ViewerCloseDocument", "Close", "Close a document", "document-close");
  for (const TViewerAction& entry : ViewerActions) AddViewerAction(entry.Name, entry.ViewerName);
  Action("ActionOpen")->setShortcut(QKeySequence::Open);
  Action("ActionSave")->setShortcut(QKeySequence::Save);
  // Not QKeySequence::SaveAs: without a desktop Qt knows no key for it.
  Action("ActionSaveAs")->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  Action("ActionPrint")->setShortcut(QKeySequence::Print);
  Action("ActionFind")->setShortcut(QKeySequence::Find);
  Action("ActionZoomIn")
      ->setShortcuts(
          {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  Action("ActionZoomOut")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  for (int zoom : FixedZooms) {
    QAction* action =
        AddViewerAction(QString("ActionZoom%1").arg(zoom), QString("Zoom%1").arg(zoom));
    FFixedZooms.push_back({action, zoom});
  }
  // The viewer's own open and close: in the action list, on no bar.
  connect(Action("ViewerOpenDocument"), &QAction::triggered, this, [this] {
    if (FDesigner->ReadOnlyMode || !AskBeforeDocumentGoes()) return;
    std::string name = FDialogs->GetOpenFileName(this, "PDF Document (*.pdf)");
    if (!name.empty()) ReadDocumentFile(name);
  });
  connect(Action("ViewerCloseDocument"), &QAction::triggered, this, [this] {
    DropPreload();
    FViewer->Clear();
  });
  // The window's own parts follow every command of the viewer.
  for (const TViewerAction& entry : ViewerActions)
    connect(Action(entry.Name), &QAction::triggered, this, [this] { UpdateViewerActions(); });

  auto* rotate = new QMenu(this);
  rotate->addAction(Action("ActionRotateClockwise"));
  rotate->addAction(Action("ActionRotateCounterClockwise"));
  NewAction("SubItemRotateView", "Rotate View", {}, "object-rotate-right")->setMenu(rotate);
  auto* zoom = new QMenu(this);
  for (auto& [action, value] : FFixedZooms) zoom->addAction(action);
  zoom->addSeparator();
  for (const char* name : {"ActionZoomActualSize", "ActionZoomToPageLevel", "ActionZoomFitWidth"})
    zoom->addAction(Action(name));
  NewAction("SubItemZoom", "Zoom", "Change the zoom level of the PDF document", "zoom-fit-best")
      ->setMenu(zoom);

  FZoomPopupMenu = new QMenu(this);
  for (auto it = FFixedZooms.rbegin(); it != FFixedZooms.rend(); ++it)
    FZoomPopupMenu->addAction(it->first);
  FZoomPopupMenu->addSeparator();
  for (const char* name : {"ActionZoomActualSize", "ActionZoomToPageLevel", "ActionZoomFitWidth"})
    FZoomPopupMenu->addAction(Action(name));

  FViewerPopupMenu = new QMenu(this);
  for (const char* name :
       {"ActionSelectTool", "ActionHandTool", "ActionSelectAll", "", "ActionZoomIn",
        "ActionZoomOut", "", "ActionZoomActualSize", "ActionZoomToPageLevel", "ActionZoomFitWidth",
        "", "ActionRotateClockwise", "ActionRotateCounterClockwise", "", "ActionFind"}) {
    if (*name) {
      FViewerPopupMenu->addAction(Action(name));
    } else {
      FViewerPopupMenu->addSeparator();
    }
  }
  // Shortcuts work wherever the focus is in the window.
  for (auto& [name, action] : FActions) addAction(action);
}

void TFormPDF::CreateRibbon(QWidget* parent) {
  FRibbon = new TqvRibbon(parent);
  FRibbon->SetApplicationButtonText("File");
  FRibbon->OnApplicationButtonClick = [this] { ShowBackstage(true); };
  for (const char* name : {"ActionOpen", "ActionClose", "ActionSave", "ActionUploadToServer", "",
                           "ActionExportToFile", "", "ActionPrint"}) {
    if (*name) {
      FRibbon->AddQuickAccessAction(Action(name));
    } else {
      FRibbon->AddQuickAccessSeparator();
    }
  }
  FTabHome = FRibbon->AddTab("Home");
  TqvRibbonGroup* file = FTabHome->AddGroup();
  file->SetCaption("File");
  for (const char* name : {"ActionOpen", "ActionClose", "ActionSave"})
    file->AddLargeButton(Action(name));
  file->AddSmallButton(Action("ActionSaveAs"));
  file->AddSmallButton(Action("ActionExportToFile"));
  file->AddSeparator();
  file->AddLargeButton(Action("ActionPrint"));
  TqvRibbonGroup* find = FTabHome->AddGroup();
  find->SetCaption("Find");
  find->AddLargeButton(Action("ActionFind"));
  TqvRibbonGroup* tools = FTabHome->AddGroup();
  tools->SetCaption("Tools");
  tools->AddSmallButton(Action("ActionSelectTool"));
  tools->AddSmallButton(Action("ActionHandTool"));
  tools->AddSeparator();
  tools->AddSmallButton(Action("ActionSelectAll"));
  TqvRibbonGroup* navigation = FTabHome->AddGroup();
  navigation->SetCaption("Navigation");
  for (const char* name : {"ActionFirstPage", "ActionPrevPage", "ActionNextPage", "ActionLastPage"})
    navigation->AddSmallButton(Action(name));
  navigation->AddSeparator();
  navigation->AddSmallButton(Action("ActionPrevView"));
  navigation->AddSmallButton(Action("ActionNextView"));
  navigation->AddSeparator();
  navigation->AddSmallButton(Action("SubItemRotateView"));
  TqvRibbonGroup* zoom = FTabHome->AddGroup();
  zoom->AddLargeButton(Action("ActionZoomIn"));
  zoom->AddLargeButton(Action("ActionZoomOut"));
  zoom->AddLargeButton(Action("SubItemZoom"));
}

void TFormPDF::CreateBackstage() {
  if (FBackstage) return;
  // Hidden until it joins the stack.
  FBackstage = new TqvBackstageView(FCentral);
  FBackstage->hide();
  FBackstage->OnBack = [this] { ShowBackstage(false); };
  for (const char* name : BackstageCommands) FBackstage->AddButton(Action(name));
  QWidget* recent = FBackstage->AddTabSheet("Recent");
  auto* recentLayout = new QVBoxLayout(recent);
  recentLayout->setContentsMargins(32, 24, 32, 24);
  FLabelHeaderRecentFiles = new QLabel("Recent Files", recent);
  FLabelHeaderRecentFiles->setObjectName("backstageHeader");
  recentLayout->addWidget(FLabelHeaderRecentFiles);
  FGalleryRecentFiles = new TqvGalleryControl(recent);
  FGalleryRecentFiles->OnItemClick = [this](const QString& path) {
    ShowBackstage(false);
    if (FDesigner->ReadOnlyMode || !AskBeforeDocumentGoes()) return;
    ReadDocumentFile(path.toStdString());
  };
  recentLayout->addWidget(FGalleryRecentFiles, 1);

  QWidget* settings = FBackstage->AddTabSheet("Settings");
  auto* settingsLayout = new QVBoxLayout(settings);
  settingsLayout->setContentsMargins(32, 24, 32, 24);
  FLabelHeaderSettings = new QLabel("Settings", settings);
  FLabelHeaderSettings->setObjectName("backstageHeader");
  settingsLayout->addWidget(FLabelHeaderSettings);
  FLabelHeaderLanguage = new QLabel("Language", settings);
  settingsLayout->addWidget(FLabelHeaderLanguage);
  FComboBoxLanguage = new QComboBox(settings);
  FComboBoxLanguage->setMinimumWidth(240);
  connect(FComboBoxLanguage, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    FDesigner->Settings().LanguageCode =
        FComboBoxLanguage->itemData(index).toString().toStdString();
    ApplyLanguage();
  });
  settingsLayout->addWidget(FComboBoxLanguage, 0, Qt::AlignLeft);
  FButtonSaveSettings = new QPushButton("Save Settings", settings);
  connect(FButtonSaveSettings, &QPushButton::clicked, this, &TFormPDF::SaveSettings);
  settingsLayout->addWidget(FButtonSaveSettings, 0, Qt::AlignLeft);
  settingsLayout->addStretch();
  FBackstage->SetActiveTabSheet(0);
  if (FLanguageApplied) ApplyBackstageLanguage();
  FGalleryRecentFiles->SetItems(FRecentFiles);
}

void TFormPDF::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  FLabelPageNumbers = new QLabel("Page 0/0", bar);
  FLabelPageNumbers->setObjectName("cxLabelPageNumbers");
  bar->addWidget(FLabelPageNumbers);
  auto* zoomPanel = new QWidget(bar);
  auto* zoomLayout = new QHBoxLayout(zoomPanel);
  zoomLayout->setContentsMargins(0, 0, 0, 0);
  zoomLayout->setSpacing(2);
  FZoomTrackBar = new QSlider(Qt::Horizontal, zoomPanel);
  FZoomTrackBar->setObjectName("tbZoom");
  FZoomTrackBar->setRange(10, 500);
  FZoomTrackBar->setValue(100);
  FZoomTrackBar->setPageStep(ZoomStep);
  FZoomTrackBar->setFixedWidth(160);
  auto stepButton = [&](const char* text, int step) {
    auto* button = new QToolButton(zoomPanel);
    button->setText(QString::fromUtf8(text));
    button->setAutoRaise(true);
    button->setAutoRepeat(true);
    connect(button, &QToolButton::clicked, this,
            [this, step] { FZoomTrackBar->setValue(FZoomTrackBar->value() + step); });
    return button;
  };
  zoomLayout->addWidget(stepButton("\u2212", -ZoomStep));
  zoomLayout->addWidget(FZoomTrackBar);
  zoomLayout->addWidget(stepButton("+", ZoomStep));
  FZoomButton = new QToolButton(zoomPanel);
  FZoomButton->setObjectName("bsZoom");
  FZoomButton->setText("100%");
  FZoomButton->setAutoRaise(true);
  FZoomButton->setMinimumWidth(48);
  connect(FZoomButton, &QToolButton::clicked, this,
          [this] { FZoomPopupMenu->popup(QCursor::pos()); });
  zoomLayout->addWidget(FZoomButton);
  connect(FZoomTrackBar, &QSlider::valueChanged, this, [this](int position) {
    FZoomButton->setText(QString::asprintf("%3d %%", position));
    FViewer->SetZoomFactor(position);
    UpdateViewerActions();
  });
  bar->addPermanentWidget(zoomPanel);
  FKeyState = new TqvKeyStatePanel(bar);
  bar->addPermanentWidget(FKeyState);
}

void TFormPDF::ConnectViewer() {
  FViewer->OnSelectedPageChanged = [this] {
    UpdatePageNumbers();
    UpdateViewerActions();
  };
  FViewer->OnZoomFactorChanged = [this] {
    UpdateZoomTrackBar();
    UpdateViewerActions();
  };
  // Any change through the viewer marks the document, so closing asks.
  FViewer->OnDocumentModified = [this] {
    ++FChanges;
    if (!FDesigner->ReadOnlyMode) FDesigner->Modified = true;
  };
  QWidget* widget = FViewer->Widget();
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint& point) {
    FViewerPopupMenu->popup(widget->mapToGlobal(point));
  });
  UpdateViewerActions();
}

std::string TFormPDF::Caption() const {
  return windowTitle().toStdString();
}

void TFormPDF::SetCaption(const std::string& caption) {
  setWindowTitle(FromStd(caption));
}

IqvDesignerForm::TAnswer TFormPDF::AskQuestion(const std::string& text, const std::string& yes,
                                               const std::string& no, const std::string& cancel) {
  QMessageBox::StandardButton answer =
      FDialogs->MessageDlgLang(this, QApplication::applicationDisplayName(), FromStd(text),
                               QMessageBox::Warning, {FromStd(yes), FromStd(no), FromStd(cancel)},
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) return TAnswer::Yes;
  if (answer == QMessageBox::No) return TAnswer::No;
  return TAnswer::Cancel;
}

QString TFormPDF::DocumentFolder() const {
  if (FDesigner->FileName.empty()) return {};
  return FromStd(std::filesystem::path(FDesigner->FileName).parent_path().string());
}

QString TFormPDF::Text(const char* code) const {
  return FromStd(FDesigner->LanguageLoader().GetText(code));
}

void TFormPDF::ShowException(const std::exception& error) {
  FDialogs->ShowMessage(this, QApplication::applicationDisplayName(),
                        QString::fromUtf8(error.what()));
}

void TFormPDF::ShowErrorDialogs(const char* code, const std::exception& error) {
  ShowErrorDialogs(code, QString::fromUtf8(error.what()));
}

void TFormPDF::ShowErrorDialogs(const char* code, const QString& reason) {
  FDialogs->MessageDlgLang(this, QApplication::applicationDisplayName(), Text(code),
                           QMessageBox::Information, {Text("TXT_OK")}, QMessageBox::Ok);
  FDialogs->ShowMessage(this, QApplication::applicationDisplayName(), reason);
}

void TFormPDF::InitForm() {
  try {
    FDesigner->LoadSettings();
  } catch (const std::exception& error) {
    ShowException(error);
  }
  ApplyLanguage();
  LoadRecentFiles();
  OpenDocumentFile(FDesigner->FileName);
  UpdateFileActions();
  FDesigner->Modified = false;
  if (parentWidget()) FRibbon->setStyleSheet(FRibbon->styleSheet());
  FRibbon->SetShowTabGroups(FDesigner->FormData().FormRibbonShowTabGroups);
  if (FBackstage) FBackstage->SetActiveTabSheet(0);
  FViewer->SetNavigationPaneWidth(NavigationPaneWidth);
}

void TFormPDF::LoadRecentFiles() {
  FRecentFiles = FDesigner->Settings().LoadRecentFilesToGallery();
  if (FGalleryRecentFiles) FGalleryRecentFiles->SetItems(FRecentFiles);
}

void TFormPDF::ApplyLanguage() {
  TqvPdfFormDesignerSettings& settings = FDesigner->Settings();
  settings.LanguageFile.clear();
  QFile resource(":/qvpdf/lang.xml");
  TBytes table;
  if (resource.open(QIODevice::ReadOnly)) {
    QByteArray bytes = resource.readAll();
    table.assign(bytes.begin(), bytes.end());
  }
  TqvLanguageLoader& loader = FDesigner->LanguageLoader();
  loader.FileStreamXML = &table;
  try {
    FDesigner->LoadLanguage();
  } catch (const std::exception& error) {
    loader.FileStreamXML = nullptr;
    ShowException(error);
    return;
  }
  loader.FileStreamXML = nullptr;
  FLanguageApplied = true;

  // The title in the language's words, still naming the open file.
  QString title = QLocale().toUpper(Text("TXT_APP_TITLE"));
  if (!FDesigner->FileName.empty())
    title += " (" + FromStd(std::filesystem::path(FDesigner->FileName).filename().string()) + ")";
  setWindowTitle(title);
  FRibbon->SetApplicationButtonText(Text("TXT_RIBBON_TAB_FILE"));
  FRibbon->SetTabCaption(0, Text("TXT_RIBBON_TAB_HOME"));
  const char* groups[] = {"TXT_RIBBON_GROUP_FILE", "TXT_RIBBON_GROUP_FIND",
                          "TXT_RIBBON_GROUP_TOOLS", "TXT_RIBBON_GROUP_NAVIGATION",
                          "TXT_RIBBON_GROUP_ZOOM"};
  for (int i = 0; i < 5; ++i) FTabHome->Group(i)->SetCaption(Text(groups[i]));
  for (const TActionText& entry : ActionTexts) {
    QAction* action = Action(entry.Name);
    action->setText(Text(entry.Code));
    action->setToolTip(action->text());
  }
  if (FBackstage) ApplyBackstageLanguage();

  // The viewer's texts the table holds, and what measures or shows them
  // now: the ribbon, the find panel and the page label (which would
  // otherwise keep the old language until the page changes).
  TqvViewerTexts::Apply(loader);
  QEvent change(QEvent::LanguageChange);
  QCoreApplication::sendEvent(this, &change);
  UpdatePageNumbers();
}

void TFormPDF::ApplyBackstageLanguage() {
  // The language list, selecting the settings' code compared exactly.
  {
    QSignalBlocker block(FComboBoxLanguage);
    FComboBoxLanguage->clear();
    for (const TqvLanguages::TEntry& entry : TqvLanguages::Entries())
      FComboBoxLanguage->addItem(QString::fromUtf8(entry.Caption), QString::fromLatin1(entry.Code));
    FComboBoxLanguage->setCurrentIndex(
        FComboBoxLanguage->findData(FromStd(FDesigner->Settings().LanguageCode)));
  }
  FBackstage->SetTabSheetCaption(0, Text("TXT_RECENT_FILES"));
  FLabelHeaderRecentFiles->setText(Text("TXT_RECENT_FILES"));
  FBackstage->SetTabSheetCaption(1, Text("TXT_SETTINGS"));
  FLabelHeaderSettings->setText(Text("TXT_SETTINGS"));
  FLabelHeaderLanguage->setText(Text("TXT_LABEL_LANGUAGE"));
  FButtonSaveSettings->setText(Text("TXT_SAVE"));
}

void TFormPDF::UpdateFileActions() {
  bool enabled = !FDesigner->ReadOnlyMode;
  for (const char* name :
       {"ActionOpen", "ActionClose", "ActionSave", "ActionSaveAs", "ActionUploadToServer"})
    Action(name)->setEnabled(enabled);
}

void TFormPDF::UpdateViewerActions() {
  bool loaded = FViewer->IsDocumentLoaded();
  for (const char* name : {"ViewerCloseDocument", "SubItemRotateView", "SubItemZoom"})
    Action(name)->setEnabled(loaded);
  // The viewer's commands keep their own states; now rather than when idle.
  FViewer->UpdateActions();
}

void TFormPDF::UpdatePageNumbers() {
  FLabelPageNumbers->setText(QString("%1 %2/%3")
                                 .arg(Text("TXT_PAGE_CAPTION"))
                                 .arg(FViewer->CurrentPageIndex() + 1)
                                 .arg(FViewer->PageCount()));
}

void TFormPDF::UpdateZoomTrackBar() {
  FZoomTrackBar->setValue(FViewer->ZoomFactor());
}

void TFormPDF::ShowBackstage(bool show) {
  if (show && FCentral->indexOf(Backstage()) < 0) FCentral->addWidget(FBackstage);
  FCentral->setCurrentIndex(show ? 1 : 0);
  if (show) {
    FBackstage->setFocus();
  } else {
    FViewer->Widget()->setFocus();
  }
}

TqvBackstageView* TFormPDF::Backstage() {
  CreateBackstage();
  return FBackstage;
}

TqvGalleryControl* TFormPDF::RecentFilesGallery() {
  CreateBackstage();
  return FGalleryRecentFiles;
}

QComboBox* TFormPDF::ComboBoxLanguage() {
  CreateBackstage();
  return FComboBoxLanguage;
}

QPushButton* TFormPDF::ButtonSaveSettings() {
  CreateBackstage();
  return FButtonSaveSettings;
}

QLabel* TFormPDF::LabelHeaderRecentFiles() {
  CreateBackstage();
  return FLabelHeaderRecentFiles;
}

QLabel* TFormPDF::LabelHeaderSettings() {
  CreateBackstage();
  return FLabelHeaderSettings;
}

QLabel* TFormPDF::LabelHeaderLanguage() {
  CreateBackstage();
  return FLabelHeaderLanguage;
}

bool TFormPDF::BackstageVisible() const {
  return FCentral->currentIndex() == 1;
}

void TFormPDF::OpenDocument() {
  if (FDesigner->ReadOnlyMode || !AskBeforeDocumentGoes()) return;
  std::string name = FDialogs->GetOpenFileName(this, OpenFilter);
  if (!name.empty()) ReadDocumentFile(name);
}

void TFormPDF::OpenDocumentFile(const std::string& fileName) {
  if (fileName.empty()) return;
  // The file opened now wins over one still being read.
  DropPreload();
  OpenDocumentWith(fileName, [&] { return FViewer->LoadFromFile(fileName); });
}

void TFormPDF::OpenDocumentFile(const std::string& fileName,
                                std::unique_ptr<TdxPDFDocumentPreload> preload) {
  if (!preload || fileName.empty() || preload->FileName() != fileName) {
    OpenDocumentFile(fileName);
    return;
  }
  AwaitPreload(std::move(preload), true);
}

void TFormPDF::ReadDocumentFile(const std::string& fileName) {
  if (fileName.empty()) return;
  DropPreload();
  FChangesAtOpen = FChanges;
  // A file that needs a password is read there too: the prompt is asked
  // here while the thread waits, and the document shown answers meanwhile.
  TdxPDFDocumentPreload::TPasswordPrompt prompt;
  prompt.Receiver = this;
  prompt.AttemptsLimit = FViewer->PasswordAttemptsLimit();
  prompt.Ask = [this](std::string& password) { return FViewer->AskPassword(password); };
  AwaitPreload(std::make_unique<TdxPDFDocumentPreload>(fileName, std::move(prompt)), false);
}

void TFormPDF::AwaitPreload(std::unique_ptr<TdxPDFDocumentPreload> preload, bool startUp) {
  DropPreload();
  FPreload = std::move(preload);
  FPreloadAtStart = startUp;
  // Read already (the usual case at start-up): opened at once, without the
  // wait cursor (an animated cursor: dozens of images sent to the X server).
  if (FPreload->IsDone()) {
    OpenPreloaded();
    return;
  }
  // As during a load: the wait cursor (the busy one where a document shown
  // still answers), and no "no pages" text. The window's first frame does
  // not wait for the wait cursor: its images are made and sent to the X
  // server after that frame.
  FPreloadAwaited = true;
  if (!startUp || FIconSet) SetPreloadCursor();
  FViewer->SetDocumentAwaited(true);
  FPreload->WhenDone(this, [this] { OpenPreloaded(); });
}

bool TFormPDF::IsDocumentReadNotTaken() const {
  return FPreload && FPreload->IsDone();
}

void TFormPDF::OpenPreloaded() {
  if (!FPreload || !FPreload->IsDone()) return;
  const bool startUp = FPreloadAtStart;
  // A dialog over the document shown (printing it, saving it, a question)
  // holds it until it closes: the file read waits.
  if (!startUp && QApplication::activeModalWidget()) {
    QTimer::singleShot(100, this, [this] { OpenPreloaded(); });
    return;
  }
  std::unique_ptr<TdxPDFDocumentPreload> preload = std::move(FPreload);
  EndPreloadWait();
  // A value being typed into the document shown is an edit as any other.
  if (!startUp) FViewer->CommitEdit();
  // Edits made to the document shown while the file was read are asked
  // about before it goes; Cancel keeps it, and the file read goes.
  if (!startUp && FChanges != FChangesAtOpen) {
    FChangesAtOpen = FChanges;
    if (!FDesigner->CheckDocumentClosing() || FPreload) return;
  }
  const std::string fileName = preload->FileName();
  // A file the preload could not read is loaded as usual: its password
  // prompt, its reason for failing. One whose password the thread asked
  // for is not read again: the answers stand, and so does its failure.
  const bool asked = preload->AskedForPassword();
  OpenDocumentWith(
      fileName,
      [&] {
        if (FViewer->LoadPreloaded(*preload)) return true;
        if (!asked) return FViewer->LoadFromFile(fileName);
        preload->RethrowFailure();
        return false;
      },
      !preload->HasDocument() && !asked, startUp);
}

void TFormPDF::DropPreload() {
  if (!FPreload) return;
  std::unique_ptr<TdxPDFDocumentPreload> preload = std::move(FPreload);
  EndPreloadWait();
  preload->Cancel();
  // Its load has no cancel: the thread finishes it and frees what it read,
  // while the window goes on; the preload goes once it is done.
  if (!preload->IsReading()) return;
  preload->WhenDone(this,
                    [this] { QTimer::singleShot(0, this, [this] { ReleaseRetiredPreloads(); }); });
  FRetiredPreloads.push_back(std::move(preload));
}

void TFormPDF::LeaveDocumentsToProcessEnd() {
  if (TdxPDFDocument* document = FViewer->Document()) document->LeaveObjectsToProcessEnd();
  if (FPreload) FPreload->LeaveToProcessEnd();
  for (const std::unique_ptr<TdxPDFDocumentPreload>& preload : FRetiredPreloads)
    preload->LeaveToProcessEnd();
}

void TFormPDF::ReleaseRetiredPreloads() {
  std::erase_if(FRetiredPreloads, [](const std::unique_ptr<TdxPDFDocumentPreload>& preload) {
    return preload->IsDone();
  });
}

void TFormPDF::EndPreloadWait() {
  if (!std::exchange(FPreloadAwaited, false)) return;
  FViewer->SetDocumentAwaited(false);
  if (std::exchange(FPreloadCursorSet, false)) QApplication::restoreOverrideCursor();
}

void TFormPDF::SetPreloadCursor() {
  if (!FPreloadAwaited || std::exchange(FPreloadCursorSet, true)) return;
  QApplication::setOverrideCursor(FPreloadAtStart ? Qt::WaitCursor : Qt::BusyCursor);
}

void TFormPDF::OpenDocumentWith(const std::string& fileName, const std::function<bool()>& load,
                                bool busy, bool preloaded) {
  // The list keeps the order of the opens.
  RunAfterPageFrame();
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  bool opened = false;
  try {
    opened = load();
    if (busy) QApplication::restoreOverrideCursor();
    // A page tree without a page leaves nothing to show: the file fails to
    // open as any unreadable file does, with the reason.
    if (!opened)
      ShowErrorDialogs("MESSAGE_ERROR_OPENING_FILE", Text("MESSAGE_DOCUMENT_HAS_NO_PAGES"));
  } catch (const std::exception& error) {
    if (busy) QApplication::restoreOverrideCursor();
    ShowErrorDialogs("MESSAGE_ERROR_OPENING_FILE", error);
  }
  try {
    // A file that did not open leaves the window as it was (the document
    // read before stays, with its name in the title); the recent list still
    // learns of it, and a file that is gone leaves it.
    if (opened && preloaded) {
      FDesigner->DoFileAfterLoad(fileName, false);
      FAfterPageFrame.push_back([this, name = FDesigner->FileName] {
        if (!name.empty()) FDesigner->AppendToRecentFiles(name);
      });
      if (auto* area = qobject_cast<QAbstractScrollArea*>(FViewer->Widget()))
        area->viewport()->installEventFilter(this);
    } else if (opened) {
      FDesigner->DoFileAfterLoad(fileName);
    } else {
      FDesigner->AppendToRecentFiles(fileName);
    }
  } catch (const std::exception& error) {
    ShowException(error);
  }
  UpdatePageNumbers();
  UpdateViewerActions();
  // The prompt and the messages are gone: the keys come back here (without
  // a window manager nothing else gives them back).
  if (isVisible()) activateWindow();
  FViewer->Widget()->setFocus();
}

bool TFormPDF::AskBeforeDocumentGoes() {
  // A value being typed into a field is an edit as any other.
  FViewer->CommitEdit();
  return FDesigner->CheckDocumentClosing();
}

void TFormPDF::CloseDocument() {
  if (FDesigner->ReadOnlyMode || !AskBeforeDocumentGoes()) return;
  DropPreload();
  FViewer->Clear();
  FDesigner->Modified = false;
  FDesigner->FileName.clear();
  try {
    FDesigner->DoFileAfterLoad({});
  } catch (const std::exception& error) {
    ShowException(error);
  }
  UpdateViewerActions();
}

bool TFormPDF::SaveDocument() {
  if (FDesigner->ReadOnlyMode || !FViewer->IsDocumentLoaded()) return false;
  if (FDesigner->FileName.empty()) return SaveDocumentAs();
  return SaveDocumentToFile(FDesigner->FileName);
}

bool TFormPDF::SaveDocumentAs() {
  if (FDesigner->ReadOnlyMode || !FViewer->IsDocumentLoaded()) return false;
  std::string name =
      FDialogs->GetSaveFileName(this, OpenFilter, ".pdf", "Document", DocumentFolder());
  if (name.empty()) return false;
  return SaveDocumentToFile(name);
}

bool TFormPDF::SaveDocumentToFile(const std::string& fileName) {
  FViewer->CommitEdit();
  try {
    // Written beside the target and renamed over it when complete.
    FViewer->Document()->SaveToFile(fileName, false, true);
  } catch (const std::exception& error) {
    ShowErrorDialogs("MESSAGE_ERROR_SAVING_FILE", error);
    return false;
  }
  try {
    FDesigner->DoFileAfterSave(fileName);
  } catch (const std::exception& error) {
    ShowException(error);
  }
  return true;
}

void TFormPDF::ExportToFile() {
  // Like Save, only with a loaded document: after a failed open there is
  // nothing to export.
  if (FDesigner->FileName.empty() || !FViewer->IsDocumentLoaded()) return;
  std::string name =
      FDialogs->GetSaveFileName(this, OpenFilter, ".pdf", "Document", DocumentFolder());
  if (name.empty()) return;
  FViewer->CommitEdit();
  try {
    FViewer->Document()->SaveToFile(name, false, true);
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TFormPDF::UploadToServer() {
  if (SaveDocument()) FDesigner->DoFileUploadToServer();
}

void TFormPDF::SaveSettings() {
  try {
    FDesigner->SaveSettings();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TFormPDF::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  // Drawn in every size the window manager may show and sent to the X
  // server: after the first frame, which does not show it.
  if (!std::exchange(FIconSet, true))
    QTimer::singleShot(0, this, [this] {
      SetPreloadCursor();
      setWindowIcon(TdxViewerIcons::Get("application-pdf"));
    });
}

void TFormPDF::RunAfterPageFrame(bool report) {
  std::vector<std::function<void()>> work = std::move(FAfterPageFrame);
  FAfterPageFrame.clear();
  for (const std::function<void()>& step : work) {
    try {
      step();
    } catch (const std::exception& error) {
      if (report) ShowException(error);
    }
  }
}

bool TFormPDF::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    watched->removeEventFilter(this);
    // Queued: after this paint and its flush to the screen.
    if (!FAfterPageFrame.empty())
      QMetaObject::invokeMethod(
          this, [this] { RunAfterPageFrame(); }, Qt::QueuedConnection);
  }
  return QMainWindow::eventFilter(watched, event);
}

void TFormPDF::closeEvent(QCloseEvent* event) {
  if (!AskBeforeDocumentGoes()) {
    event->ignore();
    return;
  }
  RunAfterPageFrame();
  FDesigner->DoFormAfterClose();
  event->accept();
}
