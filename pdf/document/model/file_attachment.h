#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_date_time.h"
#include "pdf/document/objects/pdf_object.h"
#include "platform/bytes.h"

class TdxPDFCatalog;
class TdxPDFDictionary;
class TdxPDFFileAttachment;
class TdxPDFStream;

enum TdxPDFAssociatedFileRelationship {
  frSource,
  frData,
  frAlternative,
  frSupplement,
  frEncryptedPayload,
  frUnspecified
};

// An embedded file stream: the file's bytes (decoded on first use) and its parameters.
class TdxPDFFileSpecificationData : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "EmbeddedFile";
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  // The file's bytes; empty when there is no stream or it does not decode.
  // Bytes read from a stream are decoded for the caller and not kept: only
  // its holder pays for a big file.
  TBytes Data();
  // The bytes in one decode; false when the stream does not decode.
  bool ReadBytes(TBytes& bytes);
  // Whether the stream does not decode (past the decode cap, filters
  // refused): Data is then not the file's bytes. Told by Size's pass the
  // first time.
  bool DecodeFailed();
  void SetData(TBytes data);
  bool HasStream() const { return FStream != nullptr; }
  const std::string& MimeType() const { return FMimeType; }
  void SetMimeType(std::string type);
  const TdxPDFDateTime& CreationDate() const { return FCreationDate; }
  const TdxPDFDateTime& ModificationDate() const { return FModificationDate; }
  void SetCreationDate(const TdxPDFDateTime& date);
  void SetModificationDate(const TdxPDFDateTime& date) { FModificationDate = date; }
  // /Params /Size; -1 when the file gives none.
  int64_t DeclaredSize() const { return FSize; }
  // The size known without decoding: the declared one, else that of the
  // bytes decoded, counted or set before; -1 when only a decode would tell.
  int64_t KnownSize();
  // The declared size, else that of the bytes set, else the decoded size,
  // counted once in a pass that keeps no bytes and stops at the decode cap;
  // -1 when the stream does not decode.
  int64_t Size();

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  // A change: the modification date becomes now.
  void Touch();
  // The size of the bytes set, else of the stream decoded, counted once in a
  // pass that keeps no bytes; -1 when it does not decode.
  int64_t DecodedSize();
  // What a decode or a count of the stream found: its size, or -1.
  void Record(int64_t decodedSize);

  std::mutex FLock;
  RefPtr<TdxPDFStream> FStream;
  RefPtr<TdxPDFDictionary> FDictionary;
  // Bytes set in code (there is then no stream).
  TBytes FData;
  // Of the stream, once decoded or counted: its size, or whether it failed.
  int64_t FDecodedSize = -1;
  bool FDecodeFailed = false;
  std::string FMimeType;
  TdxPDFDateTime FCreationDate;
  TdxPDFDateTime FModificationDate;
  int64_t FSize = -1;
};

// A file specification with its embedded file. The file name comes from the
// document: FileName is reduced to a safe base name here, at the model's
// boundary, so no caller can be led to write outside a folder it chose.
class TdxPDFFileSpecification : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Filespec";
  explicit TdxPDFFileSpecification(TdxPDFObject* parent);
  ~TdxPDFFileSpecification() override;
  using TdxPDFObject::Write;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  // A file specification dictionary (with or without /Type), a reference to
  // one, or a file-name string; null for anything else.
  static RefPtr<TdxPDFFileSpecification> CreateFromValue(TdxPDFCatalog* catalog, TdxPDFBase* value);
  // The last component of a / or \ path, without control characters (the
  // bidirectional ones too, which would show the name other than it is), never
  // "." or "..", cut to the name limit on a character boundary; "attachment"
  // when nothing is left.
  static std::string MakeSafeFileName(std::string_view name);

  // The safe base name (see MakeSafeFileName); empty when the file gives none.
  std::string FileName() const;
  // The name as the file gives it: for display only, never a path.
  const std::string& OriginalFileName() const { return FFileName; }
  void SetFileName(std::string name);
  const std::string& Description() const { return FDescription; }
  void SetDescription(std::string text);
  const std::string& FileSystem() const { return FFileSystem; }
  int32_t Index() const { return FIndex; }
  TdxPDFAssociatedFileRelationship Relationship() const { return FRelationship; }
  void SetRelationship(TdxPDFAssociatedFileRelationship value);
  static std::string_view RelationshipName(TdxPDFAssociatedFileRelationship value);

  TdxPDFFileSpecificationData* FileData() const { return FData.get(); }
  // The size of the file's data (TdxPDFFileSpecificationData::Size).
  int64_t Size() const;
  TdxPDFFileAttachment* Attachment() const { return FAttachment.get(); }
  // The dictionary read; null for one made in code or read from a string.
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFFileSpecificationData> FData;
  std::unique_ptr<TdxPDFFileAttachment> FAttachment;
  RefPtr<TdxPDFDictionary> FDictionary;
  std::string FDescription;
  std::string FFileName;
  std::string FFileSystem;
  int32_t FIndex = 0;
  TdxPDFAssociatedFileRelationship FRelationship = frSource;
};

// What the attachment pane shows and saves: one embedded file. It belongs to
// its file specification.
class TdxPDFFileAttachment {
 public:
  explicit TdxPDFFileAttachment(TdxPDFFileSpecification* specification)
      : FSpecification(specification) {}

  TdxPDFFileSpecification* FileSpecification() const { return FSpecification; }
  std::string FileName() const { return FSpecification->FileName(); }
  const std::string& Description() const { return FSpecification->Description(); }
  int64_t Size() const { return FSpecification->Size(); }
  int64_t KnownSize() const { return FSpecification->FileData()->KnownSize(); }
  TBytes Data() const { return FSpecification->FileData()->Data(); }
  // The file's bytes to be written or opened: EdxPDFException with a clear
  // message (ReadError) when they do not decode, never empty bytes in place
  // of the file.
  TBytes ReadData() const;
  std::string ReadError() const;
  const TdxPDFDateTime& CreationDate() const { return FSpecification->FileData()->CreationDate(); }
  const TdxPDFDateTime& ModificationDate() const {
    return FSpecification->FileData()->ModificationDate();
  }
  // Writes the bytes to the file the caller chose (created or truncated),
  // having read them first: a file that does not decode leaves no file.
  void SaveToFile(const std::string& path) const;

 private:
  TdxPDFFileSpecification* FSpecification;
};

// The document's attachments: the /EmbeddedFiles tree's, then those of file
// attachment annotations, each once.
class TdxPDFFileAttachmentList {
 public:
  explicit TdxPDFFileAttachmentList(TdxPDFCatalog* catalog) : FCatalog(catalog) {}

  int Count() const { return static_cast<int>(FItems.size()); }
  TdxPDFFileAttachment* Item(int index) const { return FItems.at(index)->Attachment(); }
  // Adds what is missing; never duplicates.
  void Refresh();
  // Reads on from where the last call stopped, at most `budget` tree entries,
  // pages and page annotations (a page may list a million), so that a long
  // list can be read in parts between other work;
  // true once everything is read. Refresh starts over and reads to the end.
  bool RefreshSome(size_t budget);
  bool IsRead() const { return FRead; }
  // The page index of the annotation that holds the attachment; -1 for the tree's.
  int PageIndexOf(const TdxPDFFileAttachment* attachment) const;
  // Takes the attachment out of the list and out of the tree that holds it.
  void Remove(TdxPDFFileAttachment* attachment);
  void Detach() { FCatalog = nullptr; }

 private:
  TdxPDFCatalog* FCatalog;
  std::vector<RefPtr<TdxPDFFileSpecification>> FItems;
  // The specifications of FItems, so that a refresh of many is linear.
  std::unordered_set<const TdxPDFFileSpecification*> FHeld;
  std::vector<int> FPageIndexes;
  // Object numbers of the file specifications held.
  std::unordered_set<int32_t> FNumbers;
  // Annotations read already (held, so that an address is never reused).
  std::unordered_map<const TdxPDFDictionary*, RefPtr<TdxPDFDictionary>> FAnnotations;
  // Where RefreshSome goes on: the tree's keys, the next key, the next page,
  // and within a page being read its list (the loaded one, else the page's
  // own /Annots) and the next element.
  std::vector<std::string> FKeys;
  size_t FNextKey = 0;
  int FNextPage = 0;
  bool FPageStarted = false;
  TdxPDFDocumentRepository* FRepository = nullptr;
  std::vector<RefPtr<TdxPDFDictionary>> FPageAnnotations;
  RefPtr<TdxPDFArray> FPageListed;
  size_t FNextAnnotation = 0;
  bool FStarted = false;
  bool FRead = false;
};
