#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/base/security/document_id.h"
#include "pdf/base/writer/pdf_writer.h"

class TStream;
class TdxPDFDictionary;
class TdxPDFDocument;
class TdxPDFDocumentRepository;
class TdxPDFDocumentWritingContext;
class TdxPDFEncryptionInfo;
class TdxPDFObject;
class TdxPDFWriterDataObject;
class TdxPDFWriterDictionary;
class TdxPDFWriterHelper;

// The objects to write, in numbering order: object i + 1 is item i. Each is
// held until the writer goes, so wrappers made during the save live on.
class TdxPDFWriteObjectList {
 public:
  explicit TdxPDFWriteObjectList(size_t capacity);
  // Appends the object; its index.
  int Add(TdxPDFObject* item);
  bool Contains(const TdxPDFObject* item) const { return FHashSet.count(item) > 0; }
  // The object's index, or -1.
  int IndexOf(const TdxPDFObject* item) const;
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  TdxPDFObject* Item(int index) const { return FItems[static_cast<size_t>(index)].get(); }

 private:
  std::unordered_map<const TdxPDFObject*, int> FHashSet;
  std::vector<RefPtr<TdxPDFObject>> FItems;
};

// The layout of a complete PDF file: header, binary comment, every object
// reachable from the root objects (numbered in the order they are first
// referenced, generation 0), the cross-reference table, the trailer,
// "startxref" and "%%EOF"; every line break is CR LF. The output goes through
// a buffer; offsets count from where the output stream stood when writing began.
class TdxPDFDocumentCustomWriter : public TdxPDFWriter {
 public:
  // Over the stream (not owned). The encryption (not owned) encrypts every
  // string and stream written; the source is the repository whose parsed
  // objects the model holds, and unlistedPages what a page-tree node outside
  // the model stands for (see TdxPDFSourceObjectTable).
  TdxPDFDocumentCustomWriter(TStream* stream, IdxPDFEncryptionInfo* encryptionInfo,
                             TdxPDFDocumentRepository* source, TdxPDFObject* unlistedPages);
  ~TdxPDFDocumentCustomWriter() override;

  TdxPDFWriterHelper& Helper() const { return *FHelper; }
  TdxPDFDocumentWritingContext& Context() const { return *FContext; }
  // The object's output number: appended to the write list when new.
  int32_t RegisterObject(TdxPDFObject* object);
  const TdxPDFWriteObjectList& WriteObjectList() const { return FWriteObjectList; }
  const std::vector<int64_t>& ObjectsOffsets() const { return FObjectsOffsets; }

  // Writes the whole file and flushes the buffer.
  void Write();
  // Where the file written began and ended in the output stream.
  int64_t StartPosition() const { return FStartPosition; }
  int64_t EndPosition() const { return FEndPosition; }

  // The largest offset the ten digits of a cross-reference entry hold.
  static constexpr int64_t MaxOffset = 9999999999;

 protected:
  virtual std::string GetHeader() = 0;
  // False for output without cross-reference table and "startxref".
  virtual bool IsPDFOutput() { return true; }
  virtual void WriteTrailerEntries(TdxPDFDictionary& dictionary) = 0;
  virtual void RegisterRootObjects() {}
  virtual void ReportProgress(int /*writtenCount*/) {}

 private:
  std::unique_ptr<TdxPDFDocumentWritingContext> FContext;
  std::unique_ptr<TdxPDFWriterHelper> FHelper;
  std::vector<int64_t> FObjectsOffsets;
  TdxPDFWriteObjectList FWriteObjectList;
  int64_t FStartPosition = 0;
  int64_t FEndPosition = 0;
};

// What a save encrypts with: the security handler and the /Encrypt dictionary
// to write; no handler when the output is not encrypted.
struct TdxPDFSaveEncryption {
  RefPtr<TdxPDFEncryptionInfo> Info;
  RefPtr<TdxPDFDictionary> Dictionary;
};

// Writes a document: its version in the header, the information dictionary
// as object 1, the catalog as object 2, the encryption dictionary as object 3.
class TdxPDFDocumentWriter : public TdxPDFDocumentCustomWriter {
 public:
  using TProgressEvent = std::function<void(TdxPDFDocument* sender, int percent)>;

  TdxPDFDocumentWriter(TdxPDFDocument* document, TProgressEvent onProgress, TStream* stream,
                       TdxPDFSaveEncryption encryption);
  ~TdxPDFDocumentWriter() override;

  // The encryption of the document's next save, from its security options. A
  // document loaded encrypted whose options give no new password keeps its
  // protection: the loaded handler (its file key), its /Encrypt dictionary and
  // the original /ID, so the saved file opens with the same passwords and
  // permissions. AES cannot be written: EdxPDFEncryptionException, before
  // anything is written.
  static TdxPDFSaveEncryption CreateEncryption(TdxPDFDocument& document);

  // Removes the document's signatures first when asked (the document decides
  // whether it may), adds the signature field when the document signs, writes
  // the file, and then has the signature patch what was written.
  void Write(bool deleteEmbeddedSignatures);

 protected:
  std::string GetHeader() override;
  void WriteTrailerEntries(TdxPDFDictionary& dictionary) override;
  void RegisterRootObjects() override;
  void ReportProgress(int writtenCount) override;

 private:
  void RegisterModelObjects();

  int FCurrentProgress = 0;
  TdxPDFDocument* FDocument;
  RefPtr<TdxPDFWriterDataObject> FEncryption;
  RefPtr<TdxPDFEncryptionInfo> FEncryptionInfo;
  TProgressEvent FOnProgress;
};
