#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/document/model/destination.h"
#include "pdf/document/objects/pdf_object.h"

class TdxPDFCatalog;
class TdxPDFDictionary;

// What performs actions: the viewer.
class IdxPDFInteractivityController {
 public:
  virtual ~IdxPDFInteractivityController() = default;
  virtual void GoToFirstPage() = 0;
  virtual void GoToLastPage() = 0;
  virtual void GoToNextPage() = 0;
  virtual void GoToPrevPage() = 0;
  // Only ever called with a URI that passed TdxPDFURIAction::IsSafeURI.
  virtual void OpenUri(const std::string& uri) = 0;
  virtual void ShowDocumentPosition(const TdxPDFTarget& target) = 0;
};

// What a link, a bookmark, a form field or the open action does. Every kind
// is its own class named by /S. An action read from a file keeps its
// dictionary: a save writes its entries as they were (the model's kinds
// that know their data write that data over them), so nothing the model does
// not read is lost.
class TdxPDFCustomAction : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;

  // The action of an action dictionary (or a reference to one), by its /S;
  // null for none or an unknown kind.
  static RefPtr<TdxPDFCustomAction> CreateFromValue(TdxPDFCatalog* catalog, TdxPDFBase* value);
  // A new action of the kind; null for an unknown kind.
  static RefPtr<TdxPDFCustomAction> CreateKind(std::string_view kind, TdxPDFCatalog* catalog);

  TdxPDFCatalog* Catalog() const { return FCatalog; }
  // The dictionary read; null for an action made in code.
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  // The value the action was read from (a reference or the dictionary itself).
  TdxPDFBase* RawValue() const { return FRawValue.get(); }

  // The /Next actions in order, made once; an element that gives no action
  // gives a null entry.
  const std::vector<RefPtr<TdxPDFCustomAction>>& GetNextActions();
  void SetNextActions(std::vector<RefPtr<TdxPDFCustomAction>> actions);
  // This action, then its /Next actions depth first, each indirect action once
  // (loops end), no more than the chain limit.
  std::vector<TdxPDFCustomAction*> GetActionChain();

  virtual void ExecuteAction(IdxPDFInteractivityController& controller);
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  friend class TdxPDFActionReader;
  std::mutex FLock;
  TdxPDFCatalog* FCatalog = nullptr;
  RefPtr<TdxPDFDictionary> FDictionary;
  RefPtr<TdxPDFBase> FRawValue;
  RefPtr<TdxPDFBase> FNextValue;
  std::vector<RefPtr<TdxPDFCustomAction>> FNext;
  bool FNextBuilt = false;
};

// An action that shows a destination.
class TdxPDFJumpAction : public TdxPDFCustomAction {
 public:
  using TdxPDFCustomAction::TdxPDFCustomAction;
  // Whether the destination is a page of this document.
  virtual bool IsInternal() const = 0;
  TdxPDFDestinationInfo* DestinationInfo() const { return FDestinationInfo.get(); }
  void SetDestinationInfo(RefPtr<TdxPDFDestinationInfo> info);
  // The destination, a name looked up in the catalog once.
  TdxPDFCustomDestination* Destination();
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFDestinationInfo> FDestinationInfo;
};

class TdxPDFGoToAction : public TdxPDFJumpAction {
 public:
  static constexpr std::string_view ClassTypeName = "GoTo";
  using TdxPDFJumpAction::TdxPDFJumpAction;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  bool IsInternal() const override { return true; }
  void ExecuteAction(IdxPDFInteractivityController& controller) override;
};

class TdxPDFRemoteGoToAction : public TdxPDFJumpAction {
 public:
  static constexpr std::string_view ClassTypeName = "GoToR";
  using TdxPDFJumpAction::TdxPDFJumpAction;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  bool IsInternal() const override { return false; }
  // The other document's file name, as data: never a path of ours.
  const std::string& FileName() const { return FFileName; }
  void SetFileName(std::string name) { FFileName = std::move(name); }
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  std::string FFileName;
};

class TdxPDFURIAction : public TdxPDFCustomAction {
 public:
  static constexpr std::string_view ClassTypeName = "URI";
  using TdxPDFCustomAction::TdxPDFCustomAction;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  // The target as the file gives it: data, never a command.
  const std::string& URI() const { return FURI; }
  void SetURI(std::string uri) { FURI = std::move(uri); }
  // True for an absolute http, https or mailto URL without control characters
  // or spaces: the only ones a viewer may hand to the desktop to open.
  static bool IsSafeURI(std::string_view uri);
  // Opens the URI through the controller when it is safe; others do nothing.
  void ExecuteAction(IdxPDFInteractivityController& controller) override;
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  std::string FURI;
};

class TdxPDFNamedAction : public TdxPDFCustomAction {
 public:
  static constexpr std::string_view ClassTypeName = "Named";
  using TdxPDFCustomAction::TdxPDFCustomAction;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  const std::string& ActionName() const { return FActionName; }
  void SetActionName(std::string name) { FActionName = std::move(name); }
  void ExecuteAction(IdxPDFInteractivityController& controller) override;
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  std::string FActionName;
};

// Kinds that keep only what every action keeps: their own entries go to a
// saved file as they were read.
template <const char* Name>
class TdxPDFPlainAction : public TdxPDFCustomAction {
 public:
  static constexpr std::string_view ClassTypeName = Name;
  using TdxPDFCustomAction::TdxPDFCustomAction;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
};

namespace dxPDFActionNames {
inline constexpr char EmbeddedGoTo[] = "GoToE";
inline constexpr char GoTo3dView[] = "GoTo3DView";
inline constexpr char Hide[] = "Hide";
inline constexpr char ImportData[] = "ImportData";
inline constexpr char JavaScript[] = "JavaScript";
inline constexpr char Launch[] = "Launch";
inline constexpr char Rendition[] = "Rendition";
inline constexpr char ResetForm[] = "ResetForm";
inline constexpr char SetOCGState[] = "SetOCGState";
inline constexpr char Sound[] = "Sound";
inline constexpr char SubmitForm[] = "SubmitForm";
inline constexpr char Thread[] = "Thread";
inline constexpr char Transition[] = "Trans";
}  // namespace dxPDFActionNames

using TdxPDFEmbeddedGoToAction = TdxPDFPlainAction<dxPDFActionNames::EmbeddedGoTo>;
using TdxPDFGoTo3dViewAction = TdxPDFPlainAction<dxPDFActionNames::GoTo3dView>;
using TdxPDFHideAction = TdxPDFPlainAction<dxPDFActionNames::Hide>;
using TdxPDFImportDataAction = TdxPDFPlainAction<dxPDFActionNames::ImportData>;
using TdxPDFJavaScriptAction = TdxPDFPlainAction<dxPDFActionNames::JavaScript>;
using TdxPDFLaunchAction = TdxPDFPlainAction<dxPDFActionNames::Launch>;
using TdxPDFRenditionAction = TdxPDFPlainAction<dxPDFActionNames::Rendition>;
using TdxPDFResetFormAction = TdxPDFPlainAction<dxPDFActionNames::ResetForm>;
using TdxPDFSetOCGStateAction = TdxPDFPlainAction<dxPDFActionNames::SetOCGState>;
using TdxPDFSoundAction = TdxPDFPlainAction<dxPDFActionNames::Sound>;
using TdxPDFSubmitFormAction = TdxPDFPlainAction<dxPDFActionNames::SubmitForm>;
using TdxPDFThreadAction = TdxPDFPlainAction<dxPDFActionNames::Thread>;
using TdxPDFTransitionAction = TdxPDFPlainAction<dxPDFActionNames::Transition>;

// An action and a destination for the viewer; neither owned.
struct TdxPDFInteractiveOperation {
  TdxPDFCustomAction* FAction = nullptr;
  TdxPDFCustomDestination* FDestination = nullptr;

  static TdxPDFInteractiveOperation Create(TdxPDFCustomAction* action,
                                           TdxPDFCustomDestination* destination = nullptr) {
    return {action, destination};
  }
  static TdxPDFInteractiveOperation Invalid() { return {}; }
  bool IsValid() const { return FAction || FDestination; }
  // The destination's target; else the target of a go-to action's destination; else invalid.
  TdxPDFTarget GetTarget() const;
  // Shows the target when valid, then performs the action and its /Next chain.
  void Execute(IdxPDFInteractivityController& controller) const;
};
