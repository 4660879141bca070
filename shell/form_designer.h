#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/language_loader.h"
#include "shell/settings.h"

class TqvBaseConnector;

// What the controller needs of the window it serves.
class IqvDesignerForm {
 public:
  enum class TAnswer { Yes, No, Cancel };
  virtual ~IqvDesignerForm() = default;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // The close question: a warning with three buttons labelled as given.
  virtual TAnswer AskQuestion(const std::string& text, const std::string& yes,
                              const std::string& no, const std::string& cancel) = 0;
};

using TqvBaseHandlerProc = std::function<void()>;
using TqvBaseHandlerFuncBoolean = std::function<bool()>;

// Identity of the application.
struct TqvBaseApplicationInfo {
  virtual ~TqvBaseApplicationInfo() = default;
  int Code = 0;
  std::string Folder, RootPath, ServerRootPath, LocalAppDataRootPath, Name, Ext1, Ext2, Ext3,
      FileDialogFilter, AppExeName;
};

struct TqvPdfApplication : TqvBaseApplicationInfo {
  TqvPdfApplication();
};

// The callbacks and captions the window registers with its controller.
struct TqvBaseSourceFormData {
  IqvDesignerForm* Form = nullptr;
  std::string FormRibbonColorSchemeName = "Office2019White";
  bool FormRibbonShowTabGroups = true;
  std::string FormDefaultCaption;
  TqvBaseHandlerProc FormProcedureInit;
  TqvBaseHandlerProc FormProcedureLoadLanguage;
  TqvBaseHandlerProc FormProcedureSetModifyToFalse;
  TqvBaseHandlerFuncBoolean FormProcedureSave;
};

// The document life cycle: the current file, the modified flag, the window
// title and the recent list, kept in step with what the window's commands do.
class TqvBaseFormDesigner {
 public:
  explicit TqvBaseFormDesigner(IqvDesignerForm* form);
  virtual ~TqvBaseFormDesigner();
  TqvBaseFormDesigner(const TqvBaseFormDesigner&) = delete;
  TqvBaseFormDesigner& operator=(const TqvBaseFormDesigner&) = delete;

  // True when the document may be closed: nothing modified, or the user
  // answered No, or Yes and the save succeeded.
  bool CheckDocumentClosing();
  // recordRecent false: the recent list is left to the caller (which adds
  // the current file later).
  void DoFileAfterLoad(const std::string& fileName, bool recordRecent = true);
  void DoFileAfterSave(const std::string& fileName);
  void DoFileAfterClose();
  void DoFileUploadToServer();
  void DoFormAfterClose();
  void UpdateCurrentFileName(const std::string& fileName, bool recordRecent = true);
  void UpdateFormTitle();

  void LoadSettings() { FSettings->Load(); }
  void SaveSettings() { FSettings->Save(); }
  void LoadLanguage();
  void AppendToRecentFiles(const std::string& fileName) {
    FSettings->AppendToRecentFiles(FullFileName(fileName));
  }
  // The absolute path with symbolic links resolved (as far as the file
  // exists): what the title, the current file and the recent list keep, so
  // that a name given relative to some folder opens from any other.
  static std::string FullFileName(const std::string& fileName);

  bool IsExternalFileNameStatic() const;
  std::string ExternalFileName() const;
  bool ConnectedToServer() const { return static_cast<bool>(FOnFileUploadToServer); }

  const std::string& RootPath() const { return FRootPath; }
  void SetRootPath(const std::string& value);
  const std::string& LocalAppDataRootPath() const { return FLocalAppDataRootPath; }
  void SetLocalAppDataRootPath(const std::string& value);
  const std::string& UserID() const { return FUserID; }
  // Refuses (std::invalid_argument) an id holding a path separator or "..",
  // so that no id reaches outside the per-user folder.
  void SetUserID(const std::string& value);
  void NormalizeRootPaths();

  TqvBaseApplicationInfo& ApplicationInfo() { return *FApplicationInfo; }
  TqvBaseSourceFormData& FormData() { return FFormData; }
  TqvBaseSettings& Settings() { return *FSettings; }
  TqvLanguageLoader& LanguageLoader() { return FLanguageLoader; }
  TqvBaseConnector* BaseConnector = nullptr;

  std::string UserDetails;
  std::string FileName;
  std::string HomePage;
  bool Modified = false;
  bool ReadOnlyMode = false;
  // Host events, copied from the connector.
  std::function<void()> FOnFileAfterLoad, FOnFileAfterClose, FOnFileAfterSave,
      FOnFileUploadToServer, FOnFormAfterClose;

 protected:
  static std::string WithTrailingSeparator(const std::string& value);

  std::unique_ptr<TqvBaseApplicationInfo> FApplicationInfo;
  TqvBaseSourceFormData FFormData;
  std::unique_ptr<TqvBaseSettings> FSettings;
  TqvLanguageLoader FLanguageLoader;
  std::string FRootPath;
  std::string FLocalAppDataRootPath;
  std::string FUserID;
};

class TqvPdfFormDesigner : public TqvBaseFormDesigner {
 public:
  explicit TqvPdfFormDesigner(IqvDesignerForm* form);
  TqvPdfFormDesignerSettings& Settings() {
    return static_cast<TqvPdfFormDesignerSettings&>(*FSettings);
  }
  // $XDG_CONFIG_HOME (else ~/.config), then "Quillon Soft/qvpdf/".
  static std::string DefaultLocalAppDataRootPath();

  std::string ScannerRootPath;
};
