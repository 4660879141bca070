/*
 * Prepares values for writing a PDF: makes writer dictionaries and arrays, wraps values as
 * indirect objects and puts references in place of nested indirect objects. PrepareWriterObject is
 * the entry for a whole value. From there PrepareValue decides for each nested value: writer
 * containers go to PrepareContainer, parsed ones are registered with the context or handed to
 * CopyParsedObject, and both of these call PrepareValue again for what they hold. The Register
 * methods turn an object into a number, given by the context or, without one, by the object
 * itself. The maps hold raw pointers to wrappers that the temporary list owns.
 */
#include "pdf/document/objects/writer_helper.h"

#include "pdf/base/objects/encryption_info.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/objects/writer_context.h"
#include "pdf/document/objects/writer_dictionary.h"

TdxPDFWriterHelper::TdxPDFWriterHelper() : TdxPDFWriterHelper(nullptr, nullptr) {}

TdxPDFWriterHelper::TdxPDFWriterHelper(IdxPDFWriterContext* context,
                                       IdxPDFEncryptionInfo* encryptionInfo)
    : FContext(context), FEncryptionInfo(encryptionInfo) {}

TdxPDFWriterHelper::~TdxPDFWriterHelper() = default;

RefPtr<TdxPDFWriterArray> TdxPDFWriterHelper::CreateArray() {
  return MakeRef<TdxPDFWriterArray>(this);
}

RefPtr<TdxPDFWriterDictionary> TdxPDFWriterHelper::CreateDictionary() {
  return MakeRef<TdxPDFWriterDictionary>(this);
}

TdxPDFWriterDataObject* TdxPDFWriterHelper::CreateIndirectObject(RefPtr<TdxPDFBase> data) {
  RefPtr<TdxPDFWriterDataObject> object = TdxPDFObject::Create<TdxPDFWriterDataObject>(nullptr);
  object->SetData(std::move(data));
  // The list's reference keeps the wrapper alive after the local one goes; without it the returned
  // raw pointer would dangle.
  FTemporaryObjects.Add(object);
  return object.get();
}

TdxPDFWriterDataObject* TdxPDFWriterHelper::CreateStream(const TBytes& data) {
  return CreateStream(nullptr, data);
}

TdxPDFWriterDataObject* TdxPDFWriterHelper::CreateStream(TdxPDFWriterDictionary* dictionary,
                                                         const TBytes& data) {
  // A dictionary passed in is shared, not copied, so the stream data is set on the caller's own
  // dictionary.
  RefPtr<TdxPDFWriterDictionary> stream =
      dictionary ? RefPtr<TdxPDFWriterDictionary>(dictionary) : CreateDictionary();
  stream->SetStreamData(data);
  return CreateIndirectObject(std::move(stream));
}

int32_t TdxPDFWriterHelper::RegisterIndirectObject(TdxPDFObject* object) {
  if (!object) return -1;
  // Without a context nothing is renumbered: an object numbered 12 gives 12.
  return FContext ? FContext->RegisterObject(object) : object->Number();
}

int32_t TdxPDFWriterHelper::RegisterIndirectValue(TdxPDFBase* data) {
  if (!data) return -1;
  // A writer reference already carries a number of the output, so it must not be looked up as a
  // number of the source.
  if (FContext && !dynamic_cast<TdxPDFWriterReference*>(data)) {
    if (data->ObjectType() == otIndirectReference)
      return FContext->RegisterSourceReference(data->Number());
    if (IsParsedContainer(data)) {
      int32_t number = FContext->RegisterSourceObject(data);
      // An undefined number means the context does not know the container as an indirect object of
      // the source; it is then wrapped below like a direct value.
      if (number != dxPDFUndefinedNumber) return number;
    }
  }
  // The key is the value's address. The wrapper is handed a counted reference to the value, which
  // keeps that address from being reused while the entry stands.
  auto it = FWrappedValues.find(data);
  if (it != FWrappedValues.end()) return RegisterIndirectObject(it->second);
  TdxPDFWriterDataObject* wrapper = CreateIndirectObject(RefPtr<TdxPDFBase>(data));
  FWrappedValues.emplace(data, wrapper);
  return RegisterIndirectObject(wrapper);
}

int32_t TdxPDFWriterHelper::RegisterDecodedStream(TdxPDFStream* stream) {
  if (!stream) return -1;
  auto it = FDecodedStreams.find(stream);
  if (it != FDecodedStreams.end()) return RegisterIndirectObject(it->second);
  TBytes data;
  // A failed decoding leaves no entry in the map, so the next call for the same stream tries to
  // decode it again.
  if (!TdxPDFUtils::RunOptional([&] { data = stream->UncompressedData(); }))
    return RegisterIndirectValue(stream);
  TdxPDFWriterDataObject* object = CreateStream(data);
  FDecodedStreams.emplace(stream, object);
  // The key is held so that its address cannot be taken by another stream.
  FHeldKeys.emplace_back(stream);
  return RegisterIndirectObject(object);
}

int32_t TdxPDFWriterHelper::RegisterContentStream(TdxPDFStream* stream) {
  if (!stream) return -1;
  // Read from the file: the source object, copied with its filters.
  if (TdxPDFUtils::IsIntegerValid(stream->Number())) return RegisterIndirectValue(stream);
  return RegisterDecodedStream(stream);
}

void TdxPDFWriterHelper::SetStreamAsRead(TdxPDFWriterDictionary& dictionary, TdxPDFStream* stream) {
  if (!stream) {
    dictionary.SetStreamData(TSharedBytes());
    return;
  }
  // The bytes set below are still encoded, so the entries that tell a reader how to decode them
  // must go along; one the source lacks is left out.
  for (const char* key : {"Filter", "DecodeParms"})
    if (TdxPDFBase* value = stream->Dictionary()->GetValue(key)) dictionary.Add(key, value);
  // Bytes without a filter are compressed; encoded ones are kept as they are.
  dictionary.SetStreamData(stream->DecryptedData(), true, true);
}

std::string TdxPDFWriterHelper::GetFontName(const std::string& name) {
  return FContext ? FContext->GetFontName(name) : name;
}

std::string TdxPDFWriterHelper::GetDestinationName(const std::string& name) {
  return FContext ? FContext->GetDestinationName(name) : name;
}

std::string TdxPDFWriterHelper::GetFormFieldName(const std::string& name) {
  return FContext ? FContext->GetFormFieldName(name) : name;
}

bool TdxPDFWriterHelper::EncryptMetadata() const {
  return FEncryptionInfo && FEncryptionInfo->EncryptMetadata();
}

RefPtr<TdxPDFBase> TdxPDFWriterHelper::PrepareWriterObject(TdxPDFBase* object) {
  if (!object) return nullptr;
  if (!FContext) return RefPtr<TdxPDFBase>(object);
  if (IsWriterContainer(object)) {
    PrepareContainer(object, 0);
    return RefPtr<TdxPDFBase>(object);
  }
  // The object being written is copied, not referred to.
  if (IsParsedContainer(object)) return CopyParsedObject(object, 0);
  // A bare reference at the top follows the rules for nested values: it comes back with its output
  // number, or as null when the context gives none.
  return PrepareValue(object, 0);
}

// Returns the same pointer when the value can be written as it stands, which is how
// PrepareContainer knows whether to store anything. The context must be set; PrepareWriterObject
// returns before this without one.
RefPtr<TdxPDFBase> TdxPDFWriterHelper::PrepareValue(TdxPDFBase* value, int depth) {
  // Values nested deeper are written as null: as deep as the parser reads,
  // so that a save keeps every value it read.
  if (depth > TdxPDFBaseLimits::MaxObjectNesting) return MakeRef<TdxPDFNull>();
  // Passed on before the kind is looked at, so that its output number is not sent to the context
  // as a source number.
  if (dynamic_cast<TdxPDFWriterReference*>(value)) return RefPtr<TdxPDFBase>(value);
  auto referenceTo = [](int32_t number) -> RefPtr<TdxPDFBase> {
    // A negative number means there is nothing to refer to: -1 is written as null, 7 as a
    // reference to object 7.
    if (number < 0) return MakeRef<TdxPDFNull>();
    return MakeRef<TdxPDFWriterReference>(number);
  };
  switch (value->ObjectType()) {
    case otIndirectReference:
      return referenceTo(FContext->RegisterSourceReference(value->Number()));
    case otIndirectObject:
    case otStreamElement:
    case otObjectStream:
      // Entries of the cross-reference table, never values.
      return MakeRef<TdxPDFNull>();
    default:
      break;
  }
  if (IsWriterContainer(value)) {
    PrepareContainer(value, depth + 1);
    return RefPtr<TdxPDFBase>(value);
  }
  if (IsParsedContainer(value)) {
    // A container with its own number in the source ends the walk here as a reference. Objects
    // that refer to each other in a ring, such as a page and its parent, therefore do not recurse;
    // just direct values are copied deeper.
    int32_t number = FContext->RegisterSourceObject(value);
    if (number != dxPDFUndefinedNumber) return referenceTo(number);
    return CopyParsedObject(value, depth + 1);
  }
  return RefPtr<TdxPDFBase>(value);
}

// The depth is that of the entries, already raised by a caller that is itself nested. A value that
// is no container, or a stream without a dictionary, comes back as it is.
RefPtr<TdxPDFBase> TdxPDFWriterHelper::CopyParsedObject(TdxPDFBase* object, int depth) {
  TdxPDFStream* stream = PDFCast<TdxPDFStream>(object);
  auto* dictionary = PDFCast<TdxPDFDictionary>(object);
  // A dictionary that belongs to a stream is copied as the whole stream; alone it would describe
  // filters for bytes that are not there.
  if (!stream && dictionary && dictionary->StreamRef()) stream = dictionary->StreamRef();
  if (stream) dictionary = stream->Dictionary();
  if (dictionary) {
    RefPtr<TdxPDFWriterDictionary> copy = CreateDictionary();
    // A destination given by name (a link's, an outline item's, a GoTo
    // action's) is written under the name the context gives it.
    const bool goTo = TdxPDFUtils::ConvertToStr(dictionary->GetValue("S")) == "GoTo";
    for (const auto& [key, value] : dictionary->Entries()) {
      // The source's length counts the bytes as stored, which encryption may have made longer: 100
      // bytes under AES take 128, with 16 for the initial vector and 12 of padding. The decrypted
      // bytes set below need their own length.
      if (stream && key == "Length") continue;
      // Just strings are renamed. A destination given as an array takes the normal path, as does
      // the D of a GoToR action, which names a place in another file.
      if ((key == "Dest" || (goTo && key == "D")) && value->ObjectType() == otString) {
        const std::string& name = static_cast<TdxPDFString*>(value.get())->Value();
        copy->Add(key, MakeRef<TdxPDFString>(GetDestinationName(name)));
        continue;
      }
      copy->Add(key, PrepareValue(value.get(), depth));
    }
    if (stream) {
      // The bytes stay encoded: the filters were copied with the entries. A
      // metadata stream stays readable when the output leaves metadata in the clear.
      bool metadata = TdxPDFUtils::ConvertToStr(dictionary->GetValue("Type")) == "Metadata";
      // The last argument is false for a metadata stream when there is no encryption or its
      // metadata flag is off, and true for other streams.
      copy->SetStreamData(stream->DecryptedData(), false, !metadata || EncryptMetadata());
    }
    return copy;
  }
  if (auto* array = PDFCast<TdxPDFArray>(object)) {
    RefPtr<TdxPDFWriterArray> copy = CreateArray();
    // PrepareValue gives null objects for what cannot be written, so each element keeps its index.
    for (const auto& element : array->ElementList()) copy->Add(PrepareValue(element.get(), depth));
    return copy;
  }
  return RefPtr<TdxPDFBase>(object);
}

void TdxPDFWriterHelper::PrepareContainer(TdxPDFBase* container, int depth) {
  if (auto* dictionary = dynamic_cast<TdxPDFWriterDictionary*>(container)) {
    // Replacing a value in place while reading the entries: no entry is added.
    const auto& entries = dictionary->OwnEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
      TdxPDFBase* value = entries[i].second.get();
      RefPtr<TdxPDFBase> prepared = PrepareValue(value, depth);
      // The key is copied first because Add changes the list that the key is read from.
      if (prepared.get() != value) dictionary->Add(std::string(entries[i].first), prepared);
    }
  } else if (auto* array = dynamic_cast<TdxPDFWriterArray*>(container)) {
    for (int i = 0; i < array->Count(); ++i) {
      TdxPDFBase* value = array->GetElement(i);
      RefPtr<TdxPDFBase> prepared = PrepareValue(value, depth);
      if (prepared.get() != value) array->SetElement(i, prepared);
    }
  }
}

bool TdxPDFWriterHelper::IsWriterContainer(const TdxPDFBase* object) {
  return dynamic_cast<const TdxPDFWriterDictionary*>(object) ||
         dynamic_cast<const TdxPDFWriterArray*>(object);
}

bool TdxPDFWriterHelper::IsParsedContainer(const TdxPDFBase* object) {
  // A writer array can pass the array cast below as well, as PrepareToWrite relies on, so writer
  // containers are ruled out first.
  if (IsWriterContainer(object)) return false;
  return PDFCast<TdxPDFStream>(object) || PDFCast<TdxPDFDictionary>(object) ||
         PDFCast<TdxPDFArray>(object);
}

RefPtr<TdxPDFBase> TdxPDFWriterHelper::GetNameOrReference(TdxPDFObject* object) {
  if (!object) return nullptr;
  RefPtr<TdxPDFBase> writerObject = object->CreateWriterObject(*this);
  if (!writerObject) return nullptr;
  if (writerObject->ObjectType() == otName) return writerObject;
  // A new wrapper is made on each call, so asking twice for one object registers two wrappers.
  int32_t number = RegisterIndirectObject(CreateIndirectObject(std::move(writerObject)));
  if (number < 0) return MakeRef<TdxPDFNull>();
  return MakeRef<TdxPDFWriterReference>(number);
}

RefPtr<TdxPDFBase> TdxPDFWriterHelper::PrepareToWrite(TdxPDFObject* colorSpace) {
  if (!colorSpace) return nullptr;
  RefPtr<TdxPDFBase> writerObject = colorSpace->CreateWriterObject(*this);
  // The writer object is built here just to see its shape. When a reference is needed it is
  // dropped and the colour space itself is registered, so repeated calls hand the context the same
  // object.
  auto* array = PDFCast<TdxPDFArray>(writerObject.get());
  if (array && array->Count() == 1) return RefPtr<TdxPDFBase>(array->GetElement(0));
  int32_t number = RegisterIndirectObject(colorSpace);
  if (number < 0) return MakeRef<TdxPDFNull>();
  return MakeRef<TdxPDFWriterReference>(number);
}
