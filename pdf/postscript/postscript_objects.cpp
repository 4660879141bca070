/*
 * Implements the values a PostScript run works on: type tests for stack entries, the dictionary
 * and the stack. The tests try the exact number and boolean types before the slower dynamic_cast,
 * and the stack and dictionary code build on them. Dictionary look-ups scan the entries from the
 * oldest, and the typed getters go through GetObject, falling back to a default when the key is
 * absent or holds another type. Both containers keep references to their objects, while look-ups
 * and peeks hand out borrowed pointers.
 */
#include "pdf/postscript/postscript_objects.h"

#include <algorithm>
#include <typeinfo>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/postscript/postscript_container_tracker.h"
#include "pdf/postscript/postscript_limits.h"

namespace {

// Exact types by the address of their type_info: no name comparison, which a
// failing type_info == makes. Where the addresses are not unique (a type met
// through two shared objects) the callers fall back to dynamic_cast.
bool IsExactly(const std::type_info& type, const std::type_info& expected) {
  return &type == &expected;
}

}  // namespace

const TdxPDFNumericObject* PostScriptAsNumber(const TdxPDFReferencedObject* object) {
  if (!object) return nullptr;
  // Numbers are most of what a run handles: their exact types first.
  const std::type_info& type = typeid(*object);
  // The static_cast needs no check because the exact type is already known.
  if (IsExactly(type, typeid(TdxPDFDouble)) || IsExactly(type, typeid(TdxPDFInteger)))
    return static_cast<const TdxPDFNumericObject*>(object);
  // Booleans are common too, and this spares them a dynamic_cast that would fail.
  if (IsExactly(type, typeid(TdxPDFBoolean))) return nullptr;
  return dynamic_cast<const TdxPDFNumericObject*>(object);
}

// The object must not be null: typeid on a dereferenced null pointer throws std::bad_typeid.
bool PostScriptIsPlainValue(const TdxPDFReferencedObject* object) {
  const std::type_info& type = typeid(*object);
  return IsExactly(type, typeid(TdxPDFDouble)) || IsExactly(type, typeid(TdxPDFInteger)) ||
         IsExactly(type, typeid(TdxPDFBoolean));
}

double PostScriptNumericValue(const TdxPDFReferencedObject* object) {
  if (auto* number = PostScriptAsNumber(object)) return number->AsDouble();
  return dxPDFUndefinedNumber;
}

bool PostScriptIsNumber(const TdxPDFReferencedObject* object) {
  return PostScriptAsNumber(object) != nullptr;
}

// Asks for the type, not the value: the real 3.0 is no integer here, although IntegerValue in the
// operator helpers accepts it.
bool PostScriptIsInteger(const TdxPDFReferencedObject* object) {
  if (!object) return false;
  const std::type_info& type = typeid(*object);
  if (IsExactly(type, typeid(TdxPDFInteger))) return true;
  if (IsExactly(type, typeid(TdxPDFDouble)) || IsExactly(type, typeid(TdxPDFBoolean))) return false;
  return dynamic_cast<const TdxPDFInteger*>(object) != nullptr;
}

TdxPDFBase* PostScriptRequirePDFObject(TdxPDFReferencedObject* object) {
  if (!object) return nullptr;
  // Plain values are PDF objects by their type, so the frequent case skips the dynamic_cast.
  if (PostScriptIsPlainValue(object)) return static_cast<TdxPDFBase*>(object);
  auto* base = dynamic_cast<TdxPDFBase*>(object);
  if (!base) TdxPDFUtils::Abort();
  return base;
}

TdxPDFPostScriptDictionary::TdxPDFPostScriptDictionary(int capacity) {
  // The capacity is only a hint. Above 4096 nothing is reserved, so a huge number claims no memory
  // up front, and the dictionary still grows as entries arrive.
  if (capacity > 0 && capacity <= 4096) FItems.reserve(capacity);
}

// Appends without looking for the key: after adding 1 and then 2 under the same key, look-ups
// still give 1. Remove the old entry first to replace it.
void TdxPDFPostScriptDictionary::Add(std::string_view key, TdxPDFReferencedObject* value) {
  FItems.push_back(MakeRef<TdxPDFPostScriptDictionaryEntry>(std::string(key), value));
}

void TdxPDFPostScriptDictionary::Add(std::string_view key, std::string_view text) {
  // The temporary reference lives until the call returns, by which time the entry holds its own.
  Add(key, MakeRef<TdxPDFString>(std::string(text)).get());
}

void TdxPDFPostScriptDictionary::Add(std::string_view key, bool value) {
  Add(key, MakeRef<TdxPDFBoolean>(value).get());
}

void TdxPDFPostScriptDictionary::Add(std::string_view key, double value) {
  Add(key, MakeRef<TdxPDFDouble>(value).get());
}

void TdxPDFPostScriptDictionary::Add(std::string_view key, int64_t value) {
  Add(key, MakeRef<TdxPDFInteger>(value).get());
}

void TdxPDFPostScriptDictionary::Add(TdxPDFReferencedObject* key, TdxPDFReferencedObject* value) {
  // A null key fails the cast as well and is ignored.
  if (auto* text = dynamic_cast<TdxPDFString*>(key)) Add(text->Value(), value);
}

bool TdxPDFPostScriptDictionary::TryGetValue(std::string_view key,
                                             TdxPDFReferencedObject*& value) const {
  for (const auto& item : FItems)
    if (item->Key() == key) {
      // The stored value may itself be null, so a true result does not promise an object.
      // GetObject cannot tell that case from an absent key; ContainsKey can.
      value = item->Value();
      return true;
    }
  value = nullptr;
  return false;
}

bool TdxPDFPostScriptDictionary::ContainsKey(std::string_view key) const {
  TdxPDFReferencedObject* value;
  return TryGetValue(key, value);
}

bool TdxPDFPostScriptDictionary::Contains(const TdxPDFReferencedObject* key) const {
  auto* text = dynamic_cast<const TdxPDFString*>(key);
  return text && ContainsKey(text->Value());
}

bool TdxPDFPostScriptDictionary::GetBoolean(std::string_view key) const {
  auto* value = dynamic_cast<TdxPDFBoolean*>(GetObject(key));
  return value && value->Value();
}

double TdxPDFPostScriptDictionary::GetDouble(std::string_view key, double defaultValue) const {
  TdxPDFReferencedObject* value = GetObject(key);
  // Integers are accepted too: a stored 5 comes back as 5.0.
  return PostScriptIsNumber(value) ? PostScriptNumericValue(value) : defaultValue;
}

int64_t TdxPDFPostScriptDictionary::GetInteger(std::string_view key, int64_t defaultValue) const {
  // A real is not converted: a stored 5.0 gives the default.
  auto* value = dynamic_cast<TdxPDFInteger*>(GetObject(key));
  return value ? value->Value() : defaultValue;
}

TdxPDFReferencedObject* TdxPDFPostScriptDictionary::GetObject(std::string_view key) const {
  TdxPDFReferencedObject* value = nullptr;
  TryGetValue(key, value);
  return value;
}

std::string TdxPDFPostScriptDictionary::GetString(std::string_view key) const {
  auto* value = dynamic_cast<TdxPDFString*>(GetObject(key));
  return value ? value->Value() : std::string();
}

TdxPDFPostScriptDictionary* TdxPDFPostScriptDictionary::GetDictionary(std::string_view key) const {
  return dynamic_cast<TdxPDFPostScriptDictionary*>(GetObject(key));
}

TdxPDFArray* TdxPDFPostScriptDictionary::GetArray(std::string_view key) const {
  return dynamic_cast<TdxPDFArray*>(GetObject(key));
}

std::vector<double> TdxPDFPostScriptDictionary::GetMatrix(std::string_view key) const {
  TdxPDFArray* array = GetArray(key);
  if (array && array->Count() >= 6) {
    std::vector<double> matrix;
    for (int i = 0; i < 6; ++i) {
      // One element that is no number discards the whole matrix, so a half-read one is never
      // returned. Elements after the sixth are ignored.
      if (!PostScriptIsNumber(array->GetElement(i))) return {1, 0, 0, 1, 0, 0};
      matrix.push_back(PostScriptNumericValue(array->GetElement(i)));
    }
    return matrix;
  }
  return {1, 0, 0, 1, 0, 0};
}

// Takes out only the first entry with the key. If the key was added twice, the later value becomes
// visible to look-ups.
void TdxPDFPostScriptDictionary::Remove(std::string_view key) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it)
    if ((*it)->Key() == key) {
      FItems.erase(it);
      return;
    }
}

TdxPDFPostScriptDictionary* TdxPDFPostScriptFontProgram::CharStrings() const {
  return FDictionary ? FDictionary->GetDictionary("CharStrings") : nullptr;
}

void TdxPDFPostScriptStack::Push(TdxPDFReferencedObject* object) {
  Push(RefPtr<TdxPDFReferencedObject>(object));
}

void TdxPDFPostScriptStack::Push(RefPtr<TdxPDFReferencedObject> object) {
  // Checked before the entry is added, so the stack may hold exactly 10,000 entries and the next
  // push aborts.
  if (static_cast<int64_t>(FList.size()) >= TdxPDFPostScriptLimits::PostScriptMaxStackDepth)
    TdxPDFUtils::Abort();
  // Tracking comes before the move, which takes the object out of the parameter.
  if (FTracker) FTracker->Track(object.get());
  FList.push_back(std::move(object));
}

RefPtr<TdxPDFReferencedObject> TdxPDFPostScriptStack::Pop() {
  // An empty stack and an empty entry both give null; a caller that must tell them apart checks
  // Count first.
  if (FList.empty()) return nullptr;
  RefPtr<TdxPDFReferencedObject> top = std::move(FList.back());
  FList.pop_back();
  return top;
}

TdxPDFReferencedObject* TdxPDFPostScriptStack::PeekAtIndex(int64_t index) const {
  if (index < 0 || index >= static_cast<int64_t>(FList.size())) return nullptr;
  // Entries are stored bottom first, so with three entries index 0 reads slot 2 and index 2 reads
  // slot 0.
  return FList[FList.size() - 1 - static_cast<size_t>(index)].get();
}

double TdxPDFPostScriptStack::PopAsDouble() {
  RefPtr<TdxPDFReferencedObject> top = Pop();
  // Null passes this check, so an empty stack gives the undefined value instead of an abort.
  PostScriptRequirePDFObject(top.get());
  return PostScriptNumericValue(top.get());
}

void TdxPDFPostScriptStack::Exchange() {
  if (FList.size() >= 2) std::swap(FList[FList.size() - 1], FList[FList.size() - 2]);
}

// The shift is first reduced to 0..count-1, also when negative: for count 3 and shift -1, k is (-1
// + 3) % 3 = 2, and a b c becomes b c a. A count of 0 would divide by zero, so callers check it.
void TdxPDFPostScriptStack::Roll(int64_t count, int64_t shift) {
  // In place: the entries are already on the stack (and tracked).
  int64_t k = (shift % count + count) % count;
  auto last = FList.end();
  std::rotate(last - count, last - k, last);
}
