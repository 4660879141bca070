/*
 * Keeps the current file's name, modified flag and title in step, and holds the paths its settings
 * are built on. The window reports loads and saves through the DoFile methods, which update the
 * state first and then fire the host's event. Setting a root path or the user id runs
 * NormalizeRootPaths, which has the settings fill their file paths again. When the connector marks
 * its file name as static, that name replaces the one the window passes.
 */
#include "shell/form_designer.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "shell/base_connector.h"

namespace {

std::string ExecutableFolder() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // The empty result makes WithTrailingSeparator fall back to the current folder.
  if (error) return {};
  return exe.parent_path().string() + "/";
}

std::string CurrentFolder() {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  return error ? "/" : folder + "/";
}

}  // namespace

TqvPdfApplication::TqvPdfApplication() {
  Code = 3;
  Folder = "/qvpdf";
  Name = "PDF";
  Ext1 = ".pdf";
  FileDialogFilter = "PDF Files (*" + Ext1 + ")|*" + Ext1;
  AppExeName = "qvpdf";
}

TqvBaseFormDesigner::TqvBaseFormDesigner(IqvDesignerForm* form)
    : FApplicationInfo(std::make_unique<TqvBaseApplicationInfo>()),
      FSettings(std::make_unique<TqvBaseSettings>()) {
  // The settings learn their controller once its paths exist.
  FSettings->BaseFormDesigner = this;
  FFormData.Form = form;
  FRootPath = WithTrailingSeparator(ExecutableFolder());
  FApplicationInfo->RootPath = FRootPath;
}

TqvBaseFormDesigner::~TqvBaseFormDesigner() = default;

std::string TqvBaseFormDesigner::WithTrailingSeparator(const std::string& value) {
  if (value.empty()) return CurrentFolder();
  return value.back() == '/' ? value : value + "/";
}

void TqvBaseFormDesigner::SetRootPath(const std::string& value) {
  FRootPath = WithTrailingSeparator(value);
  FApplicationInfo->RootPath = FRootPath;
  NormalizeRootPaths();
}

void TqvBaseFormDesigner::SetLocalAppDataRootPath(const std::string& value) {
  FLocalAppDataRootPath = WithTrailingSeparator(value);
  FApplicationInfo->LocalAppDataRootPath = FLocalAppDataRootPath;
  NormalizeRootPaths();
}

void TqvBaseFormDesigner::SetUserID(const std::string& value) {
  // Tested before the assignment, so a refused id leaves the old one in force. The test for ".."
  // is broad: "a..b" is refused too, while an empty id passes.
  if (value.find('/') != std::string::npos || value.find('\\') != std::string::npos ||
      value.find("..") != std::string::npos || value.find('\0') != std::string::npos)
    throw std::invalid_argument("The user id \"" + value + "\" is not a folder name.");
  FUserID = value;
  NormalizeRootPaths();
}

void TqvBaseFormDesigner::NormalizeRootPaths() {
  FRootPath = WithTrailingSeparator(FRootPath);
  FLocalAppDataRootPath = WithTrailingSeparator(FLocalAppDataRootPath);
  FSettings->FillFilePaths();
  // The settings clean the paths they were built from.
  FRootPath = TqvBaseSettings::CleanPath(FRootPath);
  FLocalAppDataRootPath = TqvBaseSettings::CleanPath(FLocalAppDataRootPath);
}

bool TqvBaseFormDesigner::IsExternalFileNameStatic() const {
  return BaseConnector && BaseConnector->FileNameIsStatic;
}

std::string TqvBaseFormDesigner::ExternalFileName() const {
  return BaseConnector ? BaseConnector->FileName : std::string();
}

bool TqvBaseFormDesigner::CheckDocumentClosing() {
  if (ReadOnlyMode || !Modified) return true;
  IqvDesignerForm* form = FFormData.Form;
  // With no window to ask, a modified document is kept open.
  if (!form) return false;
  switch (form->AskQuestion(FSettings->SaveDocumentQueryText, FSettings->ButtonYesCaption,
                            FSettings->ButtonNoCaption, FSettings->ButtonCancelCaption)) {
    case IqvDesignerForm::TAnswer::Yes:
      // Without a save callback, Yes counts as a failed save and the document stays.
      return FFormData.FormProcedureSave ? FFormData.FormProcedureSave() : false;
    case IqvDesignerForm::TAnswer::No:
      return true;
    case IqvDesignerForm::TAnswer::Cancel:
      break;
  }
  return false;
}

void TqvBaseFormDesigner::DoFileAfterLoad(const std::string& fileName, bool recordRecent) {
  if (FFormData.FormProcedureSetModifyToFalse) FFormData.FormProcedureSetModifyToFalse();
  // Under a host's static name a document counts as modified from the start, so closing asks even
  // without an edit. This follows the callback, which would clear the flag.
  Modified = IsExternalFileNameStatic();
  UpdateCurrentFileName(fileName, recordRecent);
  if (FOnFileAfterLoad) FOnFileAfterLoad();
}

void TqvBaseFormDesigner::DoFileAfterSave(const std::string& fileName) {
  if (FFormData.FormProcedureSetModifyToFalse) FFormData.FormProcedureSetModifyToFalse();
  Modified = false;
  // With a static name, the title and the recent list keep the host's name, whatever file was
  // written.
  UpdateCurrentFileName(fileName);
  if (FOnFileAfterSave) FOnFileAfterSave();
}

void TqvBaseFormDesigner::DoFileAfterClose() {
  Modified = false;
  // An empty name brings back the plain caption and records nothing, unless a static name takes
  // its place.
  UpdateCurrentFileName({});
  if (FOnFileAfterClose) FOnFileAfterClose();
}

void TqvBaseFormDesigner::DoFileUploadToServer() {
  if (FOnFileUploadToServer) FOnFileUploadToServer();
}

void TqvBaseFormDesigner::DoFormAfterClose() {
  if (FOnFormAfterClose) FOnFormAfterClose();
}

std::string TqvBaseFormDesigner::FullFileName(const std::string& fileName) {
  if (fileName.empty()) return {};
  std::error_code error;
  // From /home/u, "docs/../a.pdf" becomes "/home/u/a.pdf" when docs is no symbolic link. If links
  // cannot be resolved, the path is only tidied as text; if it cannot be made absolute, the name
  // comes back as given.
  std::filesystem::path path = std::filesystem::absolute(fileName, error);
  if (error) return fileName;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return (error ? path.lexically_normal() : canonical).string();
}

void TqvBaseFormDesigner::UpdateCurrentFileName(const std::string& fileName, bool recordRecent) {
  FileName = FullFileName(IsExternalFileNameStatic() ? ExternalFileName() : fileName);
  if (recordRecent && !FileName.empty()) AppendToRecentFiles(FileName);
  UpdateFormTitle();
}

void TqvBaseFormDesigner::UpdateFormTitle() {
  if (!FFormData.Form) return;
  // The caption "PDF" with /tmp/a.pdf open gives "PDF (a.pdf)".
  std::string caption = FFormData.FormDefaultCaption;
  if (!FileName.empty())
    caption += " (" + std::filesystem::path(FileName).filename().string() + ")";
  FFormData.Form->SetCaption(caption);
}

void TqvBaseFormDesigner::LoadLanguage() {
  FLanguageLoader.FileXML = FSettings->LanguageFile;
  FLanguageLoader.LanguageCode = FSettings->LanguageCode;
  FLanguageLoader.Open();
}

TqvPdfFormDesigner::TqvPdfFormDesigner(IqvDesignerForm* form) : TqvBaseFormDesigner(form) {
  // Replacing the two objects the base constructor made loses the root path and the back pointer
  // set there, so both are set again. Settings() casts without a check, so FSettings must stay a
  // TqvPdfFormDesignerSettings.
  FApplicationInfo = std::make_unique<TqvPdfApplication>();
  FApplicationInfo->RootPath = FRootPath;
  FSettings = std::make_unique<TqvPdfFormDesignerSettings>();
  FSettings->BaseFormDesigner = this;
  // Last, because it fills the file paths through the new settings object.
  SetLocalAppDataRootPath(DefaultLocalAppDataRootPath());
}

std::string TqvPdfFormDesigner::DefaultLocalAppDataRootPath() {
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored and HOME tried instead: /home/u gives /home/u/.config.
  if (config && config[0] == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home && home[0]) {
    base = std::string(home) + "/.config";
  }
  // With neither variable usable the result is empty, which SetLocalAppDataRootPath turns into the
  // current folder.
  if (base.empty()) return {};
  return base + "/Quillon Soft/qvpdf";
}
