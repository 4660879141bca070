/*
 * Keeps the numbered objects of one PDF document and reads them from the file when they are asked
 * for. LookupObject takes the table's entry for a number and, by its kind, reads the object at its
 * offset, from bytes in memory or out of an object stream. ParseObjectData parses and decrypts the
 * first two kinds and puts the result in the table, so later look-ups find it ready. Where an
 * offset is wrong, a search of the file takes over. A recursive lock guards the table, and a
 * number is marked while it is read, so that a cycle ends in null.
 */
#include "pdf/document/repository/document_repository.h"

#include <limits>

#include <algorithm>
#include <cstring>
#include <exception>

#include "imaging/image_filters.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/parser/document_parser.h"
#include "pdf/base/parser/encrypted_structure_parser.h"
#include "pdf/base/security/pdf_encryption_info.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/object_factory.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/repository/document_repository_parent.h"
#include "pdf/document/repository/reader_dictionary.h"
#include "pdf/document/repository/reader_object_stream.h"
#include "pdf/document/repository/repository_fonts.h"
#include "pdf/document/repository/resolved_object_table.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "platform/stream.h"
#include "platform/temporary_folder.h"

namespace {

// False as well when the stream has no dictionary or its Type is not a name.
bool HasType(const TdxPDFStream* stream, std::string_view type) {
  auto* name =
      stream->Dictionary() ? PDFCast<TdxPDFName>(stream->Dictionary()->GetValue("Type")) : nullptr;
  return name && name->Value() == type;
}

// Searches the raw bytes before any parsing or decryption, so a match may lie anywhere in them.
bool Mentions(const TSharedBytes& data, std::string_view text) {
  return memmem(data.data(), data.size(), text.data(), text.size()) != nullptr;
}

}  // namespace

TdxPDFDocumentRepository::TdxPDFDocumentRepository()
    : TdxPDFDocumentRepository(std::make_unique<TMemoryStream>()) {}

// Members are initialised in the order the class declares them. FParser takes the raw pointer of
// FStream, so FStream has to be declared before it. A null stream is replaced by an empty memory
// stream; a null document means that no one is told of changes.
TdxPDFDocumentRepository::TdxPDFDocumentRepository(std::unique_ptr<TStream> stream,
                                                   IdxPDFRepositoryDocument* document)
    : FDocument(document),
      FFolder(std::make_unique<TTemporaryFolder>("qvpdf-")),
      FParent(TdxPDFObject::Create<TdxPDFDocumentRepositoryParent>(nullptr, this)),
      FStream(stream ? std::move(stream) : std::make_unique<TMemoryStream>()),
      FParser(MakeRef<TdxPDFDocumentParser>(this, FStream.get())),
      FResolvedObjects(std::make_unique<TdxPDFResolvedObjectTable>()),
      FImageDataStorage(std::make_unique<TdxPDFDocumentImageDataStorage>(300)),
      FFontStorage(TdxPDFRepositoryFonts::CreateStorage(*this)) {}

TdxPDFDocumentRepository::~TdxPDFDocumentRepository() {
  if (FFontStorage) FFontStorage->Close();
  // Images that outlive the repository must not tell a gone store about it.
  FImageDataStorage->Clear();
  // A model object that outlives the repository must not reach it through its root.
  FParent->SetRepository(nullptr);
  // Parsed streams point at the security handler: they go first.
  FResolvedObjects->Release();
  // Has to come while the table still has its entries, since it walks them.
  ReleaseObjects();
  FObjectHolder.clear();
}

// Containers are emptied, not freed: one that somebody still holds stays valid, but lets go of
// everything it held.
void TdxPDFDocumentRepository::ReleaseObjects() {
  // By kind, not by cast: a table of many thousand objects is released at
  // every close. Only arrays, streams and dictionaries (and their subclasses)
  // report those kinds; model objects report none of them.
  auto empty = [](TdxPDFBase* object) {
    switch (object->ObjectType()) {
      case otArray:
        static_cast<TdxPDFArray*>(object)->Clear();
        break;
      case otStream:
        // Just the dictionary is emptied; the stream object itself is left in place.
        if (TdxPDFDictionary* dictionary = static_cast<TdxPDFStream*>(object)->Dictionary())
          dictionary->Clear();
        break;
      case otDictionary:
        static_cast<TdxPDFDictionary*>(object)->Clear();
        break;
      default:
        break;
    }
  };
  FReferences->ReleaseEach([&empty](TdxPDFReferencedObject* entry) {
    auto* object = dynamic_cast<TdxPDFBase*>(entry);
    if (!object) return;
    // Objects inside an object stream have no entry of their own that holds them, merely an
    // element naming the stream and an index, so they are reached through the stream. Places that
    // could not be read are null.
    if (object->ObjectType() == otObjectStream) {
      for (const auto& item : static_cast<TdxPDFReaderObjectStream*>(object)->Objects())
        if (item) empty(item.get());
    } else {
      empty(object);
    }
  });
}

TdxPDFObject* TdxPDFDocumentRepository::Parent() const {
  return FParent.get();
}

const std::string& TdxPDFDocumentRepository::FolderName() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FFolder->Path();
}

void TdxPDFDocumentRepository::RemoveFolder() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  FFolder->Remove();
}

bool TdxPDFDocumentRepository::IsObjectBeingParsed(int32_t number) const {
  // Parsing runs under the lock, so only the thread that holds it can be parsing.
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return TdxPDFCustomRepository::IsObjectBeingParsed(number);
}

// Returns the finished object for a number, reading it if the table still has a placeholder. The
// pointer is not counted; whoever keeps it must take a reference.
TdxPDFReferencedObject* TdxPDFDocumentRepository::LookupObject(int32_t number) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TdxPDFReferencedObject* entry = FReferences->GetItem(number);
  // A missing number may lie in an object stream that a scan of the file has found. Comparing scan
  // counts makes the expansion run once for each new scan, not for each missing number.
  if (!entry && FExpandedScan != FParser->ScanCount()) {
    ExpandScannedObjectStreams();
    entry = FReferences->GetItem(number);
  }
  auto* object = dynamic_cast<TdxPDFBase*>(entry);
  // Covers a missing number too: the cast of null is null, and null is returned.
  if (!object) return entry;
  switch (object->ObjectType()) {
    case otIndirectReference:
      return ReadReference(number, static_cast<TdxPDFReference*>(object));
    case otStreamElement:
      return ReadStreamElement(number, static_cast<TdxPDFStreamElement*>(object));
    case otIndirectObject:
      return ParseIndirectObject(number, static_cast<TdxPDFIndirectObject*>(object));
    default:
      return entry;
  }
}

TdxPDFBase* TdxPDFDocumentRepository::ReadReference(int32_t number, TdxPDFReference* reference) {
  if (reference->IsFree()) return nullptr;
  TdxPDFParseObjectScope scope(*this, number);
  // The number is already being read further up the call chain, as when stream 5 gives its Length
  // as a reference to object 5. Null ends the recursion.
  if (!scope.Entered()) return nullptr;
  // ParseObjectData puts the new object in this entry's place, which may drop the table's
  // reference to the entry before this method is done with it.
  RefPtr<TdxPDFReference> hold(reference);
  // An entry that points elsewhere: the object's newest header anywhere in the file.
  if (!FParser->IsValidReference(*reference))
    return ReadMisplacedObject(number, reference->Generation());
  int32_t headerNumber = 0, generation = 0;
  TSharedBytes data = FParser->ReadObjectView(headerNumber, generation, reference->Offset());
  // The object is filed under the number asked for, but takes the generation of the header found
  // in the file, which the decrypting parser is given.
  return ParseObjectData(number, generation, data);
}

// Finds an object by searching the file for its header. Offsets found are remembered by number, so
// a later read goes straight to the place; null when the file has no such header.
TdxPDFBase* TdxPDFDocumentRepository::ReadMisplacedObject(int32_t number, int32_t generation) {
  auto it = FXReferences.find(number);
  if (it == FXReferences.end()) {
    int64_t found = 0;
    if (!FParser->TryFindObjectOffset(number, generation, found)) return nullptr;
    it = FXReferences.emplace(number, found).first;
  }
  int32_t headerNumber = 0, headerGeneration = 0;
  TSharedBytes data = FParser->ReadObjectView(headerNumber, headerGeneration, it->second);
  return ParseObjectData(number, headerGeneration, data);
}

// Reads an object whose bytes are already in memory. The entry says whether they are stored
// unencrypted, whatever the document's encryption.
TdxPDFBase* TdxPDFDocumentRepository::ParseIndirectObject(int32_t number,
                                                          TdxPDFIndirectObject* object) {
  TdxPDFParseObjectScope scope(*this, number);
  if (!scope.Entered()) return nullptr;
  RefPtr<TdxPDFIndirectObject> hold(object);
  return ParseObjectData(number, object->Generation(), TSharedBytes(object->Data()),
                         object->InTheClear());
}

// Parses one object and puts it in the table under the number, which must be valid, or the table
// would not take it and nothing would hold the returned pointer. Data that gives no object raises
// the abort exception instead of returning null.
TdxPDFBase* TdxPDFDocumentRepository::ParseObjectData(int32_t number, int32_t generation,
                                                      const TSharedBytes& data, bool inTheClear) {
  // The /Encrypt dictionary itself is stored in the clear.
  bool decrypt = FEncryptionInfo && !inTheClear && number != FEncryptionDictionaryNumber;
  RefPtr<TdxPDFStructureParser> parser =
      decrypt ? MakeRef<TdxPDFEncryptedStructureParser>(this, number, generation)
              : MakeRef<TdxPDFStructureParser>(this);
  RefPtr<TdxPDFBase> object = parser->ReadObject(data);
  if (!object) TdxPDFUtils::Abort();
  if (auto* stream = PDFCast<TdxPDFStream>(object.get())) {
    if (inTheClear) {
      // A stream decrypts its bytes through the handler set on it, so the plain parser alone is
      // not enough: the handler has to come off too.
      stream->SetEncryptionInfo(nullptr);
    } else if (HasType(stream, "XRef")) {
      // A cross-reference stream is never encrypted: it is read again in the clear.
      if (decrypt && Mentions(data, "XRef")) {
        // The first reading has already put the strings of the dictionary, such as those in ID,
        // through decryption, so clearing the handler would not bring them back.
        parser = MakeRef<TdxPDFStructureParser>(this);
        object = parser->ReadObject(data);
        if (!object) TdxPDFUtils::Abort();
        stream = PDFCast<TdxPDFStream>(object.get());
      }
      // The second reading may give something other than a stream, hence the check.
      if (stream) stream->SetEncryptionInfo(nullptr);
    } else if (decrypt && HasType(stream, "Metadata") && !FEncryptionInfo->EncryptMetadata()) {
      // Applies to the stream's bytes; the strings in its dictionary were decrypted by the parser
      // and stay so.
      stream->SetEncryptionInfo(nullptr);
    }
  } else if (auto* dictionary = PDFCast<TdxPDFDictionary>(object.get());
             decrypt && dictionary && dictionary->Contains("ByteRange") &&
             dictionary->Contains("Contents")) {
    // A signature's value is stored in the clear: it is taken from a clear reading.
    RefPtr<TdxPDFBase> clear = MakeRef<TdxPDFStructureParser>(this)->ReadObject(data);
    // Just Contents is taken over, and just when it is a string. Other strings, such as Reason,
    // keep their decrypted form from the first reading.
    if (auto* clearDictionary = PDFCast<TdxPDFDictionary>(clear.get()))
      if (TdxPDFBase* contents = clearDictionary->GetValue("Contents");
          contents && contents->ObjectType() == otString)
        dictionary->Add("Contents", RefPtr<TdxPDFBase>(contents));
  }
  object->SetGeneration(generation);
  // From here the table holds the object, so the raw pointer returned outlives the local
  // reference.
  ReplaceObject(number, object.get());
  return object.get();
}

TdxPDFBase* TdxPDFDocumentRepository::ReadStreamElement(int32_t number,
                                                        TdxPDFStreamElement* element) {
  // Marked while its object stream is found, so that two object streams said to
  // lie inside each other end here.
  TdxPDFParseObjectScope scope(*this, number);
  if (!scope.Entered()) return nullptr;
  // Finding the object stream can read other objects and change the table, so the element is held
  // until its index has been used.
  RefPtr<TdxPDFStreamElement> hold(element);
  TdxPDFReaderObjectStream* objectStream = ObjectStreamOf(element);
  // Without its object stream the object may still stand in the file on its own.
  if (!objectStream) return ReadMisplacedObject(number, 0);
  // The number counts for more than the index. If index 3 holds object 40 and 41 is wanted, the
  // other places are searched for 41; if none has it, the object at index 3 is given. An index out
  // of range then throws. The table keeps the element, so later look-ups come this way again.
  return objectStream->GetObject(element->Index(), number);
}

// Gives the object stream an element lies in, building it on first use. It takes the place of the
// plain stream in the table, so the objects inside are parsed once for all elements. Null when the
// number has no entry or is not a stream.
TdxPDFReaderObjectStream* TdxPDFDocumentRepository::ObjectStreamOf(TdxPDFStreamElement* element) {
  const int32_t streamNumber = element->Number();
  TdxPDFReferencedObject* entry = FReferences->GetItem(streamNumber);
  if (!entry) return nullptr;
  if (auto* objectStream = dynamic_cast<TdxPDFReaderObjectStream*>(entry)) return objectStream;
  TdxPDFStream* stream = dynamic_cast<TdxPDFStream*>(entry);
  if (!stream) {
    try {
      stream = GetStream(streamNumber);
    } catch (const EInvalidCast&) {
      stream = nullptr;
    }
  }
  if (!stream) return nullptr;
  stream->EnsureNumber(streamNumber);
  RefPtr<TdxPDFReaderObjectStream> created =
      MakeRef<TdxPDFReaderObjectStream>(this, streamNumber, stream);
  Add(streamNumber, created.get(), true);
  // The table's reference keeps the new object stream alive once the local one is gone.
  return created.get();
}

// Tells without parsing the object whether it could contain the bytes. False is a firm no; true
// just means that the object has to be read to know, and is the answer whenever the look fails.
// Raw bytes are searched, so it suits names, which PDF encryption leaves readable, and not
// encrypted strings.
bool TdxPDFDocumentRepository::MayHold(int32_t number, std::string_view bytes) {
  auto holds = [bytes](std::string_view text) {
    // A name may be written with escapes, as /Fo#6Et for Font, and would be missed by a plain
    // search. Text with a # in it therefore counts as a possible match.
    return text.find(bytes) != std::string_view::npos || text.find('#') != std::string_view::npos;
  };
  std::lock_guard<std::recursive_mutex> lock(FLock);
  auto* object = dynamic_cast<TdxPDFBase*>(FReferences->GetItem(number));
  if (!object) return true;
  bool result = true;
  TdxPDFUtils::RunOptional([&] {
    switch (object->ObjectType()) {
      case otIndirectReference: {
        auto* reference = static_cast<TdxPDFReference*>(object);
        if (reference->IsFree()) {
          // A free entry has no object, so nothing can be found in it.
          result = false;
        } else if (FParser->IsValidReference(*reference)) {
          int32_t headerNumber = 0, generation = 0;
          TSharedBytes data =
              FParser->ReadObjectView(headerNumber, generation, reference->Offset());
          result = holds({reinterpret_cast<const char*>(data.data()), data.size()});
        }
        break;
      }
      case otStreamElement: {
        // Marked as a look-up of the number is, against object streams inside each other.
        TdxPDFParseObjectScope scope(*this, number);
        if (!scope.Entered()) break;
        auto* element = static_cast<TdxPDFStreamElement*>(object);
        if (TdxPDFReaderObjectStream* objectStream = ObjectStreamOf(element))
          result = objectStream->MayHold(element->Index(), number, bytes);
        break;
      }
      // Objects already parsed have no raw text to search here, so the answer stays true.
      default:
        break;
    }
  });
  return result;
}

void TdxPDFDocumentRepository::ExpandScannedObjectStreams() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (FExpandedScan == FParser->ScanCount()) return;
  // Set before the loop: GetStream below can look up a missing number and come back here, and the
  // check above then returns at once.
  FExpandedScan = FParser->ScanCount();
  for (const auto& scanned : FParser->ScannedObjectStreams()) {
    // Only the object that still holds its number: a later revision of the number replaced it.
    auto* slot = dynamic_cast<TdxPDFReference*>(FReferences->GetItem(scanned.Number));
    // The kind is compared as well as the class, since other kinds of entry may share the class; a
    // different offset means another revision holds the number.
    if (!slot || slot->ObjectType() != otIndirectReference || slot->Offset() != scanned.Offset)
      continue;
    RefPtr<TdxPDFReaderObjectStream> objectStream;
    // A stream that cannot be read is passed over, and the others are still expanded.
    TdxPDFUtils::RunOptional([&] {
      if (TdxPDFStream* stream = GetStream(scanned.Number))
        objectStream = MakeRef<TdxPDFReaderObjectStream>(this, scanned.Number, stream);
    });
    if (!objectStream) continue;
    Add(scanned.Number, objectStream.get(), true);
    const std::vector<int32_t>& numbers = objectStream->ObjectNumbers();
    for (size_t i = 0; i < numbers.size(); ++i) {
      int32_t number = numbers[i];
      if (!TdxPDFUtils::IsIntegerValid(number)) continue;
      // Top-level objects win; of two object streams the later one in the file does.
      auto* existing = dynamic_cast<TdxPDFBase*>(FReferences->GetItem(number));
      // With object 12 in streams 20 and 31, scanned in that order, the element for 20 is added
      // first and then replaced by the one for 31. If 12 also stands in the file on its own, that
      // entry stays.
      if (FReferences->ContainsKey(number) &&
          !(existing && existing->ObjectType() == otStreamElement))
        continue;
      // The index counts unreadable places too, because ObjectNumbers keeps them as undefined;
      // skipping them would shift the later ones.
      Add(number, new TdxPDFStreamElement(scanned.Number, static_cast<int32_t>(i)), true);
    }
  }
}

// Lists the numbers from the last object of the last stream back to the first, without removing
// repeats: streams holding 4, 5 and then 5, 9 give 9, 5, 5, 4. The first time a number appears is
// thus its latest place.
std::vector<int32_t> TdxPDFDocumentRepository::ScannedObjectStreamMembers() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  ExpandScannedObjectStreams();
  std::vector<int32_t> result;
  const auto& scanned = FParser->ScannedObjectStreams();
  for (auto stream = scanned.rbegin(); stream != scanned.rend(); ++stream) {
    auto* objectStream =
        dynamic_cast<TdxPDFReaderObjectStream*>(FReferences->GetItem(stream->Number));
    // Skips streams that could not be expanded or whose number another object has taken.
    if (!objectStream) continue;
    const std::vector<int32_t>& numbers = objectStream->ObjectNumbers();
    for (auto number = numbers.rbegin(); number != numbers.rend(); ++number)
      if (TdxPDFUtils::IsIntegerValid(*number)) result.push_back(*number);
  }
  return result;
}

void TdxPDFDocumentRepository::Clear() {
  // The model objects go first, outside the repository's lock: releasing a
  // form's content takes the form's lock, which comes before the repository's.
  FResolvedObjects->Release();
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // Walks the table, so it comes before the base class clears it.
  ReleaseObjects();
  TdxPDFCustomRepository::Clear();
  FObjectHolder.clear();
  if (FFontStorage) FFontStorage->Clear();
}

RefPtr<TdxPDFDictionary> TdxPDFDocumentRepository::CreateDictionary() {
  return CreateReaderDictionary();
}

RefPtr<TdxPDFReaderDictionary> TdxPDFDocumentRepository::CreateReaderDictionary() {
  return MakeRef<TdxPDFReaderDictionary>(this);
}

IdxPDFEncryptionInfo* TdxPDFDocumentRepository::GetEncryptionInfo() {
  return FEncryptionInfo.get();
}

// Null also for a dictionary that is not a reader dictionary.
TdxPDFReaderDictionary* TdxPDFDocumentRepository::GetDictionary(int32_t number) {
  return dynamic_cast<TdxPDFReaderDictionary*>(TdxPDFCustomRepository::GetDictionary(number));
}

bool TdxPDFDocumentRepository::TryGetDictionary(int32_t number,
                                                TdxPDFReaderDictionary*& dictionary) {
  dictionary = GetDictionary(number);
  return dictionary != nullptr;
}

bool TdxPDFDocumentRepository::TryGetObject(int32_t number, TdxPDFBase*& object) {
  object = GetObject(number);
  return object != nullptr;
}

// Looks at the table as it stands and reads nothing: a number whose entry is still a placeholder
// or a parsed value gives false.
bool TdxPDFDocumentRepository::TryGetResolvedObject(int32_t number, TdxPDFObject*& object) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  object = dynamic_cast<TdxPDFObject*>(FReferences->GetItem(number));
  return object != nullptr;
}

bool TdxPDFDocumentRepository::TryGetStream(int32_t number, TdxPDFStream*& stream) {
  // Goes through GetObject and a cast, so an object of another kind gives false, where GetStream
  // would raise EInvalidCast.
  stream = PDFCast<TdxPDFStream>(GetObject(number));
  return stream != nullptr;
}

// Follows a reference by its number and takes a stream's own dictionary, so callers need not care
// which of the three forms they have. Anything else gives null.
TdxPDFDictionary* TdxPDFDocumentRepository::TryGetAsDictionary(TdxPDFBase* object) {
  if (!object) return nullptr;
  if (object->ObjectType() == otIndirectReference)
    return TdxPDFCustomRepository::GetDictionary(object->Number());
  if (auto* stream = PDFCast<TdxPDFStream>(object)) return stream->Dictionary();
  return PDFCast<TdxPDFDictionary>(object);
}

// A missing object, one of another kind and an empty string all give an empty result.
std::string TdxPDFDocumentRepository::GetString(int32_t number) {
  TdxPDFBase* object = GetObject(number);
  if (object && object->ObjectType() == otString)
    return static_cast<TdxPDFString*>(object)->Value();
  return {};
}

int TdxPDFDocumentRepository::ObjectCount() const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FReferences->Count();
}

std::vector<int32_t> TdxPDFDocumentRepository::ObjectNumbers() const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  std::vector<int32_t> numbers = FReferences->Keys();
  // Ascending order, whatever order the table keeps its keys in.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

bool TdxPDFDocumentRepository::Names(int32_t number) const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // A row is looked at as it is: nothing is made of it.
  TdxPDFCrossReferenceRow row;
  if (FReferences->TryGetRow(number, row)) return row.Kind != TdxPDFCrossReferenceRow::rkFree;
  TdxPDFReferencedObject* entry = nullptr;
  if (!FReferences->TryGetValue(number, entry)) return false;
  auto* reference = dynamic_cast<TdxPDFReference*>(entry);
  // Any entry that is not a reference counts as naming an object; a reference counts unless it is
  // marked free.
  return !reference || !reference->IsFree();
}

void TdxPDFDocumentRepository::AddStreamElement(int32_t number, TdxPDFStreamElement* element) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // The last argument is false here, whereas calls that must take over an existing entry pass
  // true.
  Add(number, element, false);
}

// The sum is made in 64 bits, so the check itself cannot overflow: 2147483646 and 1 give
// 2147483647, while one more throws.
int32_t TdxPDFDocumentRepository::NumberAfter(int64_t number, int64_t count) {
  // A file may number an object 2^31 - 1: counting on from there would wrap
  // round to numbers the file holds (its catalog among them).
  if (number + count > std::numeric_limits<int32_t>::max())
    throw EdxPDFException("The document has no object numbers left for new objects.");
  return static_cast<int32_t>(number + count);
}

int32_t TdxPDFDocumentRepository::AddSlot(TdxPDFBase* object) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // Object 0 heads the list of free objects in a file; numbers start at 1.
  int32_t number = std::max(NumberAfter(MaxObjectNumber()), 1);
  // With a null object the number is returned but nothing is stored, so it is not reserved: a
  // second call before anything is added gives the same number.
  if (object) {
    object->SetNumber(number);
    Add(number, object, true);
  }
  return number;
}

void TdxPDFDocumentRepository::ReplaceObject(int32_t number, TdxPDFBase* object) {
  // Null and invalid numbers are ignored without an error.
  if (!object || !TdxPDFUtils::IsIntegerValid(number)) return;
  std::lock_guard<std::recursive_mutex> lock(FLock);
  object->SetNumber(number);
  // A stream's dictionary carries the number too, before any reader shares it.
  if (auto* stream = PDFCast<TdxPDFStream>(object); stream && stream->Dictionary())
    stream->Dictionary()->SetNumber(number);
  Add(number, object, true);
}

// Leaves just the entries that point into object streams. Everything found by file offset goes,
// along with objects already read.
void TdxPDFDocumentRepository::RemoveCorruptedObjects() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  for (int32_t number : FReferences->Keys()) {
    TdxPDFCrossReferenceRow row;
    // A row still in its raw form is judged by its kind, without first making an entry of it.
    if (FReferences->TryGetRow(number, row)) {
      if (row.Kind != TdxPDFCrossReferenceRow::rkInObjectStream) FReferences->Remove(number);
      continue;
    }
    auto* object = dynamic_cast<TdxPDFBase*>(FReferences->GetItem(number));
    if (!object || object->ObjectType() != otStreamElement) FReferences->Remove(number);
  }
}

void TdxPDFDocumentRepository::RemoveObject(TdxPDFBase* object) {
  if (!object) return;
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // The table and the holder may have the last references; this one keeps the object alive until
  // both have been dealt with.
  RefPtr<TdxPDFBase> hold(object);
  // The entry is removed only if it is this very object. Another object that has since taken the
  // number stays.
  if (FReferences->GetItem(object->Number()) == object) Remove(object->Number());
  ReleaseObject(object);
}

// Not a mere check: entries whose offset does not lead to their object are removed, and false
// tells that at least one was. The loop goes on after the first, so one call deals with them all.
bool TdxPDFDocumentRepository::IsValidReferences() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  bool result = true;
  for (int32_t number : FReferences->Keys()) {
    auto* reference = dynamic_cast<TdxPDFReference*>(FReferences->GetItem(number));
    if (!reference || reference->ObjectType() != otIndirectReference || !reference->IsSlot() ||
        reference->IsFree() || reference->Offset() == 0)
      continue;
    if (!FParser->IsValidReference(*reference)) {
      FReferences->Remove(number);
      result = false;
    }
  }
  return result;
}

void TdxPDFDocumentRepository::HoldObject(TdxPDFReferencedObject* object) {
  if (!object) return;
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // Repeats are not filtered: an object held twice must be released twice, since ReleaseObject
  // drops one holding at a time.
  FObjectHolder.emplace_back(object);
}

void TdxPDFDocumentRepository::ReleaseObject(TdxPDFReferencedObject* object) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  auto it = std::find_if(FObjectHolder.begin(), FObjectHolder.end(),
                         [object](const auto& held) { return held.get() == object; });
  if (it != FObjectHolder.end()) FObjectHolder.erase(it);
}

void TdxPDFDocumentRepository::ReadEncryptionInfo(TdxPDFDictionary* dictionary,
                                                  const TdxPDFDocumentID& documentID) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // Cleared before the new handler is made, so anything read meanwhile is not decrypted with the
  // old one. With a null dictionary it stays cleared and the document counts as unencrypted.
  FEncryptionInfo = nullptr;
  FEncryptionDictionaryNumber = dxPDFUndefinedNumber;
  if (!dictionary) return;
  FEncryptionInfo = MakeRef<TdxPDFEncryptionInfo>(documentID, dictionary);
  // Kept so that ParseObjectData leaves this object undecrypted if it is read again.
  FEncryptionDictionaryNumber = dictionary->Number();
}

// Does nothing for an unencrypted document. The repository's lock is not taken here, so waiting
// for a password does not by itself hold back other threads.
void TdxPDFDocumentRepository::CheckPassword(int attemptsLimit,
                                             const TdxGetPasswordEvent& onGetPassword) {
  if (FEncryptionInfo) FEncryptionInfo->CheckPasswordOrRaise(attemptsLimit, onGetPassword);
}

RefPtr<TdxPDFObject> TdxPDFDocumentRepository::CreateObject(const TdxPDFObjectClass* cls,
                                                            TdxPDFObject* parent) {
  if (!cls || !cls->Create) return nullptr;
  // An object without a parent is put under the repository's root object, through which it reaches
  // the repository.
  return cls->Create(parent ? parent : Parent());
}

RefPtr<TdxPDFObject> TdxPDFDocumentRepository::CreateObject(std::string_view typeName,
                                                            TdxPDFObject* parent) {
  return CreateObject(GetPDFObjectClass(typeName), parent);
}

// Makes an object and fills it from a raw dictionary or stream. With a key, the entry under that
// key is read instead: a page's dictionary with the key Resources reads the page's resources.
// Without a usable dictionary the object is still returned, but unread; null means the class could
// not be created.
RefPtr<TdxPDFObject> TdxPDFDocumentRepository::CreateAndRead(const TdxPDFObjectClass* cls,
                                                             TdxPDFBase* rawObject,
                                                             std::string_view rawObjectKey,
                                                             TdxPDFObject* parent) {
  RefPtr<TdxPDFObject> object = CreateObject(cls, parent);
  if (!object) return nullptr;
  TdxPDFDictionary* dictionary = TryGetAsDictionary(rawObject);
  if (dictionary && !rawObjectKey.empty())
    dictionary = TryGetAsDictionary(dictionary->GetObject(rawObjectKey));
  if (dictionary) object->Read(dictionary);
  return object;
}

void TdxPDFDocumentRepository::Changed(TdxPDFDocumentChanges changes) {
  if (FDocument) FDocument->AddChanges(changes);
}

void TdxPDFDocumentRepository::IncludeChange(TdxPDFDocumentChange change) {
  if (FDocument) FDocument->IncludeChange(change);
}

// Runs the work between the document's BeginUpdate and EndUpdate, or simply runs it when there is
// no document.
void TdxPDFDocumentRepository::PerformBatchOperation(const std::function<void()>& proc) {
  if (!proc) return;
  if (!FDocument) {
    proc();
    return;
  }
  FDocument->BeginUpdate();
  try {
    proc();
  } catch (...) {
    // The two calls must balance even when the work fails, or the document would stay in its
    // update state; the exception then goes on to the caller.
    FDocument->EndUpdate();
    throw;
  }
  FDocument->EndUpdate();
}
