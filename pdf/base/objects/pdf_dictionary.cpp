/*
 * Keeps a dictionary's entries in a vector in insertion order, searched one by one while few and
 * through a table of entry positions once they pass kIndexThreshold. Lookups and changes run under
 * FEntriesLock, and one that hands out a raw pointer sets FLent. From then on Add and Remove pass
 * the value they displace to a process-wide table, where it lives until Clear or the destructor
 * takes it back. Displaced values are released after the lock is left. Writing works on a copy of
 * the entries, so values write themselves with no lock held.
 */
#include "pdf/base/objects/pdf_dictionary.h"

#include <mutex>
#include <unordered_map>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/base/writer/pdf_writer.h"

namespace {

// Up to 16 entries are scanned in order; adding the 17th builds the first table.
constexpr size_t kIndexThreshold = 16;

size_t HashOf(std::string_view key) {
  return std::hash<std::string_view>()(key);
}

// The values a dictionary replaced or removed after it had handed values
// out, by dictionary, until the dictionary goes. Few dictionaries are changed
// once read (a form's and its widgets', a page's as it is edited), so a
// table beside them costs the millions of others nothing; what it keeps is
// small (a value, a state name, a dictionary of references to a form).
// Its lock is a leaf, never held with a dictionary's.
class TKeptValues {
 public:
  // Lives to the process's end: a dictionary may go after static destructors ran.
  static TKeptValues& Instance() {
    static TKeptValues* instance = new TKeptValues;
    return *instance;
  }
  void Keep(const TdxPDFDictionary* dictionary, RefPtr<TdxPDFBase> value) {
    std::lock_guard<std::mutex> lock(FLock);
    FValues[dictionary].push_back(std::move(value));
  }
  // Handed back to be dropped outside the lock (dropping a value may drop
  // dictionaries that kept values too).
  std::vector<RefPtr<TdxPDFBase>> Take(const TdxPDFDictionary* dictionary) {
    std::lock_guard<std::mutex> lock(FLock);
    auto found = FValues.find(dictionary);
    if (found == FValues.end()) return {};
    std::vector<RefPtr<TdxPDFBase>> values = std::move(found->second);
    FValues.erase(found);
    return values;
  }

 private:
  std::mutex FLock;
  std::unordered_map<const TdxPDFDictionary*, std::vector<RefPtr<TdxPDFBase>>> FValues;
};

}  // namespace

TdxPDFDictionary::~TdxPDFDictionary() {
  // The flag spares other dictionaries the global lock. The entry must go now: the table is keyed
  // by address, and a later dictionary may be allocated at the same one.
  if (FKeepsValues) TKeptValues::Instance().Take(this);
}

TdxPDFBase* TdxPDFDictionary::Lend(std::string_view key) const {
  const int i = Find(key);
  if (i < 0) return nullptr;
  // Set only when a value is really handed out. Nothing resets it, since the dictionary can't know
  // when the caller is done with the pointer.
  FLent = true;
  return FEntries[static_cast<size_t>(i)].second.get();
}

bool TdxPDFDictionary::MustKeep() {
  // FLent covers the whole dictionary, not one key, so a displaced value is kept even if only
  // other keys were ever looked up.
  if (FLent) FKeepsValues = true;
  return FLent;
}

int TdxPDFDictionary::Find(std::string_view key) const {
  if (!FSlots.empty()) {
    const size_t mask = FSlots.size() - 1;
    // Linear probing: the mask works as a modulo because the table's size is a power of two, and
    // the loop ends because at least half the slots are free.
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
  // Needs a free slot and a key not yet indexed. Add ensures both, by looking the key up first and
  // by growing the table in time.
  const size_t mask = FSlots.size() - 1;
  size_t slot = HashOf(FEntries[static_cast<size_t>(entry)].first) & mask;
  while (FSlots[slot] >= 0) slot = (slot + 1) & mask;
  FSlots[slot] = entry;
}

void TdxPDFDictionary::RebuildIndex() {
  // Also reached from Remove: falling back to 16 entries gives up the table, and Find scans again.
  if (FEntries.size() <= kIndexThreshold) {
    FSlots.clear();
    FSlots.shrink_to_fit();
    return;
  }
  // At least two slots per entry: 17 to 32 entries get 64 slots, and the 33rd makes it 128.
  size_t size = 64;
  while (size < FEntries.size() * 2) size *= 2;
  FSlots.assign(size, -1);
  for (size_t i = 0; i < FEntries.size(); ++i) IndexEntry(static_cast<int>(i));
}

void TdxPDFDictionary::Add(std::string_view key, RefPtr<TdxPDFBase> object) {
  // Entries never hold a null pointer, which WriteEntries relies on when it calls Write on each
  // value.
  if (!object) object = MakeRef<TdxPDFNull>();
  RefPtr<TdxPDFBase> replaced;
  bool keep = false;
  {
    std::lock_guard<TdxPDFSpinLock> lock(FEntriesLock);
    const int i = Find(key);
    if (i >= 0) {
      // Storing the same object again displaces nothing, so it must not mark the dictionary as
      // keeping values.
      if (FEntries[static_cast<size_t>(i)].second == object) return;
      keep = MustKeep();
      replaced = std::exchange(FEntries[static_cast<size_t>(i)].second, std::move(object));
    } else {
      FEntries.emplace_back(std::string(key), std::move(object));
      // The new entry is already counted here: with 64 slots the 32nd is just indexed, while the
      // 33rd forces a rebuild, which indexes it along with the rest.
      if (!FSlots.empty() && FEntries.size() * 2 <= FSlots.size())
        IndexEntry(static_cast<int>(FEntries.size() - 1));
      else if (FEntries.size() > kIndexThreshold)
        RebuildIndex();
    }
  }
  // Dropped (or kept) outside the lock: a value's end may end other dictionaries.
  if (keep) TKeptValues::Instance().Keep(this, std::move(replaced));
}

TdxPDFBase* TdxPDFDictionary::GetObject(std::string_view key) const {
  return GetValue(key);
}

TdxPDFBase* TdxPDFDictionary::GetValue(std::string_view key) const {
  std::lock_guard<TdxPDFSpinLock> lock(FEntriesLock);
  return Lend(key);
}

bool TdxPDFDictionary::TryGetObject(std::string_view key, TdxPDFBase*& object) const {
  std::lock_guard<TdxPDFSpinLock> lock(FEntriesLock);
  object = Lend(key);
  return object != nullptr;
}

bool TdxPDFDictionary::Contains(std::string_view key) const {
  std::lock_guard<TdxPDFSpinLock> lock(FEntriesLock);
  // Uses Find rather than Lend: no pointer leaves, so later changes need not keep old values on
  // its account.
  return Find(key) >= 0;
}

void TdxPDFDictionary::Remove(std::string_view key) {
  RefPtr<TdxPDFBase> removed;
  bool keep = false;
  {
    std::lock_guard<TdxPDFSpinLock> lock(FEntriesLock);
    const int i = Find(key);
    if (i < 0) return;
    keep = MustKeep();
    removed = std::move(FEntries[static_cast<size_t>(i)].second);
    // Erasing moves every later entry down one position, which makes the stored positions wrong;
    // hence the full rebuild, at a cost that grows with the entry count.
    FEntries.erase(FEntries.begin() + i);
    RebuildIndex();
  }
  if (keep) TKeptValues::Instance().Keep(this, std::move(removed));
}

void TdxPDFDictionary::Clear() {
  std::vector<TEntry> entries;
  bool kept = false;
  {
    std::lock_guard<TdxPDFSpinLock> lock(FEntriesLock);
    // Swapped out so that the values die at the function's end, after the lock is released; their
    // destructors may clear or end other dictionaries.
    entries.swap(FEntries);
    FSlots.clear();
    kept = std::exchange(FKeepsValues, false);
  }
  if (kept) TKeptValues::Instance().Take(this);
}

int TdxPDFDictionary::Count() const {
  std::lock_guard<TdxPDFSpinLock> lock(FEntriesLock);
  return static_cast<int>(FEntries.size());
}

std::vector<TdxPDFDictionary::TEntry> TdxPDFDictionary::Entries() const {
  std::lock_guard<TdxPDFSpinLock> lock(FEntriesLock);
  // The copy holds its values; a raw pointer taken from it is one lent too.
  FLent = FLent || !FEntries.empty();
  return FEntries;
}

void TdxPDFDictionary::ShrinkToFit() {
  std::lock_guard<TdxPDFSpinLock> lock(FEntriesLock);
  FEntries.shrink_to_fit();
}

void TdxPDFDictionary::EnumKeys(const std::function<void(const std::string&)>& proc) const {
  if (!proc) return;
  // The keys are copied so that proc runs without the lock and may itself read or change this
  // dictionary.
  std::vector<std::string> keys;
  {
    std::lock_guard<TdxPDFSpinLock> lock(FEntriesLock);
    keys.reserve(FEntries.size());
    for (const auto& entry : FEntries) keys.push_back(entry.first);
  }
  for (const std::string& key : keys) proc(key);
}

bool TdxPDFDictionary::TryGetReference(std::string_view key, int32_t& number) const {
  TdxPDFBase* object = GetValue(key);
  if (!object) return false;
  // True says only that the key exists; the stored object's kind is not checked.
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
  // The copy keeps the shared array untouched. With this class's own ResolveArrayReferences, which
  // does nothing, the copy still holds the references; a subclass override replaces them.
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
  // The copy holds references to the values, so one replaced by another thread meanwhile stays
  // alive until it is written.
  const std::vector<TEntry> entries = Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    writer.WriteName(entries[i].first);
    writer.WriteSpace();
    entries[i].second->Write(writer);
    if (i + 1 < entries.size()) writer.WriteSpace();
  }
}

void TdxPDFDictionary::WriteStreamContent(TdxPDFWriter& writer) const {
  if (FStreamRef && !FStreamRef->Data().empty()) WriteStreamData(writer, FStreamRef->Data());
}

void TdxPDFDictionary::WriteStreamData(TdxPDFWriter& writer, TByteSpan data) const {
  // The line break before endstream is not part of the data, so a stream's /Length counts
  // data.size() bytes only.
  writer.WriteString("\r\nstream\r\n");
  writer.WriteBytes(data.data(), static_cast<int64_t>(data.size()));
  writer.WriteString("\r\nendstream");
}
