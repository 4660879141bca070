/*
 * Keeps objects under their numbers and hands them out as the kind the caller asks for. The typed
 * getters go through GetObject, which answers null for a number on the being-parsed list before it
 * calls the virtual LookupObject, so an override of the look-up is not entered again for that
 * number. BeginParseObject and EndParseObject maintain that list and must be paired. Add and
 * AddRow fill the table under one rule for taken numbers.
 */
#include "pdf/base/containers/custom_repository.h"

#include <algorithm>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/base_limits.h"

TdxPDFCustomRepository::TdxPDFCustomRepository()
    : FReferences(std::make_unique<TdxPDFBaseReferences>()) {}

TdxPDFCustomRepository::~TdxPDFCustomRepository() = default;

TdxPDFReferencedObject* TdxPDFCustomRepository::LookupObject(int32_t number) {
  return FReferences->GetItem(number);
}

void TdxPDFCustomRepository::Clear() {
  FReferences->Clear();
}

TdxPDFBase* TdxPDFCustomRepository::GetObject(int32_t number) {
  if (IsObjectBeingParsed(number)) return nullptr;
  // An entry that is not a TdxPDFBase comes out as null here, just like a number with no entry.
  return dynamic_cast<TdxPDFBase*>(LookupObject(number));
}

RefPtr<TdxPDFDictionary> TdxPDFCustomRepository::CreateDictionary() {
  return MakeRef<TdxPDFDictionary>();
}

bool TdxPDFCustomRepository::BeginParseObject(int32_t number) {
  if (IsObjectBeingParsed(number)) return false;
  // Tested before the push, so the list holds at most MaxNestedParses numbers; a refused number is
  // not on it and needs no EndParseObject.
  if (static_cast<int>(FObjectsBeingParsed.size()) >= TdxPDFBaseLimits::MaxNestedParses)
    return false;
  FObjectsBeingParsed.push_back(number);
  return true;
}

void TdxPDFCustomRepository::EndParseObject(int32_t number) {
  // Searched from the back because the innermost parse normally ends first. A reverse iterator's
  // base() lies one element further on, hence std::next: in {4, 9, 7} with number 9, it.base() is
  // at 7 and std::next(it).base() is at 9.
  auto it = std::find(FObjectsBeingParsed.rbegin(), FObjectsBeingParsed.rend(), number);
  if (it != FObjectsBeingParsed.rend()) FObjectsBeingParsed.erase(std::next(it).base());
}

bool TdxPDFCustomRepository::IsObjectBeingParsed(int32_t number) const {
  return std::find(FObjectsBeingParsed.begin(), FObjectsBeingParsed.end(), number) !=
         FObjectsBeingParsed.end();
}

TdxPDFArray* TdxPDFCustomRepository::GetArray(int32_t number) {
  return PDFCast<TdxPDFArray>(GetObject(number));
}

TdxPDFDictionary* TdxPDFCustomRepository::GetDictionary(int32_t number) {
  TdxPDFBase* object = GetObject(number);
  // A stream answers with its own dictionary, so callers need not know which of the two kinds the
  // number holds.
  if (auto* stream = PDFCast<TdxPDFStream>(object)) return stream->Dictionary();
  return PDFCast<TdxPDFDictionary>(object);
}

TdxPDFStream* TdxPDFCustomRepository::GetStream(int32_t number) {
  TdxPDFBase* object = GetObject(number);
  // Null has to leave before the casts, or an absent object would reach the throw meant for a
  // wrong kind.
  if (!object) return nullptr;
  if (auto* stream = PDFCast<TdxPDFStream>(object)) return stream;
  if (auto* dictionary = PDFCast<TdxPDFDictionary>(object)) return dictionary->StreamRef();
  throw EInvalidCast();
}

TdxPDFInteger* TdxPDFCustomRepository::GetInteger(int32_t number) {
  TdxPDFBase* object = GetObject(number);
  if (!object) return nullptr;
  if (auto* value = PDFCast<TdxPDFInteger>(object)) return value;
  throw EInvalidCast();
}

TdxPDFNumericObject* TdxPDFCustomRepository::GetNumericObject(int32_t number) {
  TdxPDFBase* object = GetObject(number);
  if (!object) return nullptr;
  if (auto* value = PDFCast<TdxPDFNumericObject>(object)) return value;
  throw EInvalidCast();
}

TdxPDFBase* TdxPDFCustomRepository::ResolveReference(TdxPDFBase* object) {
  if (object && object->ObjectType() == otIndirectReference) return GetObject(object->Number());
  return object;
}

void TdxPDFCustomRepository::Add(int32_t number, TdxPDFReferencedObject* object, bool canReplace) {
  RefPtr<TdxPDFReferencedObject> hold(object);  // destroys an unwanted new object
  if (FReferences->TryAdd(number, object)) return;
  if (canReplace) FReferences->Put(number, object);
}

bool TdxPDFCustomRepository::AddRow(int32_t number, const TdxPDFCrossReferenceRow& row,
                                    bool canReplace) {
  if (FReferences->TryAddRow(number, row)) return true;
  if (!canReplace) return false;
  FReferences->PutRow(number, row);
  return true;
}

void TdxPDFCustomRepository::Remove(int32_t number) {
  FReferences->Remove(number);
}
