/*
 * Keeps one entry per object number, in a vector for numbers within FlatLimit and in a hash table
 * for the rest. Writers go through Place, which picks the store and may call Grow; readers go
 * through Find. An entry starts as an object or as a bare row, and GetItem turns a row into its
 * object in place. Every number below FSlots.size() lives in the vector alone, a rule Grow
 * restores whenever the vector gets longer. FCount counts the filled entries of both stores, and
 * replaced or removed objects are let go only after the table is consistent again.
 */
#include "pdf/base/containers/base_references.h"

#include <algorithm>
#include <stdexcept>

#include "pdf/base/objects/pdf_reference.h"

namespace {

// How far past twice the entries held the flat part may reach: small files,
// and the gaps numbering leaves in them, never go to the hash table.
constexpr size_t kFlatSlack = 4096;

}  // namespace

TdxPDFBaseReferences::TdxPDFBaseReferences() = default;

TdxPDFBaseReferences::~TdxPDFBaseReferences() {
  Clear();
}

// A number inside the vector is settled there, empty slot included, because Grow leaves no such
// number in the hash table. The pointer lasts only until the next Place or Remove, which may move
// or erase slots.
TdxPDFBaseReferences::TSlot* TdxPDFBaseReferences::Find(int32_t number) const {
  if (number >= 0 && static_cast<size_t>(number) < FSlots.size()) {
    TSlot& slot = FSlots[static_cast<size_t>(number)];
    return slot.Empty() ? nullptr : &slot;
  }
  if (FSparse.empty()) return nullptr;
  auto it = FSparse.find(number);
  return it == FSparse.end() ? nullptr : &it->second;
}

// With nothing held or reserved the limit is 4096; with 60,000 entries reserved it is 2 * 60,000 +
// 4096 = 124,096.
size_t TdxPDFBaseReferences::FlatLimit() const {
  return 2 * std::max(FCount, FReserved) + kFlatSlack;
}

// Negative numbers and those at or past the limit land in the hash table. The caller has to fill
// the slot it gets and raise FCount itself: an empty entry left in the hash table would count as
// present in Find and Keys.
TdxPDFBaseReferences::TSlot& TdxPDFBaseReferences::Place(int32_t number) {
  if (number >= 0) {
    const auto index = static_cast<size_t>(number);
    if (index < FSlots.size()) return FSlots[index];
    if (index < FlatLimit()) {
      Grow(index + 1);
      return FSlots[index];
    }
  }
  return FSparse[number];
}

void TdxPDFBaseReferences::Grow(size_t size) {
  const size_t old = FSlots.size();
  // Doubled within the limit (and within the room reserved), so that the hash
  // table is looked through a few times only.
  size_t target = std::min(2 * old, FlatLimit());
  if (size <= FSlots.capacity()) target = std::min(target, FSlots.capacity());
  // The size asked for wins when doubling falls short: from 100 slots, number 3000 needs 3001, not
  // 200. Place has already checked it against the limit.
  size = std::max(size, target);
  FSlots.resize(size);
  // Entries the flat part reaches now move into it.
  for (auto it = FSparse.begin(); it != FSparse.end();) {
    if (it->first >= 0 && static_cast<size_t>(it->first) >= old &&
        static_cast<size_t>(it->first) < size) {
      FSlots[static_cast<size_t>(it->first)] = std::move(it->second);
      // erase invalidates only the erased iterator and returns the next one, so the loop can go on
      // while it empties the table.
      it = FSparse.erase(it);
    } else {
      ++it;
    }
  }
}

void TdxPDFBaseReferences::Reserve(size_t count) {
  FReserved = std::max(FReserved, count);
  FSlots.reserve(count);
}

void TdxPDFBaseReferences::Unreserve() {
  FReserved = 0;
  // Room is given back only when it is far out of proportion: with 20 slots in use, a capacity
  // above 4136 goes.
  if (FSlots.capacity() > 2 * FSlots.size() + kFlatSlack) FSlots.shrink_to_fit();
}

// Leaves Object and FCount to the caller. FMaxKey only ever rises, and as it starts at -1 a
// negative number never changes it.
void TdxPDFBaseReferences::SetRow(TSlot& slot, int32_t number, const TdxPDFCrossReferenceRow& row) {
  slot.Kind = row.Kind;
  slot.Generation = row.Generation;
  slot.Offset = row.Offset;
  if (number > FMaxKey) FMaxKey = number;
}

void TdxPDFBaseReferences::Add(int32_t number, TdxPDFReferencedObject* object) {
  if (ContainsKey(number)) throw std::invalid_argument("Duplicates not allowed");
  TryAdd(number, object);
}

bool TdxPDFBaseReferences::TryAdd(int32_t number, TdxPDFReferencedObject* object) {
  // Refused before Place, which could otherwise leave an empty entry in the hash table.
  if (!object) return false;
  TSlot& slot = Place(number);
  if (!slot.Empty()) return false;
  slot.Object.reset(object);
  ++FCount;
  if (number > FMaxKey) FMaxKey = number;
  return true;
}

void TdxPDFBaseReferences::Put(int32_t number, TdxPDFReferencedObject* object) {
  if (!object) return;
  TSlot& slot = Place(number);
  if (slot.Empty()) ++FCount;
  // The entry replaced goes once the slot holds the new one: its destructor may look the table up.
  RefPtr<TdxPDFReferencedObject> replaced = std::move(slot.Object);
  slot.Kind = 0;
  slot.Object.reset(object);
  if (number > FMaxKey) FMaxKey = number;
}

bool TdxPDFBaseReferences::TryAddRow(int32_t number, const TdxPDFCrossReferenceRow& row) {
  TSlot& slot = Place(number);
  if (!slot.Empty()) return false;
  SetRow(slot, number, row);
  ++FCount;
  return true;
}

void TdxPDFBaseReferences::PutRow(int32_t number, const TdxPDFCrossReferenceRow& row) {
  TSlot& slot = Place(number);
  if (slot.Empty()) ++FCount;
  // The old object has to leave the slot, since GetItem looks at the row only while Object is
  // null. It is released on return, when the new row is already in place.
  RefPtr<TdxPDFReferencedObject> replaced = std::move(slot.Object);
  SetRow(slot, number, row);
}

void TdxPDFBaseReferences::Remove(int32_t number) {
  TSlot* slot = Find(number);
  if (!slot) return;
  // Held until the function returns, so the object's destructor finds the entry gone and the count
  // lowered. FMaxKey stays as it was, even if this was the highest number.
  RefPtr<TdxPDFReferencedObject> removed = std::move(slot->Object);
  if (number >= 0 && static_cast<size_t>(number) < FSlots.size())
    *slot = TSlot();
  else
    FSparse.erase(number);
  --FCount;
}

void TdxPDFBaseReferences::Clear() {
  // Taken out first: an object's destructor that looks the table up finds it empty.
  std::vector<TSlot> slots;
  slots.swap(FSlots);
  std::unordered_map<int32_t, TSlot> sparse;
  sparse.swap(FSparse);
  // Reset before the two locals are destroyed at the closing brace, so the counts already agree
  // with the empty table when destructors run.
  FCount = 0;
  FReserved = 0;
}

void TdxPDFBaseReferences::ReleaseEach(
    const std::function<void(TdxPDFReferencedObject*)>& prepare) {
  std::vector<TSlot> slots;
  slots.swap(FSlots);
  std::unordered_map<int32_t, TSlot> sparse;
  sparse.swap(FSparse);
  FCount = 0;
  FReserved = 0;
  auto release = [&prepare](TSlot& slot) {
    if (!slot.Object) return;
    prepare(slot.Object.get());
    slot.Object = nullptr;
  };
  // Flat entries go in ascending order of number, then the others in the hash table's own order.
  for (TSlot& slot : slots) release(slot);
  for (auto& entry : sparse) release(entry.second);
}

bool TdxPDFBaseReferences::TryGetValue(int32_t number, TdxPDFReferencedObject*& object) const {
  object = GetItem(number);
  return object != nullptr;
}

// The table keeps its reference to the object returned. Although const, the first look-up of a row
// writes to the slot, so it is not a pure read.
TdxPDFReferencedObject* TdxPDFBaseReferences::GetItem(int32_t number) const {
  TSlot* slot = Find(number);
  if (!slot) return nullptr;
  if (!slot->Object) {
    switch (slot->Kind) {
      case TdxPDFCrossReferenceRow::rkFree:
        slot->Object.reset(
            new TdxPDFReference(number, slot->Generation, slot->Offset, true, false));
        break;
      case TdxPDFCrossReferenceRow::rkInFile:
        slot->Object.reset(
            new TdxPDFReference(number, slot->Generation, slot->Offset, false, true));
        break;
      default:
        // For a member of an object stream the fields change meaning: InObjectStream(12, 3) stores
        // Offset 12 and Generation 3, giving TdxPDFStreamElement(12, 3).
        slot->Object.reset(
            new TdxPDFStreamElement(static_cast<int32_t>(slot->Offset), slot->Generation));
        break;
    }
    // From here on the slot counts as an object; FCount is unchanged because the entry was counted
    // as a row.
    slot->Kind = 0;
  }
  return slot->Object.get();
}

bool TdxPDFBaseReferences::TryGetRow(int32_t number, TdxPDFCrossReferenceRow& row) const {
  TSlot* slot = Find(number);
  if (!slot || slot->Object) return false;
  row = {static_cast<TdxPDFCrossReferenceRow::TKind>(slot->Kind), slot->Generation, slot->Offset};
  return true;
}

std::vector<int32_t> TdxPDFBaseReferences::Keys() const {
  std::vector<int32_t> keys;
  keys.reserve(FCount);
  // Only the flat part comes out in ascending order; the hash table's keys follow unsorted.
  for (size_t i = 0; i < FSlots.size(); ++i)
    if (!FSlots[i].Empty()) keys.push_back(static_cast<int32_t>(i));
  for (const auto& entry : FSparse) keys.push_back(entry.first);
  return keys;
}
