/*
 * Creates a form through the host's factory, then embeds its window in FormParent or shows it on
 * its own. Both show calls first pass through one shared step that places the window and copies
 * the connector's public fields into the designer, so the host sets those fields beforehand. Once
 * the window is gone, Form() is null and showing does nothing.
 */
#include "shell/base_connector.h"

#include <QDialog>
#include <QLayout>

#include "shell/form_designer.h"
#include "shell/trim.h"

TqvBaseConnector::TqvBaseConnector(const TFormClass& formClass) {
  FForm = formClass();
  FFormWidget = FForm->FormWidget();
  // Closing deletes the window; the QPointer FFormWidget then turns null, which keeps Form() from
  // handing out a dangling FForm.
  FFormWidget->setAttribute(Qt::WA_DeleteOnClose);
}

TqvBaseFormDesigner* TqvBaseConnector::FormDesigner() const {
  return Form() ? &FForm->Designer() : nullptr;
}

void TqvBaseConnector::DoShowForm() {
  if (!Form()) return;
  if (FormParent) {
    QWidget* window = FForm->FormWidget();
    window->setParent(FormParent);
    // Changing the parent or the flags hides a widget in Qt, so showMaximized comes last.
    window->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
    if (FormParent->layout()) FormParent->layout()->addWidget(window);
    window->setGeometry(FormParent->rect());
    window->showMaximized();
  }
  ConfigureDesigner();
}

void TqvBaseConnector::ConfigureDesigner() {
  TqvBaseFormDesigner& designer = FForm->Designer();
  designer.BaseConnector = this;
  designer.SetRootPath(RootPath);
  designer.SetLocalAppDataRootPath(LocalAppDataRootPath);
  designer.FormData().FormRibbonColorSchemeName = "Office2019White";
  designer.SetUserID(UserID);
  designer.UserDetails = UserDetail;
  designer.Settings().BaseFormDesigner = &designer;
  designer.Settings().ServerUsersRootPath = ServerInfo.UsersRootPath;
  designer.NormalizeRootPaths();
  designer.Settings().DownloadFunc = DownloadFunc;
  designer.Settings().UploadFunc = UploadFunc;
  designer.ReadOnlyMode = ReadOnlyMode;
  if (!Trim(FileName).empty()) designer.FileName = FileName;
  if (!Trim(HomePage).empty()) designer.HomePage = HomePage;
  designer.LoadSettings();
  // Only a host that gave a root path or a user id sets the language; an empty code then means
  // "eng".
  if (!Trim(RootPath).empty() || !Trim(UserID).empty()) {
    designer.Settings().LanguageCode = LanguageCode.empty() ? "eng" : LanguageCode;
    if (designer.FormData().FormProcedureLoadLanguage)
      designer.FormData().FormProcedureLoadLanguage();
  }
  designer.FOnFileAfterLoad = OnFileAfterLoadEvent;
  designer.FOnFileAfterClose = OnFileFileAfterClose;
  designer.FOnFileAfterSave = OnFileAfterSaveEvent;
  designer.FOnFileUploadToServer = OnFileUploadToServerEvent;
  designer.FOnFormAfterClose = OnFormAfterCloseEvent;
  designer.FormData().FormRibbonShowTabGroups = FormRibbonShowTabGroups;
  // Last, because the form's init may open designer.FileName and fire the load event set above.
  if (designer.FormData().FormProcedureInit) designer.FormData().FormProcedureInit();
}

void TqvBaseConnector::ShowForm() {
  DoShowForm();
  if (Form() && !FormParent) FForm->FormWidget()->show();
}

int TqvBaseConnector::ShowFormModal() {
  DoShowForm();
  if (!Form()) return 0;
  QWidget* window = FForm->FormWidget();
  if (FormParent) {
    window->show();
    return 0;
  }
  window->setWindowModality(Qt::ApplicationModal);
  window->show();
  // Only a QDialog is waited for; another window returns 0 at once.
  if (auto* dialog = qobject_cast<QDialog*>(window)) return dialog->exec();
  return 0;
}
