#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/base/security/document_id.h"
#include "pdf/base/security/document_permissions.h"
#include "pdf/base/security/encryption_algorithm.h"
#include "pdf/document/document_form.h"
#include "pdf/document/document_signature_options.h"
#include "pdf/document/objects/document_change.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/writer/document_writer.h"
#include "platform/bytes.h"
#include "platform/geometry.h"

class TStream;
class TdxPDFCatalog;
class TdxPDFCloningContext;
class TdxPDFDictionary;
class TdxPDFDocument;
class TdxPDFDocumentInformation;
class TdxPDFDocumentState;
class TdxPDFPage;
class TdxPDFPageList;

// Receives each change set the document delivers (the viewer is one).
class IdxPDFDocumentListener {
 public:
  virtual ~IdxPDFDocumentListener() = default;
  virtual void DocumentChanged(TdxPDFDocumentChanges changes) = 0;
};

// Where the loaded document came from: the file name (empty for a stream) and
// the in-memory copy, which the repository owns.
struct TdxPDFDocumentLoadInfo {
  std::string FileName;
  TStream* FileStream = nullptr;
};

// What the next save encrypts with. A loaded encrypted file sets the algorithm
// and permissions it was encrypted with; the passwords stay empty.
class TdxPDFSecurityOptions {
 public:
  TdxPDFSecurityOptions() { Reset(); }
  void Reset();
  void Assign(const TdxPDFSecurityOptions& source) { *this = source; }

  TdxPDFEncryptionAlgorithmType Algorithm = eatRC128Bit;
  bool Enabled = false;
  std::string OwnerPassword;
  TdxPDFDocumentPermissions Permissions = TdxPDFDocumentPermissions::All();
  std::string UserPassword;
};

// A page as the document's page collection hands it out.
struct TdxPDFPageInfo {
  TdxPDFPage* FPage = nullptr;

  void Initialize(TdxPDFPage* page) { FPage = page; }
  // Drops the page's cached data.
  void Pack() const;
  void Rotate(TcxRotationAngle angle) const;
};
TdxPointF GetPageInfoSize(const TdxPDFPageInfo& info);
int32_t GetPageInfoUserUnit(const TdxPDFPageInfo& info);

// The document's pages: edits of the page list, each reported to the document.
class TdxPDFPages {
 public:
  explicit TdxPDFPages(TdxPDFDocument* document) : FDocument(document) {}

  TdxPDFPageList* GetPageList() const;
  int Count() const;
  TdxPDFPageInfo GetItem(int index) const;
  void Delete(int index);
  // In one update, each index applying to the list as it is at that moment.
  void Delete(const std::vector<int>& indexes);
  void Move(int currentIndex, int newIndex);
  void Move(const std::vector<int>& currentIndexes, int newIndex);
  // Copies of the source's pages at index, index + 1, ... (clamped to the
  // list), in the order given; nothing for an empty source. Everything a page
  // refers to is copied into this document under new numbers, once for all
  // the pages of one call; links to pages that are not copied become null.
  // A wrong index raises std::out_of_range before anything is copied; a copy
  // that fails raises and leaves this document as it was.
  void Insert(int index, TdxPDFDocument& source);
  void Insert(int index, TdxPDFDocument& source, int sourceIndex);
  void Insert(int index, TdxPDFDocument& source, const std::vector<int>& sourceIndexes);
  void Add(TdxPDFDocument& source, int sourceIndex);
  void Add(TdxPDFDocument& source, const std::vector<int>& sourceIndexes);

 private:
  TdxPDFDocument* FDocument;
};

// A PDF document: loads a file or stream into memory (the cross-reference chain,
// the password loop and one recovery pass), owns the repository and the model
// roots, and reports the changes of its model to listeners once the outermost
// update ends. Used from one thread.
class TdxPDFDocument : public IdxPDFRepositoryDocument {
 public:
  using TNotifyEvent = std::function<void(TdxPDFDocument* sender)>;
  using TLoadedEvent =
      std::function<void(TdxPDFDocument* sender, const TdxPDFDocumentLoadInfo& info)>;
  using TSaveProgressEvent = std::function<void(TdxPDFDocument* sender, int percent)>;

  TdxPDFDocument();
  ~TdxPDFDocument() override;
  TdxPDFDocument(const TdxPDFDocument&) = delete;
  TdxPDFDocument& operator=(const TdxPDFDocument&) = delete;

  // The whole file or stream is copied into memory first. A failed load leaves
  // the document empty and raises: EdxPDFEncryptionException for a wrong or
  // refused password or an encryption that cannot be read; EdxPDFException
  // "The document format is not recognized as valid PDF." when even the
  // recovery pass finds no document.
  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(TStream& stream);
  void LoadFromBytes(TBytes bytes, const std::string& fileName = {});
  // What another document loaded (read on another thread, say) becomes this
  // document's, as if this one had loaded the file: the listeners hear of a
  // load. The source is left empty; nothing for an empty source.
  void TakeLoaded(TdxPDFDocument& source);
  void Clear();

  // Writes the whole document anew; nothing for an empty document. Every
  // precondition is checked before the file is touched (a signed document
  // without permission to remove its signatures, an encryption that cannot
  // be written); the file is written under a temporary name in its folder and
  // renamed over the target only when complete, so a failed save leaves an
  // existing file as it was. The document goes on working from its memory
  // copy of the loaded file, so the target may be the file it was loaded from.
  void SaveToFile(const std::string& fileName, bool allowSignatureRemoval = false,
                  bool resetModified = true);
  // The same into the stream, from its current position.
  void SaveToStream(TStream& stream, bool allowSignatureRemoval = false, bool resetModified = true);
  // Appends the pages of another document, with the form fields of the
  // copied pages. An empty document loads the file or stream instead.
  void Append(const std::string& fileName);
  void Append(TStream& stream);
  void Append(TdxPDFDocument& source);

  // A signature field in the form: /SigFlags says signatures exist, or a
  // signature field carries a value.
  bool IsSigned() const;
  // EdxPDFException with the signature message when the document is signed
  // and removal is not allowed.
  void CheckCanSave(bool allowSignatureRemoval) const;
  // Removes the signature fields from the form and their widgets from the pages.
  void DeleteEmbeddedSignatures();

  void BeginUpdate() override;
  void EndUpdate() override;
  bool IsUpdateLocked() const { return FLockCount > 0; }
  // A change set of the model: merged into the pending set and delivered
  // unless an update is open.
  void AddChanges(TdxPDFDocumentChanges changes) override;
  void IncludeChange(TdxPDFDocumentChange change) override;

  void AddListener(IdxPDFDocumentListener* listener);
  void RemoveListener(IdxPDFDocumentListener* listener);

  TdxPDFDocumentRepository* Repository() const { return FRepository.get(); }
  TdxPDFCatalog* Catalog() const { return FCatalog.get(); }
  TdxPDFDocumentInformation* Information() const { return FInformation.get(); }
  TdxPDFPages& Pages() const { return *FPages; }
  int PageCount() const;
  TdxPDFPageInfo GetPageInfo(int index) const;
  TdxPDFDocumentState* State();
  // No page: after construction, Clear and a failed load.
  bool IsEmpty() const;
  bool Modified() const { return FModified; }
  const TdxPDFDocumentID& ID() const { return FID; }
  int32_t RootObjectNumber() const { return FRootObjectNumber; }
  int32_t InfoObjectNumber() const { return FInfoObjectNumber; }
  const TdxPDFDocumentLoadInfo& LoadInfo() const { return FLoadInfo; }
  // The loaded /Encrypt dictionary and its object number (undefined when given inline).
  TdxPDFDictionary* EncryptionDictionary() const { return FEncryptionDictionary.get(); }
  int32_t EncryptionDictionaryNumber() const { return FEncryptionDictionaryNumber; }
  // Whether the trailer names an /Encrypt that is no dictionary: the file was
  // read as plain, but its strings and streams may be encrypted.
  bool EncryptionUnreadable() const;
  bool IsEncrypted() const;
  // The load needed the recovery pass: the objects came from the repair scan.
  bool Repaired() const { return FRepaired; }

  int PasswordAttemptsLimit() const { return FPasswordAttemptsLimit; }
  void SetPasswordAttemptsLimit(int value) { FPasswordAttemptsLimit = value; }
  TdxPDFSecurityOptions& SecurityOptions() { return FSecurityOptions; }
  void SetSecurityOptions(const TdxPDFSecurityOptions& value) { FSecurityOptions.Assign(value); }
  // What the next save signs with, and the signatures the document carries:
  // attached by the signature library (TdxPDFSignatureOptions::Of), null
  // until then. Dropped when the document is loaded or cleared.
  IdxPDFDocumentSignatureOptions* SignatureOptions() const { return FSignatureOptions.get(); }
  void SetSignatureOptions(std::unique_ptr<IdxPDFDocumentSignatureOptions> options);
  // The form interface, attached by the form library (TdxPDFForm::Of); null
  // until then. Dropped when the document is loaded or cleared; taken along
  // by TakeLoaded.
  IdxPDFDocumentForm* Form() const { return FForm.get(); }
  void SetForm(std::unique_ptr<IdxPDFDocumentForm> form) { FForm = std::move(form); }
  // For the process's end: the objects read from the file (millions for a
  // big form) and the form's fields are not freed one by one when the
  // document goes: the end of the process gives their memory back at once.
  // Fields held elsewhere see the form detached. Its temporary folder is
  // removed all the same.
  void LeaveObjectsToProcessEnd() { FObjectsLeftToProcessEnd = true; }
  bool AllowContentExtraction() const;
  bool AllowPrinting() const;

  TNotifyEvent OnChanged;
  TdxGetPasswordEvent OnGetPassword;
  TLoadedEvent OnLoaded;
  TSaveProgressEvent OnSaveProgress;
  TNotifyEvent OnUnloaded;

 protected:
  // The state class of this document; the viewer's document makes its own.
  virtual std::unique_ptr<TdxPDFDocumentState> CreateState();
  // Called first when the document is cleared.
  virtual void NotifyChanged() {}
  virtual void CreateObjects();
  virtual void DestroyObjects();
  // Reads the catalog from the root dictionary and the information dictionary.
  virtual void ReadModel(TdxPDFDictionary* root);

 private:
  // Loads a second document, asking its password as this one does, and appends it.
  void AppendLoaded(const std::function<void(TdxPDFDocument&)>& load);
  void Load(std::unique_ptr<TStream> stream, const std::string& fileName);
  void Unload();
  void CreateRepository(std::unique_ptr<TStream> stream);
  void RecreateCatalog();
  bool ReadDocument();
  void ReadCrossReferences();
  void ReadTrailer(TdxPDFDictionary* trailer);
  // Takes /Encrypt and /ID from an older trailer when the newest found by the
  // recovery pass names none.
  void ReadEncryptingTrailer();
  void ReadID(TdxPDFBase* value);
  void Repair();
  bool ReadDocumentObjects();
  bool ReadEncryption();
  void ReadSecurityOptions();
  // The page dictionaries of the repository whose /Parent is that object, by number.
  std::vector<TdxPDFDictionary*> PagesNamingTheirParent(int32_t parent);
  void UpdateFileInfo();
  void ApplyChanges();
  // The XMP packet made anew from the information object, then the file.
  void WriteDocument(TStream& stream, TdxPDFSaveEncryption encryption);
  // After a save: a failed one takes out the signature field it added.
  void FinishSave(bool succeeded);

  RefPtr<TdxPDFCatalog> FCatalog;
  RefPtr<TdxPDFDictionary> FEncryptionDictionary;
  int32_t FEncryptionDictionaryNumber = dxPDFUndefinedNumber;
  TdxPDFDocumentID FID;
  int32_t FInfoObjectNumber = dxPDFUndefinedNumber;
  RefPtr<TdxPDFDocumentInformation> FInformation;
  std::vector<IdxPDFDocumentListener*> FListenerList;
  TdxPDFDocumentLoadInfo FLoadInfo;
  std::unique_ptr<TdxPDFPages> FPages;
  int FPasswordAttemptsLimit = 3;
  RefPtr<TdxPDFDocumentRepository> FRepository;
  int32_t FRootObjectNumber = dxPDFUndefinedNumber;
  TdxPDFSecurityOptions FSecurityOptions;
  std::unique_ptr<IdxPDFDocumentSignatureOptions> FSignatureOptions;
  std::unique_ptr<IdxPDFDocumentForm> FForm;
  std::unique_ptr<TdxPDFDocumentState> FState;
  TdxPDFDocumentChanges FChanges;
  int FLockCount = 0;
  bool FModified = false;
  bool FNeedClearedNotification = false;
  bool FNeedLoadedNotification = false;
  bool FRepaired = false;
  bool FDestroying = false;
  bool FObjectsLeftToProcessEnd = false;
  // The password that opened the file in the first pass, tried first by the
  // recovery pass so that the user is not asked again.
  std::optional<std::string> FAcceptedPassword;
};
