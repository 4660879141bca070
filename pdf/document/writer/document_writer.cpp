/*
 * Writes a document model out as a complete PDF file and settles what that output is encrypted
 * with. The result of CreateEncryption goes into the writer's constructor, which first maps the
 * numbers of the source file to model objects. Write then walks a list that grows as it goes:
 * building one object registers the objects it refers to, and these join the end of the list. The
 * base class fixes the layout and records an offset per object, while the derived class supplies
 * the header, the roots, the trailer entries and the progress. Bytes pass through a buffer that
 * must be flushed explicitly at the end.
 */
#include "pdf/document/writer/document_writer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_bytes.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/security/pdf_encryption_info.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/custom_annotation.h"
#include "pdf/document/model/document_information.h"
#include "pdf/document/model/field_appearance_updaters.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/writer/document_writing_context.h"
#include "platform/stream.h"

namespace {

constexpr const char* kAESNotSupported = "The AES algorithm is not supported for file encryption";
constexpr const char* kEncryptionUnreadable =
    "The document names an encryption that cannot be read: it is not saved, so that its "
    "encrypted data is never written as if it were plain";

// Collects the writer's many small writes into large ones. Position queries
// are answered without touching the target; any other seek, read or size
// query writes the buffer out first.
class TBufferedOutputStream : public TStream {
 public:
  static constexpr size_t Capacity = 262144;

  explicit TBufferedOutputStream(TStream* target) : FTarget(target) {
    // The logical position is this base plus the bytes still buffered, so the base has to start
    // where the target stands.
    FBase = target->GetPosition();
    FBuffer.reserve(Capacity);
  }
  // Bytes still buffered here are dropped, so a save that succeeds has to call Flush itself, as
  // Write does in its last step.
  ~TBufferedOutputStream() override {
    // A writer that failed has nothing worth keeping; a destructor must not throw.
  }

  int64_t Read(void* buffer, int64_t count) override {
    Flush();
    return FTarget->Read(buffer, count);
  }
  int64_t Write(const void* buffer, int64_t count) override {
    if (count <= 0) return 0;
    // Earlier bytes must reach the target before a large block goes there directly, or the output
    // would change order. With 262000 bytes buffered, a write of 200 would make 262200, over
    // 262144, so the buffer is emptied first and never grows past its reserved size.
    if (FBuffer.size() + static_cast<size_t>(count) > Capacity) Flush();
    if (static_cast<size_t>(count) >= Capacity) {
      FTarget->WriteBuffer(buffer, count);
      FBase += count;
      return count;
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    FBuffer.insert(FBuffer.end(), bytes, bytes + count);
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (offset == 0 && origin == TSeekOrigin::soCurrent)
      return FBase + static_cast<int64_t>(FBuffer.size());
    // The target's own position lags behind by the buffered bytes, so a relative seek would start
    // from the wrong place without this.
    Flush();
    FBase = FTarget->Seek(offset, origin);
    return FBase;
  }
  int64_t GetSize() override {
    Flush();
    return FTarget->GetSize();
  }
  void SetSize(int64_t size) override {
    Flush();
    FTarget->SetSize(size);
  }
  void Flush() {
    if (FBuffer.empty()) return;
    // Base and buffer change only after the target took the bytes. Their sum, the logical
    // position, is the same before and after a flush.
    FTarget->WriteBuffer(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
    FBase += static_cast<int64_t>(FBuffer.size());
    FBuffer.clear();
  }

 private:
  TStream* FTarget;
  TBytes FBuffer;
  int64_t FBase = 0;
};

// The loaded /Encrypt dictionary as it is written again: its strings are
// password hashes and keys, written in the clear as they were read.
RefPtr<TdxPDFBase> CopyEncryptionValue(TdxPDFDocumentRepository* repository, TdxPDFBase* value,
                                       int depth) {
  // The limit ends the recursion when references lead back to an enclosing container. Anything
  // nested deeper than 16 levels is replaced by null.
  if (!value || depth > 16) return MakeRef<TdxPDFNull>();
  if (value->ObjectType() == otIndirectReference) {
    // Referenced values are copied in place, because the source's object numbers mean nothing in
    // the output, where objects are numbered anew. An unresolved reference, or one that leads to
    // another reference, becomes null.
    TdxPDFBase* resolved = repository ? repository->GetObject(value->Number()) : nullptr;
    if (!resolved || resolved->ObjectType() == otIndirectReference) return MakeRef<TdxPDFNull>();
    return CopyEncryptionValue(repository, resolved, depth + 1);
  }
  if (value->ObjectType() == otString)
    return MakeRef<TdxPDFSpecialBytes>(ToBytes(static_cast<TdxPDFString*>(value)->Value()));
  // A PDF stream can only be an indirect object, so it has no place inside this copy, which holds
  // its values directly.
  if (PDFCast<TdxPDFStream>(value)) return MakeRef<TdxPDFNull>();
  if (auto* dictionary = PDFCast<TdxPDFDictionary>(value)) {
    RefPtr<TdxPDFDictionary> copy = MakeRef<TdxPDFDictionary>();
    for (const auto& [key, item] : dictionary->Entries())
      copy->Add(key, CopyEncryptionValue(repository, item.get(), depth + 1));
    return copy;
  }
  if (auto* array = PDFCast<TdxPDFArray>(value)) {
    RefPtr<TdxPDFArray> copy = MakeRef<TdxPDFArray>();
    for (const auto& item : array->ElementList())
      copy->Add(CopyEncryptionValue(repository, item.get(), depth + 1));
    return copy;
  }
  // Values of the remaining kinds are shared with the loaded dictionary, not copied.
  return RefPtr<TdxPDFBase>(value);
}

}  // namespace

// TdxPDFWriteObjectList

TdxPDFWriteObjectList::TdxPDFWriteObjectList(size_t capacity) {
  FItems.reserve(capacity);
  FHashSet.reserve(capacity);
}

// The object must not be in the list yet: a second Add would append another item while the map
// kept the first index. RegisterObject looks the object up first for that reason.
int TdxPDFWriteObjectList::Add(TdxPDFObject* item) {
  int index = Count();
  FItems.emplace_back(item);
  // The bare pointer is a sound key because FItems holds a reference: the address cannot pass to
  // another object while the entry exists.
  FHashSet.emplace(item, index);
  return index;
}

int TdxPDFWriteObjectList::IndexOf(const TdxPDFObject* item) const {
  auto it = FHashSet.find(item);
  return it == FHashSet.end() ? -1 : it->second;
}

void TdxPDFWriteObjectList::Clear() {
  FItems.clear();
  FHashSet.clear();
}

// TdxPDFDocumentCustomWriter

TdxPDFDocumentCustomWriter::TdxPDFDocumentCustomWriter(TStream* stream,
                                                       IdxPDFEncryptionInfo* encryptionInfo,
                                                       TdxPDFDocumentRepository* source,
                                                       TdxPDFObject* unlistedPages)
    : TdxPDFWriter(new TBufferedOutputStream(stream), true), FWriteObjectList(1024) {
  FObjectsOffsets.reserve(1024);
  SetEncryptionInfo(encryptionInfo);
  FContext = std::make_unique<TdxPDFDocumentWritingContext>(this, source, unlistedPages);
  // The helper is handed a bare pointer to the context, so the context has to exist first.
  FHelper = std::make_unique<TdxPDFWriterHelper>(FContext.get(), encryptionInfo);
}

TdxPDFDocumentCustomWriter::~TdxPDFDocumentCustomWriter() {
  // The helper's wrappers and the write list go before the context they were numbered by.
  FWriteObjectList.Clear();
  FHelper.reset();
}

// Numbers are the list index plus one, because entry 0 of the cross-reference table is the free
// entry. Registering an object again returns the number it already has.
int32_t TdxPDFDocumentCustomWriter::RegisterObject(TdxPDFObject* object) {
  int index = FWriteObjectList.IndexOf(object);
  if (index < 0) index = FWriteObjectList.Add(object);
  return index + 1;
}

void TdxPDFDocumentCustomWriter::Write() {
  TdxPDFDocumentCustomStream& output = *Stream();
  const int64_t start = output.Position();
  FStartPosition = start;
  WriteString(GetHeader(), true);
  // The bytes above 127 let tools that guess a file's type treat it as binary, so that line ends
  // are not converted.
  WriteString("%\xE2\xE3\xCF\xD3", true);
  FObjectsOffsets.clear();
  // Emptied before the roots go in, so the first root becomes object 1 whatever was registered
  // earlier.
  FWriteObjectList.Clear();
  RegisterRootObjects();
  // The count is read again on each pass, since building an object may register more. If two
  // objects are listed and building the second adds three, the loop runs on to index 4.
  for (int i = 0; i < FWriteObjectList.Count(); ++i) {
    RefPtr<TdxPDFObject> object(FWriteObjectList.Item(i));
    RefPtr<TdxPDFBase> writerObject = object->CreateWriterObject(*FHelper);
    writerObject = FHelper->PrepareWriterObject(writerObject.get());
    // Taken after the object is built and right before its first byte goes out, which is where its
    // table entry has to point.
    const int64_t offset = output.Position() - start;
    // A larger offset, such as 10000000000, needs eleven digits and would break the fixed width of
    // the table entries.
    if (offset > MaxOffset) TdxPDFUtils::RaiseException("The document is too large to be saved.");
    FObjectsOffsets.push_back(offset);
    BeginWriteObject(i + 1);
    // An object without a value still gets a body, so its number stays defined and the offsets
    // stay in step with the numbers.
    if (writerObject)
      writerObject->Write(*this);
    else
      WriteString("null");
    EndWriteObject();
    WriteLineFeed();
    ReportProgress(i + 1);
  }
  const int64_t crossReferences = output.Position() - start;
  if (IsPDFOutput()) {
    WriteString("xref", true);
    // The count includes the free entry 0, so five objects give "0 6".
    WriteString("0 " + std::to_string(FObjectsOffsets.size() + 1), true);
    WriteString("0000000000 65535 f", true);
    char entry[32];
    for (int64_t offset : FObjectsOffsets) {
      // Each entry is exactly 20 bytes, line break included, because readers find an entry by
      // multiplying its number. Offset 1234 becomes "0000001234 00000 n", and the MaxOffset check
      // above guarantees that ten digits suffice.
      std::snprintf(entry, sizeof entry, "%010" PRId64 " 00000 n\r\n", offset);
      WriteString(entry);
    }
  }
  WriteString("trailer", true);
  RefPtr<TdxPDFDictionary> trailer = MakeRef<TdxPDFDictionary>();
  // The loop is over, so an object first registered here would get a number but no body or table
  // entry. Overrides may refer only to objects that are already listed.
  WriteTrailerEntries(*trailer);
  trailer->Write(*this);
  WriteLineFeed();
  if (IsPDFOutput()) {
    WriteString("startxref", true);
    WriteInteger(crossReferences);
  }
  WriteLineFeed();
  WriteString("%%EOF");
  FEndPosition = output.Position();
  // The cast relies on the constructor having wrapped the stream. This flush delivers the tail of
  // the file, which must be in the target before a signature can patch it.
  static_cast<TBufferedOutputStream*>(output.Stream())->Flush();
}

// TdxPDFDocumentWriter

TdxPDFDocumentWriter::TdxPDFDocumentWriter(TdxPDFDocument* document, TProgressEvent onProgress,
                                           TStream* stream, TdxPDFSaveEncryption encryption)
    : TdxPDFDocumentCustomWriter(stream, encryption.Info.get(), document->Repository(),
                                 document->Catalog()->Pages()),
      FDocument(document),
      FEncryptionInfo(encryption.Info),
      FOnProgress(std::move(onProgress)) {
  // The dictionary is wrapped in a model object so that it can be registered and numbered like the
  // others. Without it FEncryption stays null, and neither the roots nor the trailer mention
  // encryption.
  if (FEncryptionInfo && encryption.Dictionary) {
    FEncryption = TdxPDFObject::Create<TdxPDFWriterDataObject>(nullptr);
    FEncryption->SetData(encryption.Dictionary);
  }
  RegisterModelObjects();
}

TdxPDFDocumentWriter::~TdxPDFDocumentWriter() = default;

TdxPDFSaveEncryption TdxPDFDocumentWriter::CreateEncryption(TdxPDFDocument& document) {
  TdxPDFSaveEncryption result;
  // Data that may still be encrypted is never written as if it were plain.
  if (document.EncryptionUnreadable())
    TdxPDFUtils::RaiseException<EdxPDFEncryptionException>(kEncryptionUnreadable);
  const TdxPDFSecurityOptions& options = document.SecurityOptions();
  // The empty result has no handler, which means plain output.
  if (!options.Enabled) return result;
  if (options.Algorithm == eatAES)
    TdxPDFUtils::RaiseException<EdxPDFEncryptionException>(kAESNotSupported);
  TdxPDFEncryptionInfo* loaded = document.Repository()->EncryptionInfo();
  if (loaded && options.OwnerPassword.empty() && options.UserPassword.empty() &&
      document.EncryptionDictionary()) {
    // The loaded handler has an algorithm of its own, which the check of the options above does
    // not cover.
    if (loaded->AlgorithmType() == eatAES)
      TdxPDFUtils::RaiseException<EdxPDFEncryptionException>(kAESNotSupported);
    result.Info.reset(loaded);
    result.Dictionary.reset(PDFCast<TdxPDFDictionary>(
        CopyEncryptionValue(document.Repository(), document.EncryptionDictionary(), 0).get()));
    return result;
  }
  // The handler is made from the document's ID, and the trailer writes that same ID. The standard
  // key derivation mixes in the first identifier, so the two must agree for the file to open.
  result.Info =
      MakeRef<TdxPDFEncryptionInfo>(document.ID(), options.Permissions, options.OwnerPassword,
                                    options.UserPassword, options.Algorithm);
  result.Dictionary = MakeRef<TdxPDFDictionary>();
  result.Info->WriteDictionary(result.Dictionary.get());
  return result;
}

void TdxPDFDocumentWriter::RegisterModelObjects() {
  // References of the model's parsed objects to these numbers mean the model
  // objects themselves: the page a link goes to is the page written in the tree.
  TdxPDFSourceObjectTable& table = Context().SourceObjects();
  TdxPDFCatalog* catalog = FDocument->Catalog();
  TdxPDFPageList* pages = catalog->Pages();
  // References to the old encryption dictionary resolve to nothing, so it is not carried along as
  // an ordinary object. The one to write is registered separately as a root.
  table.SetNullObject(FDocument->EncryptionDictionaryNumber());
  if (TdxPDFDictionary* encryption = FDocument->EncryptionDictionary())
    table.SetNullObject(encryption->Number());
  // The catalog is entered under the document's root number and under its own, so a reference by
  // either leads to the one object written.
  table.SetModelObject(FDocument->RootObjectNumber(), catalog);
  table.SetModelObject(catalog->Number(), catalog);
  table.SetModelObject(FDocument->InfoObjectNumber(), FDocument->Information());
  table.SetModelObject(catalog->Metadata()->Number(), catalog->Metadata());
  bool formAsks = false;
  if (TdxPDFDictionary* form = catalog->AcroForm())
    TdxPDFUtils::RunOptional([&] { formAsks = form->GetBoolean("NeedAppearances", false); });
  for (int i = 0; i < pages->Count(); ++i) {
    TdxPDFPage* page = pages->GetPage(i);
    table.SetModelObject(page->Number(), page);
    // An annotation the page writes from its model is that object wherever
    // its number is named (a widget in the form's /Fields). Widgets the page
    // would build an appearance for are written with it, drawn or not.
    RefPtr<TdxPDFPageData> data;
    TdxPDFUtils::RunOptional([&] { data = page->GetPageData(); });
    // The page itself is in the table already, so a page without data only goes without annotation
    // entries.
    if (!data) continue;
    TdxPDFFieldAppearanceUpdaters::Instance().EnsureWidgetAppearances(page, *data, formAsks);
    for (const auto& [number, model] : data->WrittenAnnotationModels())
      table.SetModelObject(number, model.get());
  }
  // Every node of the tree read is the page list now: the tree is written flat.
  std::vector<const TdxPDFPageTreeObjectList*> lists{pages->NodeList()};
  table.SetModelObject(pages->Number(), pages);
  // An explicit stack takes the place of recursion. The order of the visits does not matter, since
  // each node maps to the same page list: nodes 4 and 9 both resolve to it.
  while (!lists.empty()) {
    const TdxPDFPageTreeObjectList* list = lists.back();
    lists.pop_back();
    if (!list) continue;
    for (const auto& child : list->Children())
      if (auto* node = dynamic_cast<TdxPDFPageTreeNode*>(child.get())) {
        table.SetModelObject(node->Number(), pages);
        lists.push_back(node->NodeList());
      }
  }
}

// The signature field has to be in the model before the layout starts, because the base class
// writes what the model then holds. Patching comes last, as it needs the final positions and the
// flushed bytes.
void TdxPDFDocumentWriter::Write(bool deleteEmbeddedSignatures) {
  if (deleteEmbeddedSignatures) FDocument->DeleteEmbeddedSignatures();
  IdxPDFDocumentSignatureOptions* signing = FDocument->SignatureOptions();
  if (signing) signing->CreateSignature();
  TdxPDFDocumentCustomWriter::Write();
  if (signing) signing->PatchSignature(*this);
}

std::string TdxPDFDocumentWriter::GetHeader() {
  static const char* const kVersions[] = {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7"};
  // The clamp keeps the index inside the table of eight names: a value of 9 gives "1.7" and -1
  // gives "1.0".
  int version = std::clamp(static_cast<int>(FDocument->Information()->Version()), 0, 7);
  return std::string("%PDF-") + kVersions[version];
}

void TdxPDFDocumentWriter::RegisterRootObjects() {
  RegisterObject(FDocument->Information());
  RegisterObject(FDocument->Catalog());
  // Without encryption, number 3 goes to the first object newly referenced during the save.
  if (FEncryption) RegisterObject(FEncryption.get());
}

void TdxPDFDocumentWriter::WriteTrailerEntries(TdxPDFDictionary& dictionary) {
  // The size is the highest number plus one, so five objects give 6, as in the table's heading. It
  // stays right because the registrations below find objects already listed and add none.
  dictionary.Add("Size", static_cast<int32_t>(WriteObjectList().Count() + 1));
  dictionary.Add("Info", MakeRef<TdxPDFWriterReference>(RegisterObject(FDocument->Information())));
  dictionary.Add("Root", MakeRef<TdxPDFWriterReference>(RegisterObject(FDocument->Catalog())));
  if (FEncryption)
    dictionary.Add("Encrypt", MakeRef<TdxPDFWriterReference>(RegisterObject(FEncryption.get())));
  // Identifiers are never encrypted, and written even when empty.
  RefPtr<TdxPDFArray> id = MakeRef<TdxPDFArray>();
  id->Add(MakeRef<TdxPDFSpecialBytes>(FDocument->ID().First));
  id->Add(MakeRef<TdxPDFSpecialBytes>(FDocument->ID().Second));
  dictionary.Add("ID", id);
}

void TdxPDFDocumentWriter::ReportProgress(int writtenCount) {
  if (!FOnProgress) return;
  // The list is still growing during the save, so its count alone would report near completion too
  // early. The source's object count serves as a lower bound, and the 1 rules out a division by
  // zero.
  int64_t total = std::max<int64_t>(
      {WriteObjectList().Count(), FDocument->Repository()->ObjectCount(), int64_t(1)});
  // Adding half the total rounds to the nearest percent: 2 of 3 gives (200 + 1) / 3 = 67.
  int percent = static_cast<int>((int64_t(writtenCount) * 100 + total / 2) / total);
  percent = std::min(percent, 100);
  // The total can grow faster than the written count. After 50 of 100, a total of 200 would make
  // object 51 only 26 percent, and the maximum keeps the report at 50.
  FCurrentProgress = std::max(FCurrentProgress, percent);
  FOnProgress(FDocument, FCurrentProgress);
}
