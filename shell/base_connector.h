#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "shell/settings.h"

class TqvBaseFormDesigner;

// Where an embedding host keeps the server copies of the per-user files.
struct TqvBaseServerInfo {
  std::string AppFolder;
  std::string UsersRootPath;
};

// A window a host can create through the connector.
class IqvConnectableForm {
 public:
  virtual ~IqvConnectableForm() = default;
  virtual QWidget* FormWidget() = 0;
  virtual TqvBaseFormDesigner& Designer() = 0;
};

// The host side of embedding: creates the window, places it inside the host's
// control and configures its paths, user, language, read-only mode and events.
// The application itself does not use it.
class TqvBaseConnector {
 public:
  using TFormClass = std::function<IqvConnectableForm*()>;
  using TEvent = std::function<void()>;

  // The window frees itself when closed; the connector only watches it.
  explicit TqvBaseConnector(const TFormClass& formClass);

  IqvConnectableForm* Form() const { return FFormWidget ? FForm : nullptr; }
  TqvBaseFormDesigner* FormDesigner() const;
  void ShowForm();
  // The window's modal result, 0 when it is embedded.
  int ShowFormModal();

  QWidget* FormParent = nullptr;
  bool FormRibbonShowTabGroups = true;
  bool FileNameIsStatic = false;
  std::string FileName, HomePage, UserID, UserDetail, RootPath, LocalAppDataRootPath, LanguageCode;
  TqvBaseServerInfo ServerInfo;
  bool ReadOnlyMode = false;
  TEvent OnFileAfterLoadEvent, OnFileFileAfterClose, OnFileAfterSaveEvent,
      OnFileUploadToServerEvent, OnFormAfterCloseEvent;
  TqvBaseDownloadUploadHandlerFunc DownloadFunc, UploadFunc;

 private:
  void DoShowForm();
  void ConfigureDesigner();

  IqvConnectableForm* FForm = nullptr;
  QPointer<QWidget> FFormWidget;
};
