#include "pdf/base/objects/pdf_dictionary.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/base/writer/pdf_writer.h"

namespace {

constexpr size_t kIndexThreshold = 16;

size_t HashOf(std::string_view key) {
  return std::hash<std::string_view>()(key);
}

}  // namespace

TdxPDFDictionary::~TdxPDFDictionary() = default;

int TdxPDFDictionary::Find(std::string_view key) const {
  if (!FSlots.empty()) {
    const size_t mask = FSlots.size() - 1;
    for (size_t slot = HashOf(key) & mask;; slot = (slot + 1) & mask) {
      const int32_t entry = FSlots[slot];
      if (entry < 0) return -1;
      if (FEntries[static_cast<size_t>(entry)].first == key) return entry;
    }
  }
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].first == key) return static_cast<int>(i);
  return -1;
}

void TdxPDFDictionary::IndexEntry(int entry) {
  const size_t mask = FSlots.size() - 1;
  size_t slot = HashOf(FEntries[static_cast<size_t>(entry)].first) & mask;
  while (FSlots[slot] >= 0) slot = (slot + 1) & mask;
  FSlots[slot] = entry;
}

void TdxPDFDictionary::RebuildIndex() {
  if (FEntries.size() <= kIndexThreshold) {
    FSlots.clear();
    FSlots.shrink_to_fit();
    return;
  }
  size_t size = 64;
  while (size < FEntries.size() * 2) size *= 2;
  FSlots.assign(size, -1);
  for (size_t i = 0; i < FEntries.size(); ++i) IndexEntry(static_cast<int>(i));
}

void TdxPDFDictionary::Add(std::string_view key, RefPtr<TdxPDFBase> object) {
  if (!object) object = MakeRef<TdxPDFNull>();
  int i = Find(key);
  if (i >= 0) {
    FEntries[static_cast<size_t>(i)].second = std::move(object);
    return;
  }
  FEntries.emplace_back(std::string(key), std::move(object));
  if (!FSlots.empty() && FEntries.size() * 2 <= FSlots.size())
    IndexEntry(static_cast<int>(FEntries.size() - 1));
  else if (FEntries.size() > kIndexThreshold)
    RebuildIndex();
}

TdxPDFBase* TdxPDFDictionary::GetObject(std::string_view key) const {
  return GetValue(key);
}

TdxPDFBase* TdxPDFDictionary::GetValue(std::string_view key) const {
  int i = Find(key);
  return i < 0 ? nullptr : FEntries[static_cast<size_t>(i)].second.get();
}

bool TdxPDFDictionary::TryGetObject(std::string_view key, TdxPDFBase*& object) const {
  int i = Find(key);
  object = i < 0 ? nullptr : FEntries[static_cast<size_t>(i)].second.get();
  return i >= 0;
}

void TdxPDFDictionary::Remove(std::string_view key) {
  int i = Find(key);
  if (i < 0) return;
  FEntries.erase(FEntries.begin() + i);
  RebuildIndex();
}

void TdxPDFDictionary::Clear() {
  FEntries.clear();
  FSlots.clear();
}

void TdxPDFDictionary::EnumKeys(const std::function<void(const std::string&)>& proc) const {
  if (!proc) return;
  for (const auto& entry : FEntries) proc(entry.first);
}

bool TdxPDFDictionary::TryGetReference(std::string_view key, int32_t& number) const {
  TdxPDFBase* object = GetValue(key);
  if (!object) return false;
  number = object->Number();
  return true;
}

void TdxPDFDictionary::ResolveArrayReferences(TdxPDFArray*) const {}

RefPtr<TdxPDFArray> TdxPDFDictionary::GetResolvedArray(TdxPDFArray* array) const {
  if (!array) return nullptr;
  bool references = false;
  for (const auto& element : array->ElementList())
    references = references || (element && element->ObjectType() == otIndirectReference);
  if (!references) return RefPtr<TdxPDFArray>(array);
  auto copy = MakeRef<TdxPDFArray>();
  for (const auto& element : array->ElementList()) copy->Add(element);
  ResolveArrayReferences(copy.get());
  return copy;
}

void TdxPDFDictionary::AddReference(std::string_view, const TBytes&) {
  TdxPDFUtils::RaiseException("AddReference(TBytes) is not supported");
}

bool TdxPDFDictionary::TryGetArray(std::string_view key, TdxPDFArray*& array) const {
  array = PDFCast<TdxPDFArray>(GetObject(key));
  return array != nullptr;
}

void TdxPDFDictionary::Write(TdxPDFWriter& writer) const {
  writer.WriteOpenDictionary();
  WriteEntries(writer);
  writer.WriteCloseDictionary();
  WriteStreamContent(writer);
}

void TdxPDFDictionary::WriteEntries(TdxPDFWriter& writer) const {
  for (size_t i = 0; i < FEntries.size(); ++i) {
    writer.WriteName(FEntries[i].first);
    writer.WriteSpace();
    FEntries[i].second->Write(writer);
    if (i + 1 < FEntries.size()) writer.WriteSpace();
  }
}

void TdxPDFDictionary::WriteStreamContent(TdxPDFWriter& writer) const {
  if (FStreamRef && !FStreamRef->Data().empty()) WriteStreamData(writer, FStreamRef->Data());
}

void TdxPDFDictionary::WriteStreamData(TdxPDFWriter& writer, TByteSpan data) const {
  writer.WriteString("\r\nstream\r\n");
  writer.WriteBytes(data.data(), static_cast<int64_t>(data.size()));
  writer.WriteString("\r\nendstream");
}
