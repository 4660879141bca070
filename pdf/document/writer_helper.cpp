/*
 * Builds the containers and streams that model objects are written from, and turns objects into
 * numbers or references. Numbers and names go through the context when there is one; without it,
 * names stay unchanged and objects keep their own numbers.
 */
#include "pdf/document/writer_helper.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/document/pdf_object.h"
#include "pdf/document/writer_context.h"
#include "pdf/document/writer_dictionary.h"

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
  // The list keeps a reference, so the returned bare pointer outlives the local one.
  FTemporaryObjects.Add(object);
  return object.get();
}

TdxPDFWriterDataObject* TdxPDFWriterHelper::CreateStream(const TBytes& data) {
  return CreateStream(nullptr, data);
}

TdxPDFWriterDataObject* TdxPDFWriterHelper::CreateStream(TdxPDFWriterDictionary* dictionary,
                                                         const TBytes& data) {
  // A given dictionary itself becomes the stream, not a copy, so the caller's object carries the
  // data afterwards.
  RefPtr<TdxPDFWriterDictionary> stream =
      dictionary ? RefPtr<TdxPDFWriterDictionary>(dictionary) : CreateDictionary();
  stream->SetStreamData(data);
  return CreateIndirectObject(std::move(stream));
}

int32_t TdxPDFWriterHelper::RegisterIndirectObject(TdxPDFObject* object) {
  if (!object) return -1;
  return FContext ? FContext->RegisterObject(object) : object->Number();
}

std::string TdxPDFWriterHelper::GetFontName(const std::string& name) {
  return FContext ? FContext->GetFontName(name) : name;
}

std::string TdxPDFWriterHelper::GetDestinationName(const std::string& name) {
  return FContext ? FContext->GetDestinationName(name) : name;
}

RefPtr<TdxPDFBase> TdxPDFWriterHelper::GetNameOrReference(TdxPDFObject* object) {
  if (!object) return nullptr;
  RefPtr<TdxPDFBase> writerObject = object->CreateWriterObject(*this);
  if (!writerObject) return nullptr;
  // A name is written in place. Any other value is wrapped in a new indirect object on each call,
  // even for the same model object.
  if (writerObject->ObjectType() == otName) return writerObject;
  int32_t number = RegisterIndirectObject(CreateIndirectObject(std::move(writerObject)));
  return MakeRef<TdxPDFReference>(number, 0);
}

RefPtr<TdxPDFBase> TdxPDFWriterHelper::PrepareToWrite(TdxPDFObject* colorSpace) {
  if (!colorSpace) return nullptr;
  RefPtr<TdxPDFBase> writerObject = colorSpace->CreateWriterObject(*this);
  auto* array = PDFCast<TdxPDFArray>(writerObject.get());
  // An array of one element, such as [/DeviceRGB], is written as the bare element. Otherwise the
  // built value serves only for this test, and the reference names the colour space itself, so
  // repeated uses can share one number.
  if (array && array->Count() == 1) return RefPtr<TdxPDFBase>(array->GetElement(0));
  return MakeRef<TdxPDFReference>(RegisterIndirectObject(colorSpace), 0);
}
