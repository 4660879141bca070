#include "pdf/document/document.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/parser/document_parser.h"
#include "pdf/base/security/pdf_encryption_info.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/annotation_state.h"
#include "pdf/document/document_state.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/document_information.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/writer/cloning_context.h"
#include "pdf/document/writer/document_writer.h"
#include "platform/atomic_file.h"
#include "platform/file_image.h"
#include "platform/stream.h"

// TdxPDFSecurityOptions

void TdxPDFSecurityOptions::Reset() {
  Algorithm = eatRC128Bit;
  Enabled = false;
  OwnerPassword.clear();
  Permissions = TdxPDFDocumentPermissions::All();
  UserPassword.clear();
}

// TdxPDFDocumentState

bool TdxPDFDocumentState::IsEmpty() const {
  return !FDocument || FDocument->IsEmpty();
}

TdxPDFCatalog* TdxPDFDocumentState::Catalog() const {
  return FDocument ? FDocument->Catalog() : nullptr;
}

TdxPDFPageList* TdxPDFDocumentState::Pages() const {
  TdxPDFCatalog* catalog = Catalog();
  return catalog ? catalog->Pages() : nullptr;
}

TdxPDFDictionary* TdxPDFDocumentState::AcroForm() const {
  TdxPDFCatalog* catalog = Catalog();
  return catalog ? catalog->AcroForm() : nullptr;
}

TdxPDFDocumentImageDataStorage* TdxPDFDocumentState::ImageDataStorage() const {
  TdxPDFDocumentRepository* repository = FDocument ? FDocument->Repository() : nullptr;
  return repository ? &repository->ImageDataStorage() : nullptr;
}

IdxPDFRepositoryFontStorage* TdxPDFDocumentState::FontDataStorage() const {
  TdxPDFDocumentRepository* repository = FDocument ? FDocument->Repository() : nullptr;
  return repository ? repository->FontStorage() : nullptr;
}

TdxPDFPageState::TdxPDFPageState(TdxPDFDocumentState* documentState, int pageIndex,
                                 TdxPDFPage* page)
    : FDocumentState(documentState), FPage(page), FPageIndex(pageIndex) {}

TdxPDFPageState::~TdxPDFPageState() = default;

TdxPDFPageState* TdxPDFDocumentState::GetPageState(int pageIndex) {
  std::lock_guard<std::mutex> lock(FPageStatesLock);
  auto found = FPageStates.find(pageIndex);
  if (found != FPageStates.end()) return found->second.get();
  TdxPDFPageList* pages = Pages();
  if (!pages) throw std::out_of_range("List index out of bounds");
  TdxPDFPage* page = pages->GetPage(pageIndex);
  auto state = std::make_unique<TdxPDFPageState>(this, pageIndex, page);
  return FPageStates.emplace(pageIndex, std::move(state)).first->second.get();
}

// TdxPDFDocument

TdxPDFDocument::TdxPDFDocument() {
  CreateObjects();
  FPasswordAttemptsLimit = 3;
}

TdxPDFDocument::~TdxPDFDocument() {
  // The final clear raises no event.
  OnGetPassword = nullptr;
  OnLoaded = nullptr;
  OnUnloaded = nullptr;
  OnChanged = nullptr;
  FDestroying = true;
  FListenerList.clear();
  Unload();
  DestroyObjects();
}

std::unique_ptr<TdxPDFDocumentState> TdxPDFDocument::CreateState() {
  return std::make_unique<TdxPDFDocumentState>(this);
}

TdxPDFDocumentState* TdxPDFDocument::State() {
  // Made on first use: a derived document's own state class is not reachable
  // from the constructor.
  if (!FState) FState = CreateState();
  return FState.get();
}

void TdxPDFDocument::CreateObjects() {
  FEncryptionDictionaryNumber = dxPDFUndefinedNumber;
  FEncryptionDictionary = nullptr;
  CreateRepository(std::make_unique<TMemoryStream>());
  FPages = std::make_unique<TdxPDFPages>(this);
  FSecurityOptions.Reset();
}

void TdxPDFDocument::DestroyObjects() {
  // The fields it read are model objects of the repository: they go first.
  if (FObjectsLeftToProcessEnd && FForm) {
    // Fields held elsewhere see it detached.
    FForm->MovedTo(nullptr);
    (void)FForm.release();
  }
  FForm.reset();
  FSignatureOptions.reset();
  FState.reset();
  FSecurityOptions.Reset();
  FEncryptionDictionary = nullptr;
  FInformation = nullptr;
  FPages.reset();
  if (FObjectsLeftToProcessEnd) {
    // The catalog's tree and the repository's objects stay as they are; the
    // files its fonts wrote do not outlive the process.
    (void)FCatalog.detach();
    if (FRepository) {
      FRepository->SetDocument(nullptr);
      FRepository->RemoveFolder();
    }
    (void)FRepository.detach();
  }
  FCatalog = nullptr;
  if (FRepository) {
    FRepository->SetDocument(nullptr);
    FRepository->Clear();
    FRepository = nullptr;
  }
}

void TdxPDFDocument::CreateRepository(std::unique_ptr<TStream> stream) {
  if (FRepository) {
    FRepository->SetDocument(nullptr);
    FRepository->Clear();
  }
  FCatalog = nullptr;
  FInformation = nullptr;
  FRepository = MakeRef<TdxPDFDocumentRepository>(std::move(stream), this);
  FCatalog = TdxPDFObject::CreateEx<TdxPDFCatalog>(FRepository.get());
  FState.reset();
  FInformation = TdxPDFObject::CreateEx<TdxPDFDocumentInformation>(FRepository.get());
}

void TdxPDFDocument::RecreateCatalog() {
  FCatalog = TdxPDFObject::CreateEx<TdxPDFCatalog>(FRepository.get());
  FState.reset();
}

int TdxPDFDocument::PageCount() const {
  return FCatalog->Pages()->Count();
}

TdxPDFPageInfo TdxPDFDocument::GetPageInfo(int index) const {
  TdxPDFPageInfo info;
  info.Initialize(FCatalog->Pages()->GetPage(index));
  return info;
}

bool TdxPDFDocument::IsEmpty() const {
  return !FCatalog || FCatalog->IsEmpty();
}

bool TdxPDFDocument::IsEncrypted() const {
  return FRepository && FRepository->EncryptionInfo();
}

bool TdxPDFDocument::AllowContentExtraction() const {
  return !IsEncrypted() || FRepository->EncryptionInfo()->AllowContentExtraction();
}

bool TdxPDFDocument::AllowPrinting() const {
  return !IsEncrypted() || FRepository->EncryptionInfo()->AllowPrinting();
}

// Loading

void TdxPDFDocument::LoadFromFile(const std::string& fileName) {
  Load(std::make_unique<TFileImageStream>(TFileImage::Load(fileName)), fileName);
}

void TdxPDFDocument::LoadFromStream(TStream& stream) {
  // The whole stream, whatever its position; the caller's stream is not kept.
  Load(std::make_unique<TFileImageStream>(TFileImage::Load(stream)), {});
}

void TdxPDFDocument::LoadFromBytes(TBytes bytes, const std::string& fileName) {
  Load(std::make_unique<TFileImageStream>(TFileImage::FromBytes(std::move(bytes))), fileName);
}

void TdxPDFDocument::TakeLoaded(TdxPDFDocument& source) {
  if (&source == this || source.IsEmpty()) return;
  Unload();
  DestroyObjects();
  FRepository = std::exchange(source.FRepository, nullptr);
  FRepository->SetDocument(this);
  FCatalog = std::exchange(source.FCatalog, nullptr);
  FInformation = std::exchange(source.FInformation, nullptr);
  FEncryptionDictionary = std::exchange(source.FEncryptionDictionary, nullptr);
  FEncryptionDictionaryNumber = source.FEncryptionDictionaryNumber;
  FID = source.FID;
  FRootObjectNumber = source.FRootObjectNumber;
  FInfoObjectNumber = source.FInfoObjectNumber;
  FLoadInfo = source.FLoadInfo;
  FRepaired = source.FRepaired;
  FAcceptedPassword = source.FAcceptedPassword;
  FSecurityOptions = source.FSecurityOptions;
  FPages = std::make_unique<TdxPDFPages>(this);
  // A form read with the content (a file read on another thread) comes along.
  FForm = std::exchange(source.FForm, nullptr);
  if (FForm) FForm->MovedTo(this);
  // The source is left empty; its state (with page states of the model now
  // here) goes.
  source.Unload();
  BeginUpdate();
  FChanges.Clear();
  FNeedLoadedNotification = true;
  EndUpdate();
}

void TdxPDFDocument::Clear() {
  Unload();
}

// Saving

namespace {

constexpr const char* kSignedDocumentMessage =
    "The document has a digital signature and cannot be saved. To remove the signature and save "
    "the document, call the method again and pass True for the AAllowSignatureRemoval parameter.";

}  // namespace

void TdxPDFDocument::SaveToFile(const std::string& fileName, bool allowSignatureRemoval,
                                bool resetModified) {
  if (IsEmpty()) return;
  // Everything that can refuse the save does so before the file is touched.
  CheckCanSave(allowSignatureRemoval);
  TdxPDFSaveEncryption encryption = TdxPDFDocumentWriter::CreateEncryption(*this);
  TAtomicFileWriter file(fileName);
  try {
    WriteDocument(file.Stream(), std::move(encryption));
    file.Commit();
  } catch (...) {
    FinishSave(false);
    throw;
  }
  FinishSave(true);
  if (resetModified) FModified = false;
}

void TdxPDFDocument::SaveToStream(TStream& stream, bool allowSignatureRemoval, bool resetModified) {
  if (IsEmpty()) return;
  CheckCanSave(allowSignatureRemoval);
  TdxPDFSaveEncryption encryption = TdxPDFDocumentWriter::CreateEncryption(*this);
  try {
    WriteDocument(stream, std::move(encryption));
  } catch (...) {
    FinishSave(false);
    throw;
  }
  FinishSave(true);
  if (resetModified) FModified = false;
}

void TdxPDFDocument::FinishSave(bool succeeded) {
  if (FSignatureOptions) FSignatureOptions->FinishSave(succeeded);
}

void TdxPDFDocument::SetSignatureOptions(std::unique_ptr<IdxPDFDocumentSignatureOptions> options) {
  FSignatureOptions = std::move(options);
}

void TdxPDFDocument::WriteDocument(TStream& stream, TdxPDFSaveEncryption encryption) {
  FCatalog->Metadata()->Update(*FInformation);
  TdxPDFDocumentWriter writer(this, OnSaveProgress, &stream, std::move(encryption));
  writer.Write(true);
}

bool TdxPDFDocument::IsSigned() const {
  return FCatalog && FCatalog->HasSignatures();
}

void TdxPDFDocument::CheckCanSave(bool allowSignatureRemoval) const {
  if (!allowSignatureRemoval && IsSigned()) TdxPDFUtils::RaiseException(kSignedDocumentMessage);
  if (FSignatureOptions) FSignatureOptions->CheckCanSave();
  // A large file is read from disk as it is used; once another program has
  // written into it, what is read is no longer this document, and a save
  // would write that mix over whatever file is chosen.
  if (FRepository && FRepository->Parser() && FRepository->Parser()->Image() &&
      FRepository->Parser()->Image()->ChangedOnDisk())
    TdxPDFUtils::RaiseException("The file \"" + FLoadInfo.FileName +
                                "\" was changed by another program after it was opened. The "
                                "document cannot be read from it any more and is not saved.");
}

void TdxPDFDocument::DeleteEmbeddedSignatures() {
  if (!IsSigned()) return;
  if (FSignatureOptions) FSignatureOptions->Refresh();
  std::unordered_set<int32_t> numbers;
  std::unordered_set<const TdxPDFBase*> objects;
  FCatalog->RunWithoutNotifications([&] { FCatalog->RemoveSignatureFields(numbers, objects); });
  if (numbers.empty() && objects.empty()) return;
  auto removed = [&](TdxPDFBase* item) {
    if (item->ObjectType() == otIndirectReference) return numbers.count(item->Number()) > 0;
    return objects.count(item) > 0;
  };
  TdxPDFPageList* pages = FCatalog->Pages();
  for (int i = 0; i < pages->Count(); ++i) {
    RefPtr<TdxPDFPageData> data = pages->GetPage(i)->GetPageData();
    data->RunWithoutNotifications([&] { data->RemoveAnnotations(removed); });
  }
}

void TdxPDFDocument::AppendLoaded(const std::function<void(TdxPDFDocument&)>& load) {
  if (IsEmpty()) {
    load(*this);
    return;
  }
  TdxPDFDocument source;
  source.OnGetPassword = OnGetPassword;
  source.SetPasswordAttemptsLimit(FPasswordAttemptsLimit);
  load(source);
  Append(source);
}

void TdxPDFDocument::Append(const std::string& fileName) {
  AppendLoaded([&](TdxPDFDocument& document) { document.LoadFromFile(fileName); });
}

void TdxPDFDocument::Append(TStream& stream) {
  AppendLoaded([&](TdxPDFDocument& document) { document.LoadFromStream(stream); });
}

void TdxPDFDocument::Append(TdxPDFDocument& source) {
  if (source.IsEmpty()) return;
  BeginUpdate();
  try {
    TdxPDFCloningContext::Clone(
        *this, source, TdxPDFUtils::ConvertToPageIndexes(source.PageCount()), true, PageCount());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TdxPDFDocument::Load(std::unique_ptr<TStream> stream, const std::string& fileName) {
  Unload();
  FAcceptedPassword.reset();
  TStream* copy = stream.get();
  CreateRepository(std::move(stream));
  FLoadInfo = {fileName, copy};
  bool loaded = false;
  try {
    loaded = ReadDocument();
  } catch (...) {
    // A failed load leaves an empty document.
    Unload();
    throw;
  }
  if (!loaded) Unload();
}

bool TdxPDFDocument::ReadDocument() {
  TdxPDFDocumentParser& parser = *FRepository->Parser();
  int64_t startPosition = 0;
  FRepaired = false;
  try {
    TdxPDFVersion version = v1_7;
    parser.ReadVersion(version);
    FInformation->SetVersion(version);
    parser.SaveStartPosition();
    startPosition = parser.StartPosition();
    ReadCrossReferences();
    return ReadDocumentObjects();
  } catch (const EdxPDFEncryptionException&) {
    throw;
  } catch (const std::exception&) {
    // Anything else but out of memory and cancellation: one recovery pass.
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
  }
  try {
    RecreateCatalog();
    parser.SetPosition(startPosition);
    Repair();
    FRepaired = true;
    return ReadDocumentObjects();
  } catch (const EdxPDFAbortException&) {
    TdxPDFUtils::RaiseException();
  } catch (const EdxPDFException&) {
    throw;
  } catch (const std::exception&) {
    // A platform error of a damaged file (an index out of range, an object of
    // the wrong kind) says nothing to the user: the file is not valid PDF.
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    TdxPDFUtils::RaiseException();
  }
}

void TdxPDFDocument::ReadCrossReferences() {
  TdxPDFDocumentParser& parser = *FRepository->Parser();
  int64_t offset = parser.ReadCrossReferencesOffset();
  std::unordered_set<int64_t> visited;
  bool first = true;
  while (offset > 0) {
    // A /Prev chain that comes back to a section read already is damaged: the
    // sections it never reaches are found by the recovery pass.
    if (!visited.insert(offset).second) TdxPDFUtils::Abort();
    RefPtr<TdxPDFDictionary> trailer = parser.ReadTrailer(offset);
    if (!trailer) break;
    // Only the newest trailer's /Root, /Info, /ID and /Encrypt count.
    if (first) ReadTrailer(trailer.get());
    first = false;
    auto* previous = PDFCast<TdxPDFInteger>(trailer->GetObject("Prev"));
    offset = previous ? previous->Value() : 0;
  }
}

void TdxPDFDocument::Repair() {
  TdxPDFDocumentParser& parser = *FRepository->Parser();
  // Whatever the first pass made of the encryption starts anew with the trailer found now.
  FRepository->ReadEncryptionInfo(nullptr, {});
  FRepository->RemoveCorruptedObjects();
  parser.FindObjects();
  RefPtr<TdxPDFDictionary> trailer;
  const bool trailerWritten = parser.FindToken("trailer");
  if (trailerWritten) {
    try {
      trailer = parser.ReadTrailer();
    } catch (const EdxPDFAbortException&) {
      trailer = nullptr;
    }
  }
  // None after the last table: a file of cross-reference streams (whose last
  // stream's dictionary is the trailer), or one whose last "startxref" follows its trailer.
  if (!trailer) trailer = parser.ReadLastTrailer();
  if (trailer) ReadTrailer(trailer.get());
  if (!FEncryptionDictionary && !TdxPDFUtils::IsIntegerValid(FEncryptionDictionaryNumber))
    ReadEncryptingTrailer();
  // No trailer left (a file cut short), one that does not read (garbage in
  // it, nesting past the limit) or one that names no root: the catalog is the
  // last object of its type, as other readers take it. Not for an encrypted
  // file: its objects are read once its key is known.
  if (TdxPDFUtils::IsIntegerValid(FRootObjectNumber) || FEncryptionDictionary ||
      TdxPDFUtils::IsIntegerValid(FEncryptionDictionaryNumber))
    return;
  // Without a trailer an encrypted file's key cannot be known (its /ID is
  // lost with it): its objects would read as plain, and a save would write
  // them so. It stays unrecognized.
  if (!trailer) {
    for (int32_t number : parser.FindObjectsNaming("/Standard")) {
      TdxPDFDictionary* dictionary = nullptr;
      TdxPDFUtils::RunOptional([&] { dictionary = FRepository->GetDictionary(number); });
      if (dictionary && TdxPDFUtils::ConvertToStr(dictionary->GetValue("Filter")) == "Standard")
        TdxPDFUtils::Abort();
    }
  }
  auto isCatalog = [this](int32_t number) {
    TdxPDFDictionary* catalog = nullptr;
    TdxPDFUtils::RunOptional([&] { catalog = FRepository->GetDictionary(number); });
    return catalog && TdxPDFUtils::ConvertToStr(catalog->GetValue("Type")) == "Catalog" &&
           catalog->GetValue("Pages");
  };
  for (const std::vector<int32_t>& candidates :
       {parser.FindCatalogCandidates(), FRepository->ScannedObjectStreamMembers()}) {
    for (int32_t number : candidates) {
      if (isCatalog(number)) {
        FRootObjectNumber = number;
        return;
      }
    }
  }
  if (!trailer) TdxPDFUtils::Abort();
}

void TdxPDFDocument::ReadEncryptingTrailer() {
  RefPtr<TdxPDFDictionary> trailer = FRepository->Parser()->FindEncryptingTrailer();
  if (!trailer) return;
  // Its /Encrypt and /ID; the newer trailer's root and information stay.
  const int32_t root = FRootObjectNumber, info = FInfoObjectNumber;
  ReadTrailer(trailer.get());
  if (TdxPDFUtils::IsIntegerValid(root)) FRootObjectNumber = root;
  if (TdxPDFUtils::IsIntegerValid(info)) FInfoObjectNumber = info;
}

void TdxPDFDocument::ReadTrailer(TdxPDFDictionary* trailer) {
  if (!trailer) TdxPDFUtils::Abort();
  auto readNumber = [trailer](const char* key, int32_t& number) {
    if (TdxPDFBase* value = trailer->GetValue(key)) number = value->Number();
  };
  readNumber("Root", FRootObjectNumber);
  readNumber("Info", FInfoObjectNumber);
  ReadID(trailer->GetObject("ID"));
  if (FEncryptionDictionary) return;
  TdxPDFBase* encrypt = trailer->GetValue("Encrypt");
  if (auto* dictionary = PDFCast<TdxPDFDictionary>(encrypt))
    FEncryptionDictionary.reset(dictionary);
  else if (encrypt && encrypt->ObjectType() == otIndirectReference &&
           !TdxPDFUtils::IsIntegerValid(FEncryptionDictionaryNumber))
    FEncryptionDictionaryNumber = encrypt->Number();
}

void TdxPDFDocument::ReadID(TdxPDFBase* value) {
  // An /ID of fewer than two items is no identifier: it is left out (an
  // encrypted file then fails its password check, not the whole load).
  auto* array = PDFCast<TdxPDFArray>(value);
  if (!array || array->Count() < 2) return;
  auto item = [this](TdxPDFBase* element) {
    if (element->ObjectType() == otIndirectReference)
      element = FRepository->GetObject(element->Number());
    auto* text = PDFCast<TdxPDFString>(element);
    return text ? ToBytes(text->Value()) : TBytes();
  };
  TdxPDFBase* first = array->GetElement(0);
  if (first->ObjectType() != otString && first->ObjectType() != otIndirectReference) {
    FID = {};
    return;
  }
  FID.First = item(first);
  FID.Second = item(array->GetElement(1));
}

bool TdxPDFDocument::EncryptionUnreadable() const {
  return !FEncryptionDictionary && TdxPDFUtils::IsIntegerValid(FEncryptionDictionaryNumber);
}

bool TdxPDFDocument::ReadEncryption() {
  if (!FEncryptionDictionary && TdxPDFUtils::IsIntegerValid(FEncryptionDictionaryNumber)) {
    // An /Encrypt object that is no dictionary at all leaves the file unencrypted.
    try {
      FEncryptionDictionary.reset(FRepository->GetDictionary(FEncryptionDictionaryNumber));
    } catch (const EdxPDFAbortException&) {
      FEncryptionDictionary = nullptr;
    }
  }
  return FEncryptionDictionary != nullptr;
}

bool TdxPDFDocument::ReadDocumentObjects() {
  if (ReadEncryption()) {
    FRepository->ReadEncryptionInfo(FEncryptionDictionary.get(), FID);
    std::optional<std::string> remembered = FAcceptedPassword, lastAnswer;
    TdxGetPasswordEvent ask = [&](TdxPDFCustomEncryptionAlgorithm* sender, std::string& password) {
      if (remembered) {
        password = *remembered;
        remembered.reset();
      } else if (!dxRequestPassword(OnGetPassword, sender, password)) {
        return false;
      }
      lastAnswer = password;
      return true;
    };
    FRepository->CheckPassword(FPasswordAttemptsLimit, ask);
    FAcceptedPassword = lastAnswer;
  }
  BeginUpdate();
  try {
    TdxPDFDictionary* root = TdxPDFUtils::IsIntegerValid(FRootObjectNumber)
                                 ? FRepository->GetDictionary(FRootObjectNumber)
                                 : nullptr;
    if (!root) TdxPDFUtils::Abort();
    ReadModel(root);
    // Pages the tree names but the cross-reference data lost (a chunk cut
    // from a file whose tables still read): the recovery pass finds them.
    if (!FRepaired && FCatalog->Pages()->LostKids() > 0) TdxPDFUtils::Abort();
    ReadSecurityOptions();
    FForm.reset();
    FSignatureOptions.reset();
    FChanges.Clear();
    FNeedLoadedNotification = true;
    UpdateFileInfo();
  } catch (...) {
    // No change processing for a pass that failed.
    --FLockCount;
    throw;
  }
  EndUpdate();
  return true;
}

void TdxPDFDocument::ReadModel(TdxPDFDictionary* root) {
  FCatalog->Read(root);
  TdxPDFPageList* pages = FCatalog->Pages();
  // A tree that gives no page and does not say it has none (its /Kids cut,
  // and the /Count after them with it): the recovery pass, and there the
  // pages its scan found that name the tree's root as their parent, in the
  // order of their numbers.
  if (pages->Count() == 0 && !pages->DeclaresNoPages()) {
    if (!FRepaired) TdxPDFUtils::Abort();
    pages->AppendPagesFound(PagesNamingTheirParent(pages->RootNumber()));
  }
  // The information dictionary is optional: a bad one is left out.
  if (TdxPDFUtils::IsIntegerValid(FInfoObjectNumber)) {
    TdxPDFUtils::RunOptional(
        [&] { FInformation->Read(FRepository->GetDictionary(FInfoObjectNumber)); });
  }
}

std::vector<TdxPDFDictionary*> TdxPDFDocument::PagesNamingTheirParent(int32_t parent) {
  std::vector<TdxPDFDictionary*> found;
  if (!TdxPDFUtils::IsIntegerValid(parent)) return found;
  for (int32_t number : FRepository->ObjectNumbers()) {
    TdxPDFUtils::RunOptional([&] {
      auto* page = PDFCast<TdxPDFDictionary>(FRepository->GetObject(number));
      if (!page || page->StreamRef() || TdxPDFUtils::ConvertToStr(page->GetValue("Type")) != "Page")
        return;
      TdxPDFBase* link = page->GetValue("Parent");
      if (link && link->ObjectType() == otIndirectReference && link->Number() == parent)
        found.push_back(page);
    });
  }
  return found;
}

void TdxPDFDocument::ReadSecurityOptions() {
  FSecurityOptions.Reset();
  if (TdxPDFEncryptionInfo* info = FRepository->EncryptionInfo()) {
    FSecurityOptions.Enabled = true;
    FSecurityOptions.Algorithm = info->AlgorithmType();
    FSecurityOptions.Permissions = info->Permissions();
  }
}

void TdxPDFDocument::UpdateFileInfo() {
  FInformation->SetFileSize(FLoadInfo.FileStream ? FLoadInfo.FileStream->GetSize() : 0);
  FInformation->SetFileName(FLoadInfo.FileName);
}

void TdxPDFDocument::Unload() {
  NotifyChanged();
  FID = {};
  FEncryptionDictionaryNumber = dxPDFUndefinedNumber;
  FRootObjectNumber = dxPDFUndefinedNumber;
  FInfoObjectNumber = dxPDFUndefinedNumber;
  FRepaired = false;
  FLoadInfo = {};
  FNeedLoadedNotification = false;
  DestroyObjects();
  if (FDestroying) return;
  CreateObjects();
  FChanges.Clear();
  FNeedClearedNotification = true;
  ApplyChanges();
}

// Changes

void TdxPDFDocument::BeginUpdate() {
  ++FLockCount;
}

void TdxPDFDocument::EndUpdate() {
  if (FLockCount > 0) --FLockCount;
  ApplyChanges();
}

void TdxPDFDocument::AddChanges(TdxPDFDocumentChanges changes) {
  if (changes == FChanges) return;
  FChanges += changes;
  ApplyChanges();
}

void TdxPDFDocument::IncludeChange(TdxPDFDocumentChange change) {
  FChanges.Include(change);
}

void TdxPDFDocument::AddListener(IdxPDFDocumentListener* listener) {
  if (listener &&
      std::find(FListenerList.begin(), FListenerList.end(), listener) == FListenerList.end())
    FListenerList.push_back(listener);
}

void TdxPDFDocument::RemoveListener(IdxPDFDocumentListener* listener) {
  FListenerList.erase(std::remove(FListenerList.begin(), FListenerList.end(), listener),
                      FListenerList.end());
}

void TdxPDFDocument::ApplyChanges() {
  if (IsUpdateLocked()) return;
  FModified = FModified || FChanges.Contains(dcModified);
  if (FNeedClearedNotification) {
    FModified = FChanges.Contains(dcModified);
    FNeedClearedNotification = false;
    if (OnUnloaded) OnUnloaded(this);
  }
  if (FNeedLoadedNotification && OnLoaded) {
    FNeedLoadedNotification = false;
    OnLoaded(this, FLoadInfo);
  }
  State()->Update(FChanges);
  if (FChanges.IsEmpty()) return;
  const TdxPDFDocumentChanges changes = FChanges;
  // A listener may remove itself while it is told.
  const std::vector<IdxPDFDocumentListener*> listeners = FListenerList;
  for (IdxPDFDocumentListener* listener : listeners) listener->DocumentChanged(changes);
  if (!IsEmpty() && OnChanged) OnChanged(this);
  FChanges.Clear();
}

// TdxPDFPageInfo

void TdxPDFPageInfo::Pack() const {
  if (FPage) FPage->PackData();
}

void TdxPDFPageInfo::Rotate(TcxRotationAngle angle) const {
  if (FPage) FPage->Rotate(TdxPDFUtils::ConvertToIntEx(angle));
}

TdxPointF GetPageInfoSize(const TdxPDFPageInfo& info) {
  return info.FPage ? info.FPage->Size() : TdxPointF();
}

int32_t GetPageInfoUserUnit(const TdxPDFPageInfo& info) {
  return info.FPage ? info.FPage->UserUnit() : 1;
}

// TdxPDFPages

TdxPDFPageList* TdxPDFPages::GetPageList() const {
  return FDocument->Catalog()->Pages();
}

int TdxPDFPages::Count() const {
  return GetPageList()->Count();
}

TdxPDFPageInfo TdxPDFPages::GetItem(int index) const {
  return FDocument->GetPageInfo(index);
}

void TdxPDFPages::Delete(int index) {
  GetPageList()->Delete(index);
}

void TdxPDFPages::Delete(const std::vector<int>& indexes) {
  FDocument->BeginUpdate();
  try {
    for (int index : indexes) GetPageList()->Delete(index);
  } catch (...) {
    FDocument->EndUpdate();
    throw;
  }
  FDocument->EndUpdate();
}

void TdxPDFPages::Move(int currentIndex, int newIndex) {
  GetPageList()->Move(currentIndex, newIndex);
}

void TdxPDFPages::Move(const std::vector<int>& currentIndexes, int newIndex) {
  FDocument->BeginUpdate();
  try {
    GetPageList()->Move(currentIndexes, newIndex);
  } catch (...) {
    FDocument->EndUpdate();
    throw;
  }
  FDocument->EndUpdate();
}

void TdxPDFPages::Insert(int index, TdxPDFDocument& source) {
  Insert(index, source, TdxPDFUtils::ConvertToPageIndexes(source.PageCount()));
}

void TdxPDFPages::Insert(int index, TdxPDFDocument& source, int sourceIndex) {
  Insert(index, source, std::vector<int>{sourceIndex});
}

void TdxPDFPages::Add(TdxPDFDocument& source, int sourceIndex) {
  Insert(Count(), source, sourceIndex);
}

void TdxPDFPages::Add(TdxPDFDocument& source, const std::vector<int>& sourceIndexes) {
  Insert(Count(), source, sourceIndexes);
}

void TdxPDFPages::Insert(int index, TdxPDFDocument& source, const std::vector<int>& sourceIndexes) {
  if (source.IsEmpty()) return;
  FDocument->BeginUpdate();
  try {
    TdxPDFCloningContext::Clone(*FDocument, source, sourceIndexes, false, index);
  } catch (...) {
    FDocument->EndUpdate();
    throw;
  }
  FDocument->EndUpdate();
}
