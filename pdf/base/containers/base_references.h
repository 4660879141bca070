#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "pdf/base/objects/referenced_object.h"

// A cross-reference row kept as data: it becomes an object (a reference or a
// stream element) only when its entry is asked for.
struct TdxPDFCrossReferenceRow {
  enum TKind : uint8_t { rkFree = 1, rkInFile, rkInObjectStream };

  static TdxPDFCrossReferenceRow Free(int32_t generation, int64_t offset) {
    return {rkFree, generation, offset};
  }
  static TdxPDFCrossReferenceRow InFile(int32_t generation, int64_t offset) {
    return {rkInFile, generation, offset};
  }
  static TdxPDFCrossReferenceRow InObjectStream(int32_t stream, int32_t index) {
    return {rkInObjectStream, index, stream};
  }

  TKind Kind;
  // The generation; the member's index for a row in an object stream.
  int32_t Generation;
  // The offset; the object stream's number for a row in an object stream.
  int64_t Offset;
};

// The object table of a repository: one entry per object number, a row of the
// cross-reference data or a reference to an object. Numbers up to a bound that
// grows with the entries held are a flat vector indexed by number (a file of
// 60,000 rows costs 24 bytes a row and closes in one pass); numbers far beyond
// it (a hostile /Size, a lone object numbered near 2^31) go to a hash table, so
// the vector never grows past what the file holds.
class TdxPDFBaseReferences {
 public:
  TdxPDFBaseReferences();
  ~TdxPDFBaseReferences();
  TdxPDFBaseReferences(const TdxPDFBaseReferences&) = delete;
  TdxPDFBaseReferences& operator=(const TdxPDFBaseReferences&) = delete;

  // std::invalid_argument when the number is present.
  void Add(int32_t number, TdxPDFReferencedObject* object);
  // Adds the object unless the number is present (one look-up); false then.
  bool TryAdd(int32_t number, TdxPDFReferencedObject* object);
  // The object under the number, replacing whatever entry it had.
  void Put(int32_t number, TdxPDFReferencedObject* object);
  // The row under the number unless the number is present; false then.
  bool TryAddRow(int32_t number, const TdxPDFCrossReferenceRow& row);
  // The row under the number, replacing whatever entry it had.
  void PutRow(int32_t number, const TdxPDFCrossReferenceRow& row);
  // Room for that many entries while a section's rows are read: a table read
  // row by row grows once, and the flat part may reach past them meanwhile.
  void Reserve(size_t count);
  // The section is read: rows it claimed but did not hold neither widen the
  // flat part nor keep its room.
  void Unreserve();
  void Remove(int32_t number);
  // Releases every object; MaxKey keeps its value.
  void Clear();
  // Releases every object in one pass, each after prepare saw it (which may
  // empty it, so that objects holding each other cannot stay alive); rows that
  // never became objects are passed over. The table is empty from the first
  // call on.
  void ReleaseEach(const std::function<void(TdxPDFReferencedObject*)>& prepare);
  bool ContainsKey(int32_t number) const { return Find(number) != nullptr; }
  bool TryGetValue(int32_t number, TdxPDFReferencedObject*& object) const;
  // The entry's object, a row being made into its object first; null when absent.
  TdxPDFReferencedObject* GetItem(int32_t number) const;
  // The entry's row while it is one (nothing is made); false otherwise.
  bool TryGetRow(int32_t number, TdxPDFCrossReferenceRow& row) const;
  int Count() const { return static_cast<int>(FCount); }
  std::vector<int32_t> Keys() const;
  void TrimExcess() { FSparse.rehash(0); }
  int32_t MaxKey() const { return FMaxKey; }
  // The numbers the flat part has room for: what the file's entries let it grow to.
  size_t FlatCapacity() const { return FSlots.capacity(); }

 private:
  // An object, a row (Kind set) or nothing: 24 bytes.
  struct TSlot {
    RefPtr<TdxPDFReferencedObject> Object;
    int64_t Offset = 0;
    int32_t Generation = 0;
    uint8_t Kind = 0;
    bool Empty() const { return Kind == 0 && !Object; }
  };

  TSlot* Find(int32_t number) const;
  // The slot of the number, made when absent (empty then).
  TSlot& Place(int32_t number);
  // How far the flat part may reach now.
  size_t FlatLimit() const;
  void Grow(size_t size);
  // Fills an empty slot of the number with the row.
  void SetRow(TSlot& slot, int32_t number, const TdxPDFCrossReferenceRow& row);

  // Mutable: a row is made into its object by a look-up.
  mutable std::vector<TSlot> FSlots;
  mutable std::unordered_map<int32_t, TSlot> FSparse;
  size_t FCount = 0;
  size_t FReserved = 0;
  int32_t FMaxKey = -1;
};
