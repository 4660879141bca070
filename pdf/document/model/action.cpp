/*
 * Turns action dictionaries into objects, performs them through the viewer's controller and writes
 * them back. CreateFromValue picks the class by /S, then reads the dictionary into it; the /Next
 * actions stay a raw value until GetNextActions is first called.
 * TdxPDFInteractiveOperation::Execute shows a target, then runs the flattened chain from
 * GetActionChain. Saving starts from a copy of the entries that were read, and the derived kinds
 * add their own data where the copy has none. FLock guards the list of next actions, which
 * readers, setters and Write share.
 */
#include "pdf/document/model/action.h"

#include <cctype>
#include <unordered_set>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"

namespace {

using TActionMaker = RefPtr<TdxPDFCustomAction> (*)(TdxPDFObject*);

// A plain function for each class, so the table below can hold them as pointers of one type.
template <class T>
RefPtr<TdxPDFCustomAction> Make(TdxPDFObject* parent) {
  return TdxPDFObject::Create<T>(parent);
}

// The kinds by their /S names.
TActionMaker FindActionKind(std::string_view name) {
  struct TKind {
    std::string_view Name;
    TActionMaker Maker;
  };
  // A kind has to be listed here to be created: a name not in the table gives null from both
  // CreateKind and CreateFromValue. Names are compared exactly, with case.
  static const TKind kinds[] = {
      {TdxPDFGoToAction::ClassTypeName, Make<TdxPDFGoToAction>},
      {TdxPDFURIAction::ClassTypeName, Make<TdxPDFURIAction>},
      {TdxPDFEmbeddedGoToAction::ClassTypeName, Make<TdxPDFEmbeddedGoToAction>},
      {TdxPDFGoTo3dViewAction::ClassTypeName, Make<TdxPDFGoTo3dViewAction>},
      {TdxPDFHideAction::ClassTypeName, Make<TdxPDFHideAction>},
      {TdxPDFImportDataAction::ClassTypeName, Make<TdxPDFImportDataAction>},
      {TdxPDFJavaScriptAction::ClassTypeName, Make<TdxPDFJavaScriptAction>},
      {TdxPDFLaunchAction::ClassTypeName, Make<TdxPDFLaunchAction>},
      {TdxPDFNamedAction::ClassTypeName, Make<TdxPDFNamedAction>},
      {TdxPDFRemoteGoToAction::ClassTypeName, Make<TdxPDFRemoteGoToAction>},
      {TdxPDFRenditionAction::ClassTypeName, Make<TdxPDFRenditionAction>},
      {TdxPDFResetFormAction::ClassTypeName, Make<TdxPDFResetFormAction>},
      {TdxPDFSetOCGStateAction::ClassTypeName, Make<TdxPDFSetOCGStateAction>},
      {TdxPDFSoundAction::ClassTypeName, Make<TdxPDFSoundAction>},
      {TdxPDFSubmitFormAction::ClassTypeName, Make<TdxPDFSubmitFormAction>},
      {TdxPDFThreadAction::ClassTypeName, Make<TdxPDFThreadAction>},
      {TdxPDFTransitionAction::ClassTypeName, Make<TdxPDFTransitionAction>},
  };
  for (const TKind& kind : kinds)
    if (kind.Name == name) return kind.Maker;
  return nullptr;
}

// Takes an unsigned char because std::isalnum is undefined for the negative values a plain char
// can have.
bool IsSchemeCharacter(unsigned char c) {
  return std::isalnum(c) || c == '+' || c == '-' || c == '.';
}

}  // namespace

// TdxPDFCustomAction

RefPtr<TdxPDFCustomAction> TdxPDFCustomAction::CreateFromValue(TdxPDFCatalog* catalog,
                                                               TdxPDFBase* value) {
  TdxPDFDocumentRepository* repository = catalog ? catalog->GetRepository() : nullptr;
  TdxPDFDictionary* dictionary = TdxPDFNavigationUtils::ResolveDictionary(repository, value);
  if (!dictionary) return nullptr;
  RefPtr<TdxPDFCustomAction> action = CreateKind(
      TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "S")),
      catalog);
  if (!action) return nullptr;
  // The value is kept as it was given, perhaps a reference, since GetActionChain needs the
  // reference's number to notice loops.
  action->FRawValue.reset(value);
  action->Read(dictionary);
  return action;
}

RefPtr<TdxPDFCustomAction> TdxPDFCustomAction::CreateKind(std::string_view kind,
                                                          TdxPDFCatalog* catalog) {
  TActionMaker maker = FindActionKind(kind);
  if (!maker) return nullptr;
  RefPtr<TdxPDFCustomAction> action = maker(catalog);
  // Has to be set before Read, because the DoRead methods of the derived kinds ask Catalog() for
  // the repository.
  action->FCatalog = catalog;
  return action;
}

void TdxPDFCustomAction::DoRead(TdxPDFDictionary* dictionary) {
  FDictionary.reset(dictionary);
  // Kept raw and not built here: building would read the next action, which would read its own
  // next, and a /Next loop would never end.
  FNextValue.reset(dictionary->GetValue("Next"));
}

const std::vector<RefPtr<TdxPDFCustomAction>>& TdxPDFCustomAction::GetNextActions() {
  std::lock_guard lock(FLock);
  if (FNextBuilt) return FNext;
  // Set before the work, so a build that is broken off is not started again and the list keeps
  // what it has.
  FNextBuilt = true;
  if (!FNextValue) return FNext;
  TdxPDFDocumentRepository* repository = FCatalog ? FCatalog->GetRepository() : nullptr;
  TdxPDFBase* value = TdxPDFNavigationUtils::Resolve(repository, FNextValue.get());
  if (auto* array = PDFCast<TdxPDFArray>(value)) {
    const int count = std::min(array->Count(), TdxPDFDocumentLimits::MaxActionChain);
    for (int i = 0; i < count; ++i)
      FNext.push_back(CreateFromValue(FCatalog, array->GetElement(i)));
  } else {
    // Passes the raw /Next and not the resolved value, so the new action remembers the reference
    // it came from. The array branch hands over its elements unresolved for the same reason.
    FNext.push_back(CreateFromValue(FCatalog, FNextValue.get()));
  }
  return FNext;
}

void TdxPDFCustomAction::SetNextActions(std::vector<RefPtr<TdxPDFCustomAction>> actions) {
  std::lock_guard lock(FLock);
  FNext = std::move(actions);
  FNextBuilt = true;
  // With the raw value gone, Write takes /Next from the list and no longer from the file.
  FNextValue = nullptr;
}

std::vector<TdxPDFCustomAction*> TdxPDFCustomAction::GetActionChain() {
  // An explicit stack: a file decides how deep /Next goes.
  std::vector<TdxPDFCustomAction*> result;
  // Two sets are needed. Each action builds its own next objects, so a loop in the file comes back
  // as a new object with a known number, while actions without a number can be told apart only by
  // address. If object 5 has /Next [6 7] and 6 leads back to 5, the second 5 is dropped and the
  // result is 5, 6, 7.
  std::unordered_set<int32_t> numbers;
  std::unordered_set<const TdxPDFCustomAction*> seen;
  std::vector<TdxPDFCustomAction*> stack{this};
  while (!stack.empty() && static_cast<int>(result.size()) < TdxPDFDocumentLimits::MaxActionChain) {
    TdxPDFCustomAction* action = stack.back();
    stack.pop_back();
    if (!action || !seen.insert(action).second) continue;
    const int32_t number = TdxPDFNavigationUtils::ReferenceNumber(action->FRawValue.get());
    if (TdxPDFUtils::IsIntegerValid(number) && !numbers.insert(number).second) continue;
    // The dictionary may have a number of its own. When it equals the reference's number it is
    // already in the set, and inserting it again would make the action look like its own
    // duplicate.
    if (action->FDictionary && TdxPDFUtils::IsIntegerValid(action->FDictionary->Number()) &&
        action->FDictionary->Number() != number &&
        !numbers.insert(action->FDictionary->Number()).second)
      continue;
    result.push_back(action);
    const auto& next = action->GetNextActions();
    // Pushed in reverse, so the first next action is popped first and its own chain comes before
    // its siblings.
    for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(it->get());
  }
  return result;
}

// Kinds that do not override this, such as JavaScript, Launch and GoToR, are read and saved but do
// nothing when a chain reaches them.
void TdxPDFCustomAction::ExecuteAction(IdxPDFInteractivityController&) {}

void TdxPDFCustomAction::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  // What the file gave goes back as it was; the model's entries follow.
  if (FDictionary)
    for (const auto& [key, value] : FDictionary->Entries()) dictionary.Add(key, value);
  dictionary.AddName("Type", "Action");
  dictionary.AddName("S", GetTypeName());
  std::lock_guard lock(FLock);
  // GetNextActions leaves FNextValue in place, so merely looking at the chain does not change what
  // is saved; only SetNextActions makes the list replace the file's /Next.
  if (FNextValue || !FNextBuilt) return;  // /Next as read, if any
  // Removed before the test for an empty list, so setting no next actions deletes the entry.
  dictionary.Remove("Next");
  if (FNext.empty()) return;
  RefPtr<TdxPDFWriterArray> next = helper.CreateArray();
  for (const auto& action : FNext) next->AddReference(static_cast<TdxPDFObject*>(action.get()));
  dictionary.AddReference("Next", static_cast<TdxPDFBase*>(next.get()));
}

// TdxPDFJumpAction

void TdxPDFJumpAction::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFCustomAction::DoRead(dictionary);
  FDestinationInfo = TdxPDFDestinationInfo::Create(Catalog(), dictionary->GetValue("D"));
}

void TdxPDFJumpAction::SetDestinationInfo(RefPtr<TdxPDFDestinationInfo> info) {
  FDestinationInfo = std::move(info);
}

TdxPDFCustomDestination* TdxPDFJumpAction::Destination() {
  if (!FDestinationInfo) return nullptr;
  // A remote destination belongs to another document, so it is asked for without this document's
  // catalog.
  return FDestinationInfo->GetDestination(IsInternal() ? Catalog() : nullptr, IsInternal());
}

void TdxPDFJumpAction::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFCustomAction::Write(helper, dictionary);
  // The base class has already copied the file's /D, so the model's destination is written only
  // for an action that came without one.
  if (Dictionary() && Dictionary()->GetValue("D")) return;  // /D as read
  if (FDestinationInfo)
    if (RefPtr<TdxPDFBase> value = FDestinationInfo->Write(helper)) dictionary.Add("D", value);
}

void TdxPDFGoToAction::ExecuteAction(IdxPDFInteractivityController& controller) {
  if (TdxPDFCustomDestination* destination = Destination())
    controller.ShowDocumentPosition(destination->GetTarget());
}

// TdxPDFRemoteGoToAction

void TdxPDFRemoteGoToAction::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFJumpAction::DoRead(dictionary);
  TdxPDFDocumentRepository* repository = Catalog() ? Catalog()->GetRepository() : nullptr;
  // /F is either the name itself or a file specification dictionary. In the dictionary the Unicode
  // name /UF goes before /F.
  FFileName = TdxPDFNavigationUtils::GetText(repository, dictionary, "F");
  if (FFileName.empty())
    if (TdxPDFDictionary* file =
            TdxPDFNavigationUtils::ResolveDictionary(repository, dictionary->GetValue("F"))) {
      FFileName = TdxPDFNavigationUtils::GetText(repository, file, "UF");
      if (FFileName.empty()) FFileName = TdxPDFNavigationUtils::GetText(repository, file, "F");
    }
}

void TdxPDFRemoteGoToAction::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFJumpAction::Write(helper, dictionary);
  if (!FFileName.empty() && !dictionary.Contains("F"))
    dictionary.Add("F", TdxPDFString::CreateFromText(FFileName));
}

// TdxPDFURIAction

void TdxPDFURIAction::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFCustomAction::DoRead(dictionary);
  TdxPDFDocumentRepository* repository = Catalog() ? Catalog()->GetRepository() : nullptr;
  TdxPDFBase* value = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "URI");
  const std::string bytes = TdxPDFUtils::ConvertToStr(value);
  FURI = TdxPDFUtils::ConvertToString(ToBytes(bytes));
}

bool TdxPDFURIAction::IsSafeURI(std::string_view uri) {
  // Refuses control characters and the space; bytes above 0x7F pass.
  for (unsigned char c : uri)
    if (c <= 0x20 || c == 0x7F) return false;
  // Without a colon the text is a relative reference, and with the colon in front the scheme is
  // empty.
  const size_t colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme;
  for (unsigned char c : uri.substr(0, colon)) {
    if (!IsSchemeCharacter(c)) return false;
    scheme += static_cast<char>(std::tolower(c));
  }
  const std::string_view rest = uri.substr(colon + 1);
  if (scheme == "mailto") return !rest.empty();
  if (scheme != "http" && scheme != "https") return false;
  // An authority with a host: "//host...".
  if (rest.size() < 3 || rest.substr(0, 2) != "//") return false;
  const char first = rest[2];
  return first != '/' && first != '?' && first != '#';
}

void TdxPDFURIAction::ExecuteAction(IdxPDFInteractivityController& controller) {
  // The test is made at this call and not when the URI is read or set, so URI() can hold other
  // text, which is still saved.
  if (IsSafeURI(FURI)) controller.OpenUri(FURI);
}

void TdxPDFURIAction::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFCustomAction::Write(helper, dictionary);
  if (!dictionary.Contains("URI") && !FURI.empty())
    dictionary.Add("URI", MakeRef<TdxPDFString>(FURI));
}

// TdxPDFNamedAction

void TdxPDFNamedAction::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFCustomAction::DoRead(dictionary);
  TdxPDFDocumentRepository* repository = Catalog() ? Catalog()->GetRepository() : nullptr;
  FActionName =
      TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "N"));
}

void TdxPDFNamedAction::ExecuteAction(IdxPDFInteractivityController& controller) {
  // Other names do nothing; the comparison is exact.
  if (FActionName == "NextPage")
    controller.GoToNextPage();
  else if (FActionName == "PrevPage")
    controller.GoToPrevPage();
  else if (FActionName == "FirstPage")
    controller.GoToFirstPage();
  else if (FActionName == "LastPage")
    controller.GoToLastPage();
}

void TdxPDFNamedAction::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFCustomAction::Write(helper, dictionary);
  if (!dictionary.Contains("N")) dictionary.AddName("N", FActionName);
}

// TdxPDFInteractiveOperation

TdxPDFTarget TdxPDFInteractiveOperation::GetTarget() const {
  // A given destination decides alone: even if its target is invalid, the action is not asked.
  if (FDestination) return FDestination->GetTarget();
  if (auto* goTo = dynamic_cast<TdxPDFGoToAction*>(FAction))
    if (TdxPDFCustomDestination* destination = goTo->Destination()) return destination->GetTarget();
  return TdxPDFTarget::Invalid();
}

void TdxPDFInteractiveOperation::Execute(IdxPDFInteractivityController& controller) const {
  const TdxPDFTarget target = GetTarget();
  if (target.IsValid()) controller.ShowDocumentPosition(target);
  if (!FAction) return;
  for (TdxPDFCustomAction* action : FAction->GetActionChain()) {
    // The first go-to's target was shown already.
    if (action == FAction && dynamic_cast<TdxPDFGoToAction*>(action)) continue;
    action->ExecuteAction(controller);
  }
}
