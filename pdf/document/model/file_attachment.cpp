/*
 * Models the files embedded in a document, from the bytes of one stream up to the list of
 * attachments shown to the user. A specification reads names and relationship from its dictionary
 * and hands the stream to its data object, which decodes only when bytes or an undeclared size are
 * asked for. FLock guards the stream, the set bytes and the sizes; decoding runs outside it on a
 * held reference. On writing, an untouched stream goes out still encoded, while bytes set in code
 * replace it. The list gathers specifications from the name tree first and page annotations
 * second, in resumable steps that share cursors and duplicate sets.
 */
#include "pdf/document/model/file_attachment.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/filters/filter_chain_reader.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/name_tree.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "platform/stream.h"

namespace {

TdxPDFDocumentRepository* RepositoryOf(TdxPDFCatalog* catalog) {
  return catalog ? catalog->GetRepository() : nullptr;
}

// The bytes of the bidirectional control character (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069) the UTF-8 text starts with, else 0:
// they would make "evil<U+202E>txt.exe" show as "evilexe.txt".
size_t BidiControlLength(std::string_view text) {
  // An index past the end gives 0, which matches no byte tested below, so a sequence cut off at
  // the end of the text is not taken for a control character.
  auto at = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
  if (at(0) == 0xD8 && at(1) == 0x9C) return 2;
  if (at(0) != 0xE2) return 0;
  const unsigned char second = at(1), third = at(2);
  // The last two bytes tell the character: U+202E is E2 80 AE, so second is 0x80 and third is
  // 0xAE, inside the AA to AE range, and the length is 3.
  if (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE)))
    return 3;
  if (second == 0x81 && third >= 0xA6 && third <= 0xA9) return 3;
  return 0;
}

}  // namespace

// TdxPDFFileSpecificationData

void TdxPDFFileSpecificationData::DoRead(TdxPDFDictionary* dictionary) {
  // The dictionary is kept beside the stream because Write copies its entries when the stream goes
  // out as read.
  FDictionary.reset(dictionary);
  FStream.reset(dictionary->StreamRef());
  // Bytes set earlier and the result of an earlier decode belong to other content, so they are
  // dropped with the old stream.
  FData.clear();
  FDecodedSize = -1;
  FDecodeFailed = false;
  FMimeType = TdxPDFUtils::ConvertToStr(dictionary->GetValue("Subtype"));
  TdxPDFDictionary* params = nullptr;
  // Damaged parameters do not cost the file: the stream is already stored, and only exceptions
  // that IsFatal picks out go on to the caller.
  try {
    params = dictionary->GetDictionary("Params");
  } catch (const std::exception&) {
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
  }
  if (!params) return;
  try {
    const int64_t size = params->GetInteger("Size", -1);
    // A negative or invalid size becomes -1, which makes Size count the stream instead. A declared
    // 0 is kept as a real size.
    FSize = TdxPDFUtils::IsIntegerValid(size) && size >= 0 ? size : -1;
    // The dates come after the size, so a date that throws leaves the size already stored.
    FCreationDate = params->GetDate("CreationDate");
    FModificationDate = params->GetDate("ModDate");
  } catch (const std::exception&) {
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
  }
}

int64_t TdxPDFFileSpecificationData::KnownSize() {
  std::lock_guard lock(FLock);
  if (FSize >= 0) return FSize;
  if (!FStream) return static_cast<int64_t>(FData.size());
  // Here -1 stands both for a stream not decoded yet and for one that failed; DecodeFailed tells
  // the two apart.
  return FDecodedSize;
}

// Takes FLock itself, and the mutex is not recursive, so callers must have released it. A negative
// size is stored as a failed decode.
void TdxPDFFileSpecificationData::Record(int64_t decodedSize) {
  std::lock_guard lock(FLock);
  FDecodedSize = decodedSize;
  FDecodeFailed = decodedSize < 0;
}

// Takes a reference to the stream under the lock and decodes after releasing it, so a long decode
// does not hold up KnownSize on another thread, and SetData can drop the stream meanwhile without
// freeing it. Nothing decoded is kept except its size.
bool TdxPDFFileSpecificationData::ReadBytes(TBytes& bytes) {
  RefPtr<TdxPDFStream> stream;
  {
    std::lock_guard lock(FLock);
    if (!FStream) {
      bytes = FData;
      return true;
    }
    stream = FStream;
  }
  try {
    bytes = stream->UncompressedDataOrAbort();
  } catch (const std::exception&) {
    // A file that does not decode has no bytes; the document stays usable.
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    bytes.clear();
    Record(-1);
    return false;
  }
  Record(static_cast<int64_t>(bytes.size()));
  return true;
}

// The result of ReadBytes is dropped, so a failed decode looks like an empty file here. A caller
// that must know the difference uses ReadBytes or DecodeFailed.
TBytes TdxPDFFileSpecificationData::Data() {
  TBytes bytes;
  ReadBytes(bytes);
  return bytes;
}

// The declared size wins without being checked against the stream. The inner scope ends the lock
// before DecodedSize, which locks FLock again.
int64_t TdxPDFFileSpecificationData::Size() {
  {
    std::lock_guard lock(FLock);
    if (FSize >= 0) return FSize;
  }
  return DecodedSize();
}

int64_t TdxPDFFileSpecificationData::DecodedSize() {
  RefPtr<TdxPDFStream> stream;
  {
    std::lock_guard lock(FLock);
    if (!FStream) return static_cast<int64_t>(FData.size());
    // A failure is remembered as well as a size, so asking again for the size of a broken stream
    // does not repeat the decode.
    if (FDecodedSize >= 0 || FDecodeFailed) return FDecodedSize;
    stream = FStream;
  }
  int64_t size = -1;
  try {
    const TdxPDFStreamFilters filters = TdxPDFStreamFilters::Create(stream->Dictionary());
    const TSharedBytes data = stream->DecryptedData();
    const int64_t cap = TdxPDFBaseLimits::MaxDecodedSize;
    // Without filters the decrypted bytes are the file itself, so their length is the answer and
    // nothing has to be decoded.
    if (filters.Count() == 0) {
      size = static_cast<int64_t>(data.size());
    } else if (auto reader = TdxPDFFilterChainReader::Create(filters, data)) {
      // The count is given the cap, and a result above it is treated as a failure. A file of
      // exactly the cap still has a size.
      size = reader->Count(cap);
      if (size > cap) size = -1;
    } else {
      // A filter that cannot decode in pieces (a predictor, an image codec).
      size = static_cast<int64_t>(stream->UncompressedDataOrAbort().size());
    }
  } catch (const std::exception&) {
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    size = -1;
  }
  Record(size);
  return size;
}

bool TdxPDFFileSpecificationData::DecodeFailed() {
  // Called for what it records, not for its result. It is DecodedSize and not Size because Size
  // would return a declared size without looking at the stream. For bytes set in code it returns
  // early and the flag stays false.
  DecodedSize();
  std::lock_guard lock(FLock);
  return FDecodeFailed;
}

void TdxPDFFileSpecificationData::SetData(TBytes data) {
  {
    std::lock_guard lock(FLock);
    FData = std::move(data);
    FDecodedSize = -1;
    FDecodeFailed = false;
    // Dropping the stream is what makes the reading methods and Write use FData from now on.
    FStream = nullptr;
    // Taken from FData, since the parameter has been moved from. It replaces the size declared for
    // the former file, which Size would otherwise go on returning.
    FSize = static_cast<int64_t>(FData.size());
  }
  // Outside the lock, so that whatever Changed sets off can ask for sizes or data without blocking
  // on FLock.
  Touch();
}

void TdxPDFFileSpecificationData::SetMimeType(std::string type) {
  // Setting the same value changes nothing: the modification date stays and the document is not
  // marked as modified.
  if (type == FMimeType) return;
  FMimeType = std::move(type);
  Touch();
}

void TdxPDFFileSpecificationData::SetCreationDate(const TdxPDFDateTime& date) {
  if (date == FCreationDate) return;
  FCreationDate = date;
  Touch();
}

void TdxPDFFileSpecificationData::Touch() {
  FModificationDate = TdxPDFDateTime::Now();
  Changed({dcModified, dcAttachments});
}

// Has two ways out: a stream still held is passed on with its encoded bytes, and otherwise the
// bytes set in code are written with parameters built from the model.
void TdxPDFFileSpecificationData::Write(TdxPDFWriterHelper& helper,
                                        TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  dictionary.AddName("Subtype", FMimeType);
  // FDictionary is set whenever FStream is, as DoRead stores both and SetData drops only the
  // stream. Subtype is left out of the copy because it was added from the model above, and the
  // length and filter entries because they belong to the encoded bytes set below.
  if (FStream) {
    // The stream goes as it was read: its filters and encoded bytes (also
    // after a read of its data, which may not have decoded).
    for (const auto& [key, value] : FDictionary->Entries())
      if (key != "Length" && key != "Filter" && key != "DecodeParms" && key != "Type" &&
          key != "Subtype")
        dictionary.Add(key, value);
    TdxPDFWriterHelper::SetStreamAsRead(dictionary, FStream.get());
    return;
  }
  TBytes data;
  {
    std::lock_guard lock(FLock);
    // A copy, because the bytes are moved into the writer's dictionary below while the model keeps
    // its own.
    data = FData;
  }
  RefPtr<TdxPDFDictionary> params = MakeRef<TdxPDFDictionary>();
  if (!data.empty()) params->Add("Size", static_cast<int64_t>(data.size()));
  if (!FCreationDate.IsNull()) params->AddDate("CreationDate", FCreationDate);
  if (!FModificationDate.IsNull()) params->AddDate("ModDate", FModificationDate);
  // With no size and no dates there is nothing to say, so no empty Params dictionary is written.
  if (params->Count() > 0) dictionary.Add("Params", params);
  dictionary.SetStreamData(TSharedBytes(std::move(data)));
}

// TdxPDFFileSpecification

TdxPDFFileSpecification::TdxPDFFileSpecification(TdxPDFObject* parent)
    : TdxPDFObject(parent),
      FData(TdxPDFObject::Create<TdxPDFFileSpecificationData>(this)),
      FAttachment(std::make_unique<TdxPDFFileAttachment>(this)) {}

TdxPDFFileSpecification::~TdxPDFFileSpecification() = default;

// Resolves the value first, then goes by its type. A string gives a specification with only a
// name, whose data object has no stream and so a size of 0; a dictionary is read in full. Null
// covers a value that resolves to nothing or to another type, so callers must check.
RefPtr<TdxPDFFileSpecification> TdxPDFFileSpecification::CreateFromValue(TdxPDFCatalog* catalog,
                                                                         TdxPDFBase* value) {
  TdxPDFDocumentRepository* repository = RepositoryOf(catalog);
  TdxPDFBase* resolved = TdxPDFNavigationUtils::Resolve(repository, value);
  if (!resolved) return nullptr;
  RefPtr<TdxPDFFileSpecification> result = TdxPDFObject::Create<TdxPDFFileSpecification>(catalog);
  if (resolved->ObjectType() == otString) {
    result->FFileName = static_cast<TdxPDFString*>(resolved)->Text();
    return result;
  }
  TdxPDFDictionary* dictionary = TdxPDFNavigationUtils::ResolveDictionary(repository, resolved);
  if (!dictionary) return nullptr;
  result->Read(dictionary);
  return result;
}

// Works in a fixed order: cut the path, drop control characters, shorten, then refuse names made
// only of dots and spaces. For example "C:\docs\..\report.pdf" gives "report.pdf", and "docs/"
// leaves nothing after the slash and gives "attachment".
std::string TdxPDFFileSpecification::MakeSafeFileName(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  std::string result;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // Testing single bytes cannot damage a longer character, since the bytes of a multi-byte UTF-8
    // sequence are all 0x80 or above.
    if (c < 0x20 || c == 0x7F) continue;
    if (const size_t length = BidiControlLength(name.substr(i))) {
      // One less than the length, because the loop's own increment steps over the last byte.
      i += length - 1;
      continue;
    }
    result += static_cast<char>(c);
  }
  if (result.size() > TdxPDFDocumentLimits::MaxAttachmentNameLength) {
    // The byte at the cut is the first one to go. If it is a continuation byte (10xxxxxx), the cut
    // moves back to the lead byte: a three-byte character starting one byte before the limit is
    // dropped whole, and the name ends one byte short of the limit.
    size_t cut = TdxPDFDocumentLimits::MaxAttachmentNameLength;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80) --cut;
    result.resize(cut);
  }
  // Last, because the steps before it can leave such a name, as when a control character is taken
  // out from between two dots. An empty name passes the test too and ends as "attachment".
  if (std::all_of(result.begin(), result.end(), [](char c) { return c == '.' || c == ' '; }))
    result.clear();
  return result.empty() ? std::string("attachment") : result;
}

std::string TdxPDFFileSpecification::FileName() const {
  // A missing name stays empty and does not become "attachment", so callers can tell that the file
  // gave none.
  return FFileName.empty() ? std::string() : MakeSafeFileName(FFileName);
}

void TdxPDFFileSpecification::SetFileName(std::string name) {
  if (name == FFileName) return;
  // Stored as given. The reduction to a base name happens each time FileName is called, and
  // OriginalFileName returns this text unchanged.
  FFileName = std::move(name);
  Changed({dcModified, dcAttachments});
}

void TdxPDFFileSpecification::SetDescription(std::string text) {
  if (text == FDescription) return;
  FDescription = std::move(text);
  Changed({dcModified, dcAttachments});
}

void TdxPDFFileSpecification::SetRelationship(TdxPDFAssociatedFileRelationship value) {
  if (value == FRelationship) return;
  FRelationship = value;
  Changed({dcModified, dcAttachments});
}

std::string_view TdxPDFFileSpecification::RelationshipName(TdxPDFAssociatedFileRelationship value) {
  switch (value) {
    case frData:
      return "Data";
    case frAlternative:
      return "Alternative";
    case frSupplement:
      return "Supplement";
    case frEncryptedPayload:
      return "EncryptedPayload";
    case frUnspecified:
      return "Unspecified";
    case frSource:
      // Source has no name here: the empty result goes with Write leaving the entry out and with
      // DoRead falling back to frSource.
      break;
  }
  return {};
}

int64_t TdxPDFFileSpecification::Size() const {
  return FData->Size();
}

void TdxPDFFileSpecification::DoRead(TdxPDFDictionary* dictionary) {
  // Read with or without /Type: files that leave it out still carry their file.
  FDictionary.reset(dictionary);
  TdxPDFDocumentRepository* repository = GetRepository();
  FDescription = TdxPDFNavigationUtils::GetText(repository, dictionary, "Desc");
  FFileSystem =
      TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "FS"));
  // The first key with a non-empty text wins, so a Unicode name in UF is preferred to the older
  // entries, and an empty UF does not hide a usable F.
  for (const char* key : {"UF", "F", "DOS", "Mac", "Unix"}) {
    FFileName = TdxPDFNavigationUtils::GetText(repository, dictionary, key);
    if (!FFileName.empty()) break;
  }
  if (TdxPDFDictionary* files =
          TdxPDFNavigationUtils::ResolveDictionary(repository, dictionary->GetValue("EF")))
    for (const char* key : {"F", "UF", "DOS", "Unix"}) {
      TdxPDFDictionary* stream =
          TdxPDFNavigationUtils::ResolveDictionary(repository, files->GetValue(key));
      // An entry that resolves to a dictionary without a stream is passed over and the next key
      // tried. Only the first stream found is read; when none is found, the data object stays
      // without one.
      if (stream && stream->StreamRef()) {
        FData->Read(stream);
        break;
      }
    }
  if (TdxPDFDictionary* item =
          TdxPDFNavigationUtils::ResolveDictionary(repository, dictionary->GetValue("CI"))) {
    TdxPDFBase* index = TdxPDFNavigationUtils::GetEntry(repository, item, "Index");
    // Any type other than an integer counts as 0.
    FIndex = index && index->ObjectType() == otInteger ? TdxPDFUtils::ConvertToInt(index) : 0;
  }
  const std::string relationship = TdxPDFUtils::ConvertToStr(
      TdxPDFNavigationUtils::GetEntry(repository, dictionary, "AFRelationship"));
  // Set before the search, so a missing or unknown name ends as frSource and not as the value of
  // an earlier read.
  FRelationship = frSource;
  for (auto value : {frData, frAlternative, frSupplement, frEncryptedPayload, frUnspecified})
    if (relationship == RelationshipName(value)) FRelationship = value;
}

// The entries read from the file go in first and the model's own after them, so keys that this
// class does not know survive a save.
void TdxPDFFileSpecification::Write(TdxPDFWriterHelper& helper,
                                    TdxPDFWriterDictionary& dictionary) {
  // Entries the model does not read go as they were read.
  if (FDictionary)
    for (const auto& [key, value] : FDictionary->Entries()) dictionary.Add(key, value);
  TdxPDFObject::Write(helper, dictionary);
  if (!FDescription.empty()) dictionary.Add("Desc", TdxPDFString::CreateFromText(FDescription));
  if (!FFileSystem.empty()) dictionary.AddName("FS", FFileSystem);
  if (!FFileName.empty()) {
    if (!FDictionary || !FDictionary->Contains("F"))
      dictionary.Add("F", TdxPDFString::CreateFromText(FFileName));
    // DoRead looks at UF before the other keys, so a name written here is the one found when the
    // document is read again.
    dictionary.Add("UF", TdxPDFString::CreateFromText(FFileName));
  }
  if (FRelationship != frSource)
    dictionary.AddName("AFRelationship", RelationshipName(FRelationship));
  RefPtr<TdxPDFWriterDictionary> files = helper.CreateDictionary();
  // The data object is referenced, not written inline; it writes its stream through its own Write.
  // F is also the first key DoRead tries in this dictionary.
  files->AddReference("F", static_cast<TdxPDFObject*>(FData.get()));
  dictionary.Add("EF", files);
}

// TdxPDFFileAttachment

TBytes TdxPDFFileAttachment::ReadData() const {
  TdxPDFFileSpecificationData* data = FSpecification->FileData();
  if (!data) return {};
  TBytes bytes;
  // A failed decode must not pass as an empty file, so it is raised here, where Data would return
  // no bytes.
  if (!data->ReadBytes(bytes)) TdxPDFUtils::RaiseException(ReadError());
  return bytes;
}

// Only builds the text: it does not test whether the file can be read, so it has meaning only
// after a failed read.
std::string TdxPDFFileAttachment::ReadError() const {
  return "The attached file " + FileName() +
         " cannot be read: its data is damaged or larger than can be decoded";
}

void TdxPDFFileAttachment::SaveToFile(const std::string& path) const {
  const TBytes data = ReadData();
  TFileStream stream(path, TFileMode::fmCreate);
  stream.WriteBytes(data);
}

// TdxPDFFileAttachmentList

namespace {

// Whether the element of a page's /Annots may be a file attachment, told from
// its bytes in the file without parsing it.
bool MayBeFileAttachment(TdxPDFDocumentRepository* repository, TdxPDFBase* element) {
  // Only a reference has an object number to look up, so direct elements always pass. A pass is no
  // proof: RefreshSome still checks the annotation's Subtype.
  return element->ObjectType() != otIndirectReference || !repository ||
         repository->MayHold(element->Number(), "FileAttachment");
}

}  // namespace

// Clearing FStarted makes RefreshSome put its cursors back to the beginning. The items and the
// sets of things already seen are kept, which is why a second pass adds only what is new.
void TdxPDFFileAttachmentList::Refresh() {
  FStarted = false;
  while (!RefreshSome(std::numeric_limits<size_t>::max())) {
  }
}

// Each tree key, page and annotation costs one unit, skipped ones too. With a budget of 10, 4
// keys, a first page of 3 annotations and a second of 5, the call spends 4, then 1 and 3, then 1
// for the second page and 1 for its first annotation; the next call goes on at that page's
// annotation 1.
bool TdxPDFFileAttachmentList::RefreshSome(size_t budget) {
  // A detached list counts as read, which also ends the loop in Refresh.
  if (!FCatalog) return FRead = true;
  TdxPDFEmbeddedFileSpecificationTree& tree =
      FCatalog->DocumentNames()->EmbeddedFileSpecifications();
  if (!FStarted) {
    FStarted = true;
    FRead = false;
    // A copy of the keys, so that FNextKey still points at the same place if the tree changes
    // between two calls.
    FKeys = tree.Keys();
    FNextKey = 0;
    FNextPage = 0;
    FPageStarted = false;
    FPageAnnotations.clear();
    FPageListed = nullptr;
  }
  for (; FNextKey < FKeys.size() && budget > 0; ++FNextKey, --budget) {
    const std::string& key = FKeys[FNextKey];
    const int32_t number = TdxPDFNavigationUtils::ReferenceNumber(tree.GetRawValue(key));
    // Remembered so that an annotation pointing at the same object further down is not listed as a
    // second attachment.
    if (TdxPDFUtils::IsIntegerValid(number)) FNumbers.insert(number);
    if (TdxPDFFileSpecification* specification = tree.GetValue(key))
      if (FHeld.insert(specification).second) {
        FItems.emplace_back(specification);
        // FPageIndexes runs parallel to FItems: each push, and each erase in Remove, must be done
        // on both.
        FPageIndexes.push_back(-1);
      }
  }
  // File attachment annotations: one specification per annotation dictionary.
  TdxPDFPageList* pages = FCatalog->Pages();
  while (FNextPage < pages->Count() && budget > 0) {
    if (!FPageStarted) {
      --budget;
      TdxPDFPage* page = nullptr;
      // A page that cannot be loaded is stepped over, at the cost of one unit, so one damaged page
      // does not stop the pages after it from being read.
      try {
        page = pages->GetPage(FNextPage);
      } catch (const std::exception&) {
        if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
      }
      if (!page) {
        ++FNextPage;
        continue;
      }
      FPageStarted = true;
      FNextAnnotation = 0;
      // Kept in a field because a later call can resume in the middle of this page without
      // fetching it again.
      FRepository = page->GetRepository();
      // A list not loaded yet is read from the page's own array (no page
      // data is made for it), the bytes of each element looked at first:
      // one that cannot be an attachment is not parsed.
      RefPtr<TdxPDFPageData> data = page->LoadedPageData();
      if (data && data->AnnotationsLoaded())
        FPageAnnotations = data->Annotations();
      else
        FPageListed = TdxPDFPageData::ListedAnnotationArray(page->Dictionary());
    }
    TdxPDFDocumentRepository* repository = FRepository;
    const size_t count =
        FPageListed ? static_cast<size_t>(FPageListed->Count()) : FPageAnnotations.size();
    for (; FNextAnnotation < count && budget > 0; ++FNextAnnotation, --budget) {
      TdxPDFDictionary* annotation = nullptr;
      if (FPageListed) {
        TdxPDFBase* element = FPageListed->GetElement(static_cast<int>(FNextAnnotation));
        if (!element || !MayBeFileAttachment(repository, element)) continue;
        annotation = TdxPDFPageData::ListedAnnotation(repository, element);
      } else {
        annotation = FPageAnnotations[FNextAnnotation].get();
      }
      if (!annotation) continue;
      if (TdxPDFUtils::ConvertToStr(annotation->GetValue("Subtype")) != "FileAttachment") continue;
      // Entered before the specification is read, so an annotation without a usable one is not
      // tried again. Remove leaves the entry in place, so a later Refresh does not bring back an
      // attachment taken out of the list while its annotation is the same object.
      if (!FAnnotations.emplace(annotation, RefPtr<TdxPDFDictionary>(annotation)).second) continue;
      // A file specification the tree (or another annotation) holds already is one attachment.
      const int32_t number = TdxPDFNavigationUtils::ReferenceNumber(annotation->GetValue("FS"));
      // A specification written directly in the annotation has no object number to compare, so for
      // it the check on the annotation above is the only one.
      if (TdxPDFUtils::IsIntegerValid(number) && !FNumbers.insert(number).second) continue;
      RefPtr<TdxPDFFileSpecification> specification =
          TdxPDFFileSpecification::CreateFromValue(FCatalog, annotation->GetValue("FS"));
      if (!specification) continue;
      FHeld.insert(specification.get());
      FItems.push_back(specification);
      FPageIndexes.push_back(FNextPage);
    }
    // Elements are left, so the budget ran out inside this page. The page's list and cursor stay
    // as they are for the next call.
    if (FNextAnnotation < count) break;
    FPageStarted = false;
    FPageAnnotations.clear();
    FPageListed = nullptr;
    ++FNextPage;
  }
  FRead = FNextKey >= FKeys.size() && FNextPage >= pages->Count();
  if (FRead) {
    // The next RefreshSome therefore begins a new pass and sets FRead back to false, so a caller
    // reading in parts should stop once it gets true.
    FStarted = false;
    FKeys.clear();
  }
  return FRead;
}

// Compares addresses one by one. An attachment that is not in the list gives -1 as well, the same
// answer as for one from the tree.
int TdxPDFFileAttachmentList::PageIndexOf(const TdxPDFFileAttachment* attachment) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Attachment() == attachment) return FPageIndexes[i];
  return -1;
}

void TdxPDFFileAttachmentList::Remove(TdxPDFFileAttachment* attachment) {
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i]->Attachment() != attachment) continue;
    // The list may hold the last reference, and the specification owns the attachment passed in,
    // so this one keeps both alive until the tree has been searched.
    RefPtr<TdxPDFFileSpecification> specification = FItems[i];
    FHeld.erase(specification.get());
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
    FPageIndexes.erase(FPageIndexes.begin() + static_cast<std::ptrdiff_t>(i));
    // The catalog is marked as changed only when the tree held the specification. One that came
    // from an annotation just leaves the list.
    if (FCatalog &&
        FCatalog->DocumentNames()->EmbeddedFileSpecifications().Remove(specification.get()))
      FCatalog->Changed({dcModified, dcAttachments});
    return;
  }
}
