#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/security/document_id.h"
#include "pdf/base/security/encryption_algorithm.h"
#include "pdf/document/objects/document_change.h"
#include "pdf/document/repository/reader_dictionary.h"
#include "platform/shared_bytes.h"

class TStream;
class TTemporaryFolder;
class TdxPDFDocumentImageDataStorage;
class IdxPDFRepositoryFontStorage;
class TdxPDFDocumentParser;
class TdxPDFDocumentRepositoryParent;
class TdxPDFEncryptionInfo;
class TdxPDFIndirectObject;
class TdxPDFObject;
class TdxPDFReaderObjectStream;
class TdxPDFReference;
class TdxPDFStream;
class TdxPDFStreamElement;
struct TdxPDFObjectClass;
struct TdxPDFResolvedObjectTable;

// What the repository asks of the document that owns it: where the change sets
// of the model go, and the update brackets of batch operations.
class IdxPDFRepositoryDocument {
 public:
  virtual ~IdxPDFRepositoryDocument() = default;
  virtual void AddChanges(TdxPDFDocumentChanges changes) = 0;
  virtual void IncludeChange(TdxPDFDocumentChange change) = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
};

// The object store of one open document. Its table maps object numbers first to
// the cross-reference entries the parser registers, then, as objects are used,
// to the objects parsed from the file (each parsed once, on first use, replacing
// its entry) and later to the model objects built from them. It owns the
// document's memory copy of the file, the parser over it, the security handler
// and the per-document temporary folder. Look-ups run under the repository lock,
// which the thread holding it may take again (parsing one object resolves others).
class TdxPDFDocumentRepository : public TdxPDFCustomRepository {
 public:
  // An empty repository over an empty file.
  TdxPDFDocumentRepository();
  // Over the document's copy of the file, owned from now on.
  explicit TdxPDFDocumentRepository(std::unique_ptr<TStream> stream,
                                    IdxPDFRepositoryDocument* document = nullptr);
  ~TdxPDFDocumentRepository() override;

  // The default parent of every model object made here.
  TdxPDFObject* Parent() const;
  IdxPDFRepositoryDocument* Document() const { return FDocument; }
  void SetDocument(IdxPDFRepositoryDocument* document) { FDocument = document; }
  TdxPDFDocumentParser* Parser() const { return FParser.get(); }
  TStream* Stream() const { return FStream.get(); }
  std::recursive_mutex& Lock() const { return FLock; }
  // The document's private temporary folder (with a trailing "/"), made on first
  // use and removed, contents and all, with the repository.
  const std::string& FolderName();
  // Removes the folder now: for a repository left to the process's end, whose
  // destructor never runs.
  void RemoveFolder();

  // Look-up: the table entry of the number, read and parsed from the file when
  // it is still a cross-reference entry; null for a free or missing object.
  // Errors of parsing pass on (the silent abort among them).
  TdxPDFReferencedObject* LookupObject(int32_t number) override;
  bool IsObjectBeingParsed(int32_t number) const override;
  // Whether the object of the number may hold the bytes, told without parsing
  // it where it is still unparsed in the file or in an object stream: false
  // only when its bytes lack them and any "#" escape. An object parsed already
  // or that cannot be looked at so may hold them. Lets a search for one kind
  // of dictionary (a file attachment annotation) pass over the others unread.
  bool MayHold(int32_t number, std::string_view bytes);
  // Empties the table and the holder of model objects.
  void Clear() override;
  RefPtr<TdxPDFDictionary> CreateDictionary() override;
  // An empty reader dictionary of this repository.
  RefPtr<TdxPDFReaderDictionary> CreateReaderDictionary();
  IdxPDFEncryptionInfo* GetEncryptionInfo() override;
  TdxPDFEncryptionInfo* EncryptionInfo() const { return FEncryptionInfo.get(); }

  // The dictionary of the number (a stream's dictionary for a stream).
  TdxPDFReaderDictionary* GetDictionary(int32_t number);
  bool TryGetDictionary(int32_t number, TdxPDFReaderDictionary*& dictionary);
  bool TryGetObject(int32_t number, TdxPDFBase*& object);
  // The entry of the number when it already is a model object (nothing is read).
  bool TryGetResolvedObject(int32_t number, TdxPDFObject*& object);
  bool TryGetStream(int32_t number, TdxPDFStream*& stream);
  // A dictionary as it is, a reference resolved to its dictionary, a stream's dictionary; else
  // null.
  TdxPDFDictionary* TryGetAsDictionary(TdxPDFBase* object);
  // The bytes of the string object of the number; empty for anything else.
  std::string GetString(int32_t number);
  int ObjectCount() const;
  // Every number the table holds, ascending.
  std::vector<int32_t> ObjectNumbers() const;
  // Whether the cross-reference data (or a later addition) names the number as
  // an object, not as a free entry; nothing is read.
  bool Names(int32_t number) const;

  // An object of an object stream, registered by the cross-reference stream
  // reader; an existing entry stays.
  void AddStreamElement(int32_t number, TdxPDFStreamElement* element);
  // The object under the next free number, which it takes; returns that number.
  int32_t AddSlot(TdxPDFBase* object);
  // The number count places after number; EdxPDFException past 2^31 - 1
  // (new objects after a file's last one cannot be numbered then).
  static int32_t NumberAfter(int64_t number, int64_t count = 1);
  // The object under its number, replacing the entry; nothing for an undefined number or null.
  void ReplaceObject(int32_t number, TdxPDFBase* object);
  // The recovery pass starts from the object-stream entries alone.
  void RemoveCorruptedObjects();
  void RemoveObject(TdxPDFBase* object);
  // Removes every slot entry whose offset does not hold its object's header;
  // false when any was removed.
  bool IsValidReferences();
  // Keeps a model object alive that the table does not hold.
  void HoldObject(TdxPDFReferencedObject* object);
  void ReleaseObject(TdxPDFReferencedObject* object);

  // The security handler of the /Encrypt dictionary (any previous one is
  // dropped). EdxPDFEncryptionException for an encryption it cannot read.
  void ReadEncryptionInfo(TdxPDFDictionary* dictionary, const TdxPDFDocumentID& documentID);
  // The password loop of the security handler; EdxPDFEncryptionException "The
  // password you supplied is not correct." when no password was accepted.
  // Nothing for an unencrypted document.
  void CheckPassword(int attemptsLimit, const TdxGetPasswordEvent& onGetPassword);

  // The objects of the object streams the last repair scan found, registered
  // under their numbers unless a top-level object holds the number. Runs by
  // itself on the first look-up of a number the table lacks.
  void ExpandScannedObjectStreams();
  // The numbers of the objects those object streams hold, the last stream of
  // the file first and the last object of each first (expanding them first).
  std::vector<int32_t> ScannedObjectStreamMembers();

  // Model objects by class or PDF type name; the parent defaults to Parent().
  // Null for a null class or an unregistered name.
  RefPtr<TdxPDFObject> CreateObject(const TdxPDFObjectClass* cls, TdxPDFObject* parent = nullptr);
  RefPtr<TdxPDFObject> CreateObject(std::string_view typeName, TdxPDFObject* parent = nullptr);
  // A new object of the class read from the raw object (a dictionary, stream or
  // reference), or from its sub-dictionary under the key; not read when there is no dictionary.
  RefPtr<TdxPDFObject> CreateAndRead(const TdxPDFObjectClass* cls, TdxPDFBase* rawObject,
                                     std::string_view rawObjectKey = {},
                                     TdxPDFObject* parent = nullptr);

  // A change set of the model, passed to the document.
  virtual void Changed(TdxPDFDocumentChanges changes);
  // One change added to the document's pending set without delivering it.
  virtual void IncludeChange(TdxPDFDocumentChange change);
  // Runs the procedure inside one document update; nothing for an empty one.
  virtual void PerformBatchOperation(const std::function<void()>& proc);

  // The model objects shared by object number (resources, colour spaces, forms...).
  TdxPDFResolvedObjectTable& ResolvedObjects() { return *FResolvedObjects; }
  // The document's images and the cache of their decoded rasters (300 MiB).
  TdxPDFDocumentImageDataStorage& ImageDataStorage() { return *FImageDataStorage; }
  // The fonts library's storage of the document's fonts (their registrations
  // with the glyph layer, the installed fonts of generated text); null when
  // the fonts library was not installed when the repository was made.
  IdxPDFRepositoryFontStorage* FontStorage() const { return FFontStorage.get(); }

 protected:
  TdxPDFBase* ReadReference(int32_t number, TdxPDFReference* reference);
  TdxPDFBase* ParseIndirectObject(int32_t number, TdxPDFIndirectObject* object);
  TdxPDFBase* ReadStreamElement(int32_t number, TdxPDFStreamElement* element);
  // The object stream of the element, read (its header) on first use; null
  // when there is no stream of its number.
  TdxPDFReaderObjectStream* ObjectStreamOf(TdxPDFStreamElement* element);
  // The object read where its newest header stands in the file; null when there is none.
  TdxPDFBase* ReadMisplacedObject(int32_t number, int32_t generation);

 private:
  // Releases the table in one pass, emptying its parsed containers first, so
  // that references resolved in place (an array holding its own dictionary)
  // cannot keep a cycle alive.
  void ReleaseObjects();
  // The raw object bytes parsed for the number and generation, replacing the entry.
  // inTheClear: bytes that were never encrypted (see TdxPDFIndirectObject).
  TdxPDFBase* ParseObjectData(int32_t number, int32_t generation, const TSharedBytes& data,
                              bool inTheClear = false);

  IdxPDFRepositoryDocument* FDocument = nullptr;
  RefPtr<TdxPDFEncryptionInfo> FEncryptionInfo;
  int32_t FEncryptionDictionaryNumber = dxPDFUndefinedNumber;
  std::unique_ptr<TTemporaryFolder> FFolder;
  mutable std::recursive_mutex FLock;
  std::vector<RefPtr<TdxPDFReferencedObject>> FObjectHolder;
  RefPtr<TdxPDFDocumentRepositoryParent> FParent;
  std::unique_ptr<TStream> FStream;
  RefPtr<TdxPDFDocumentParser> FParser;
  // Object number to the offset found by searching the file for its header.
  std::unordered_map<int32_t, int64_t> FXReferences;
  // The repair scan whose object streams were expanded last.
  int FExpandedScan = 0;
  std::unique_ptr<TdxPDFResolvedObjectTable> FResolvedObjects;
  std::unique_ptr<TdxPDFDocumentImageDataStorage> FImageDataStorage;
  // Last: its registrations (and their files in the folder) go first.
  std::unique_ptr<IdxPDFRepositoryFontStorage> FFontStorage;
};
