/*
 * Keeps PDF objects in order and turns plain values into such objects. The typed Add overloads
 * wrap their value and end in the Add that takes an object, which, like Insert and SetElement,
 * swaps a null pointer for a PDF null object; Write depends on that, as it calls the elements
 * unchecked. Positional access comes in two manners: GetElement, SetElement, Insert and Delete
 * throw on a bad index, while the TryGet methods return false.
 */
#include "pdf/base/objects/pdf_array.h"

#include <stdexcept>

#include "pdf/base/objects/pdf_bytes.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/writer/pdf_writer.h"

TdxPDFArray::TdxPDFArray(const std::vector<int>& values) {
  Add(values);
}
TdxPDFArray::TdxPDFArray(const std::vector<float>& values) {
  Add(values);
}
TdxPDFArray::TdxPDFArray(const std::vector<double>& values) {
  Add(values);
}
TdxPDFArray::TdxPDFArray(const std::vector<std::string>& texts) {
  Add(texts);
}
TdxPDFArray::TdxPDFArray(TdxPointF point) {
  Add(point);
}

void TdxPDFArray::Add(RefPtr<TdxPDFBase> object) {
  if (!object) object = MakeRef<TdxPDFNull>();
  FElementList.push_back(std::move(object));
}

void TdxPDFArray::Add(int64_t value) {
  Add(MakeRef<TdxPDFInteger>(value));
}
void TdxPDFArray::Add(double value) {
  Add(MakeRef<TdxPDFDouble>(value));
}
void TdxPDFArray::Add(std::string_view text) {
  Add(TdxPDFString::CreateFromText(text));
}
void TdxPDFArray::Add(bool value) {
  Add(MakeRef<TdxPDFBoolean>(value));
}

void TdxPDFArray::Add(TdxPointF point) {
  // A point takes up two elements, so Count grows by 2 and later indices shift accordingly.
  Add(static_cast<double>(point.X));
  Add(static_cast<double>(point.Y));
}

void TdxPDFArray::Add(TdxDoubleRange range) {
  // Stored flat, not as a nested array: the ranges 0..1 and 0..5 added in turn give 0 1 0 5.
  Add(range.Min);
  Add(range.Max);
}

void TdxPDFArray::Add(const std::vector<int>& values) {
  for (int v : values) Add(v);
}
void TdxPDFArray::Add(const std::vector<float>& values) {
  // Widened to double, so 0.1f is stored as about 0.1000000015.
  for (float v : values) Add(v);
}
void TdxPDFArray::Add(const std::vector<double>& values) {
  for (double v : values) Add(v);
}
void TdxPDFArray::Add(const std::vector<std::string>& texts) {
  for (const auto& t : texts) Add(std::string_view(t));
}

void TdxPDFArray::AddName(std::string_view name) {
  Add(MakeRef<TdxPDFName>(std::string(name)));
}
void TdxPDFArray::AddBytes(const TBytes& data) {
  Add(MakeRef<TdxPDFBytes>(data));
}
void TdxPDFArray::AddNull() {
  Add(MakeRef<TdxPDFNull>());
}
void TdxPDFArray::AddReference(int32_t number, int32_t generation) {
  Add(MakeRef<TdxPDFReference>(number, generation));
}

void TdxPDFArray::Insert(int index, RefPtr<TdxPDFBase> object) {
  // An index equal to Count() is allowed here and appends; Delete and SetElement reject it.
  if (index < 0 || index > Count()) throw std::out_of_range("List index out of bounds");
  if (!object) object = MakeRef<TdxPDFNull>();
  FElementList.insert(FElementList.begin() + index, std::move(object));
}

void TdxPDFArray::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
  // Drops the array's reference, so a raw pointer taken from GetElement may dangle afterwards
  // unless someone else holds the object.
  FElementList.erase(FElementList.begin() + index);
}

TdxPDFBase* TdxPDFArray::GetElement(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
  // The pointer is borrowed; wrap it in a RefPtr to keep the object beyond its stay in the array.
  return FElementList[static_cast<size_t>(index)].get();
}

void TdxPDFArray::SetElement(int index, RefPtr<TdxPDFBase> object) {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
  if (!object) object = MakeRef<TdxPDFNull>();
  // The former element loses the array's reference here, with the same effect on borrowed pointers
  // as Delete.
  FElementList[static_cast<size_t>(index)] = std::move(object);
}

bool TdxPDFArray::TryGetArray(int index, TdxPDFArray*& array) const {
  // The out pointer is cleared on failure, so no earlier result lingers in it. The element is
  // tested as stored: an indirect reference is not followed.
  array = index >= 0 && index < Count() ? PDFCast<TdxPDFArray>(FElementList[index].get()) : nullptr;
  return array != nullptr;
}

bool TdxPDFArray::TryGetDictionary(int index, TdxPDFDictionary*& dictionary) const {
  dictionary = index >= 0 && index < Count() ? PDFCast<TdxPDFDictionary>(FElementList[index].get())
                                             : nullptr;
  return dictionary != nullptr;
}

bool TdxPDFArray::TryGetString(int index, TdxPDFString*& string) const {
  string =
      index >= 0 && index < Count() ? PDFCast<TdxPDFString>(FElementList[index].get()) : nullptr;
  return string != nullptr;
}

// Accepts integers and reals through their common numeric class. On failure the value is left
// untouched, unlike the out pointers of the other TryGet methods.
bool TdxPDFArray::TryGetSingle(int index, float& value) const {
  if (index < 0 || index >= Count()) return false;
  auto* number = PDFCast<TdxPDFNumericObject>(FElementList[index].get());
  if (!number) return false;
  value = static_cast<float>(number->AsDouble());
  return true;
}

float TdxPDFArray::GetSingle(int index) const {
  // This 0 survives a failed TryGetSingle and becomes the answer for a bad index or a non-number.
  float value = 0;
  TryGetSingle(index, value);
  return value;
}

bool TdxPDFArray::IsString() const {
  // The first element alone decides; the rest may be of other kinds.
  return !FElementList.empty() && PDFCast<TdxPDFString>(FElementList.front().get()) != nullptr;
}

std::string TdxPDFArray::AsString() const {
  std::string result;
  for (size_t i = 0; i < FElementList.size(); ++i) {
    auto* s = PDFCast<TdxPDFString>(FElementList[i].get());
    if (!s) continue;
    result += s->Value();
    // A break follows each string that is not in the last position, so "a" and "b" give a, CR LF,
    // b.
    if (i + 1 < FElementList.size()) result += "\r\n";
  }
  return result;
}

void TdxPDFArray::Write(TdxPDFWriter& writer) const {
  writer.WriteOpenBracket();
  for (size_t i = 0; i < FElementList.size(); ++i) {
    if (i > 0) writer.WriteSpace();
    // Nested arrays and other containers write themselves through this same virtual call.
    FElementList[i]->Write(writer);
  }
  writer.WriteCloseBracket();
}
