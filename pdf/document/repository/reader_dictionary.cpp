/*
 * Reads typed values from a parsed dictionary, following indirect references through the
 * repository. GetValue gives the entry as stored and GetObject the object it leads to, so methods
 * that need the number use the first and those that need the content use the second. Resolving can
 * parse the object from the file, so a plain read may also raise parsing errors.
 */
#include "pdf/document/repository/reader_dictionary.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/repository/document_repository.h"

TdxPDFBase* TdxPDFReaderDictionary::GetObject(std::string_view key) const {
  TdxPDFBase* value = GetValue(key);
  // Without a repository the reference itself is returned, so a cast to a concrete type then finds
  // nothing.
  if (FRepository && value && value->ObjectType() == otIndirectReference)
    return FRepository->GetObject(value->Number());
  return value;
}

bool TdxPDFReaderDictionary::TryGetArray(std::string_view key, TdxPDFArray*& array) const {
  if (TdxPDFDictionary::TryGetArray(key, array)) return true;
  TdxPDFBase* value = GetValue(key);
  // References were already followed by the look-up above; what remains is a direct value that
  // carries an object number of its own.
  if (FRepository && value && value->ObjectType() != otIndirectReference &&
      TdxPDFUtils::IsIntegerValid(value->Number()))
    array = FRepository->GetArray(value->Number());
  return array != nullptr;
}

void TdxPDFReaderDictionary::ResolveArrayReferences(TdxPDFArray* array) const {
  if (!array || !FRepository) return;
  for (int i = 0; i < array->Count(); ++i) {
    TdxPDFBase* element = array->GetElement(i);
    if (element->ObjectType() != otIndirectReference) continue;
    // A reference that leads to nothing stays in place, so the count and positions hold. Only this
    // level is resolved, not arrays nested inside.
    if (TdxPDFBase* object = FRepository->GetObject(element->Number()))
      array->SetElement(i, RefPtr<TdxPDFBase>(object));
  }
}

TdxPDFDictionary* TdxPDFReaderDictionary::GetDictionary(std::string_view key,
                                                        std::string_view alternateKey) const {
  TdxPDFDictionary* dictionary = GetDictionary(key);
  if (!dictionary && !alternateKey.empty()) dictionary = GetDictionary(alternateKey);
  return dictionary;
}

bool TdxPDFReaderDictionary::TryGetDictionary(std::string_view key,
                                              TdxPDFDictionary*& dictionary) const {
  dictionary = GetDictionary(key);
  return dictionary != nullptr;
}

bool TdxPDFReaderDictionary::TryGetStreamDictionary(std::string_view key,
                                                    TdxPDFDictionary*& dictionary) const {
  // Streams are tested first; any other value falls through to the plain dictionary look-up.
  if (auto* stream = PDFCast<TdxPDFStream>(GetObject(key))) {
    // The stream links its dictionary back to itself when it takes it.
    dictionary = stream->Dictionary();
    return dictionary != nullptr;
  }
  return TryGetDictionary(key, dictionary);
}

int32_t TdxPDFReaderDictionary::GetObjectNumber(std::string_view key) const {
  // Taken unresolved, so asking for the number parses nothing: an entry 12 0 R gives 12.
  TdxPDFBase* value = GetValue(key);
  if (value && value->Number() != 0) return value->Number();
  return dxPDFUndefinedNumber;
}

TdxPDFColor TdxPDFReaderDictionary::GetColor(std::string_view key) const {
  TdxPDFArray* array = GetArray(key);
  // The counts match gray, RGB and CMYK; an array of two numbers, or an empty one, gives the null
  // colour.
  if (array && (array->Count() == 1 || array->Count() == 3 || array->Count() == 4))
    return TdxPDFColor::Create(array);
  return TdxPDFColor::Null();
}

void TdxPDFReaderDictionary::PopulateList(
    std::string_view key, const std::function<void(const std::string&)>& proc) const {
  if (!proc) return;
  TdxPDFBase* value = GetObject(key);
  if (!value) return;
  if (auto* text = PDFCast<TdxPDFString>(value)) {
    proc(text->Text());
    return;
  }
  auto* array = PDFCast<TdxPDFArray>(value);
  if (!array) return;
  for (const auto& element : array->ElementList()) {
    auto* text = PDFCast<TdxPDFString>(element.get());
    // Elements before the bad one have already been passed on: for (A) 5 (B), proc gets A, then
    // the exception leaves and B is not reached.
    if (!text) throw EInvalidCast();
    proc(text->Text());
  }
}

int32_t TdxPDFReaderDictionary::GetTextJustify() const {
  return static_cast<int32_t>(GetInteger("Q", 0));
}

TdxPDFAnnotationHighlightingMode TdxPDFReaderDictionary::GetAnnotationHighlightingMode() const {
  auto* name = PDFCast<TdxPDFName>(GetObject("H"));
  if (!name) return ahmNone;
  static const struct {
    const char* Name;
    TdxPDFAnnotationHighlightingMode Mode;
  } kModes[] = {{"N", ahmNone},
                {"I", ahmInvert},
                {"O", ahmOutline},
                {"P", ahmPush},
                {"Y", ahmToggle},
                // The standard names toggling /T; /Y is kept for files that use it.
                {"T", ahmToggle}};
  // Names match exactly, case included; one not in the table falls through to ahmNone.
  for (const auto& mode : kModes)
    if (name->Value() == mode.Name) return mode.Mode;
  return ahmNone;
}
