#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/base/geometry/pdf_string_command_data.h"
#include "platform/bytes.h"

// What a CMap entry maps a code to: text (ToUnicode) or a CID written in decimal.
enum class TdxPDFCMapValueType { AsString, AsInteger };

// The bytes of a CMap code, big-endian, held in place: a CMap of a whole
// two-byte code space reads 65,536 of them.
class TdxPDFCMapCode {
 public:
  static constexpr size_t Capacity = 4;
  TdxPDFCMapCode() = default;
  // The low `length` bytes of the value (at most Capacity).
  TdxPDFCMapCode(uint64_t value, size_t length);
  size_t size() const { return FLength; }
  bool empty() const { return FLength == 0; }
  uint8_t operator[](size_t index) const { return FBytes[index]; }
  const uint8_t* begin() const { return FBytes; }
  const uint8_t* end() const { return FBytes + FLength; }

 private:
  uint8_t FBytes[Capacity] = {};
  uint8_t FLength = 0;
};

// One mapping as read: a code of one to four bytes, big-endian.
struct TdxPDFCMapRecord {
  TdxPDFCMapCode Code;
  std::u16string Value;
  TdxPDFCMapValueType ValueType = TdxPDFCMapValueType::AsString;
};
using TdxPDFCMapRecordList = std::vector<TdxPDFCMapRecord>;

struct TdxPDFCharacterMappingSearchResult {
  // Code bytes consumed: 0 when nothing matched.
  int CodeLength = 0;
  std::u16string Value;
  TdxPDFCMapValueType ValueType = TdxPDFCMapValueType::AsString;
};

// The value of a code, or of a run of consecutive codes under one branch
// (a bfrange or cidrange): its units, then, when it counts, one last unit
// that grows by one a code from the run's first code on. The units are the
// arena's: a leaf is a plain value copied freely.
class TdxPDFCharacterMappingTreeLeaf {
 public:
  TdxPDFCharacterMappingTreeLeaf() = default;
  // A fixed value (a bfchar or cidchar, an array element of a bfrange).
  TdxPDFCharacterMappingTreeLeaf(const char16_t* units, uint32_t length,
                                 TdxPDFCMapValueType valueType)
      : FUnits(units), FLength(length), FValueType(valueType) {}
  // A counting value: `units` stay, `last` counts up (wrapping at 16 bits).
  TdxPDFCharacterMappingTreeLeaf(const char16_t* units, uint32_t length, char16_t last)
      : FUnits(units), FLength(length), FLast(last), FCounts(true) {}

  // The value `offset` codes after the run's first.
  TdxPDFCharacterMappingTreeLeaf At(size_t offset) const;
  std::u16string Value(size_t offset) const;
  TdxPDFCMapValueType ValueType() const { return FValueType; }
  // Whether the value `offset` codes on is exactly one space: the one value
  // a later mapping of the code replaces.
  bool IsSpace(size_t offset) const;
  // The one offset of a counting run whose value is a space; -1 when none.
  int SpaceOffset() const;
  bool Counts() const { return FCounts; }

 private:
  const char16_t* FUnits = nullptr;
  uint32_t FLength = 0;
  char16_t FLast = 0;
  bool FCounts = false;
  TdxPDFCMapValueType FValueType = TdxPDFCMapValueType::AsString;
};

class TdxPDFCharacterMappingTreeBranch;

// A child of a branch: the branch of one code byte, or a leaf over a run of
// code bytes (one byte for a fixed value).
struct TdxPDFCharacterMappingTreeNode {
  uint8_t First = 0;
  uint8_t Last = 0;
  TdxPDFCharacterMappingTreeBranch* Branch = nullptr;
  TdxPDFCharacterMappingTreeLeaf Leaf;
};

// A branch of the code tree, keyed by one code byte. Its nodes are ordered by
// code byte and never overlap. Branches live in their mapping's arena, which
// must outlive them.
class TdxPDFCharacterMappingTreeBranch {
 public:
  explicit TdxPDFCharacterMappingTreeBranch(std::pmr::memory_resource* arena)
      : FNodes(arena), FArena(arena) {}
  ~TdxPDFCharacterMappingTreeBranch();
  TdxPDFCharacterMappingTreeBranch(const TdxPDFCharacterMappingTreeBranch&) = delete;
  TdxPDFCharacterMappingTreeBranch& operator=(const TdxPDFCharacterMappingTreeBranch&) = delete;

  TdxPDFCharacterMappingSearchResult Find(const uint8_t* code, size_t length,
                                          size_t position) const;
  // Adds `count` codes of `length` bytes that share all bytes but the last,
  // from `code` on (at most to a last byte of 255), with `leaf` the first
  // one's value. Each code goes in as if added alone, in ascending order:
  // the first mapping of a code wins, except a single space, which the next
  // mapping of the code (or of a longer code through it) replaces. Throws the
  // silent abort when a code ends where a longer code made a branch.
  void AddRun(const uint8_t* code, size_t length, size_t depth, size_t count,
              const TdxPDFCharacterMappingTreeLeaf& leaf);

 private:
  using TNode = TdxPDFCharacterMappingTreeNode;
  // The node holding a code byte, or null.
  const TNode* NodeOf(uint8_t key) const;
  TNode* NodeOf(uint8_t key);
  // Room for `size` nodes.
  void Reserve(size_t size);
  // Leaves for the code bytes first..last, the first with `leaf`'s value:
  // the bytes no node holds take them, leaves holding a space at a byte take
  // that byte's value.
  void Place(int first, int last, const TdxPDFCharacterMappingTreeLeaf& leaf);

  std::pmr::vector<TNode> FNodes;
  std::pmr::memory_resource* FArena;
};

// A CMap read into a tree keyed by code bytes: the ToUnicode map of a font
// or the code-to-CID map of an embedded composite-font encoding. Built once,
// read-only afterwards, so lookups from several threads need no lock.
class TdxPDFCharacterMapping {
 public:
  TdxPDFCharacterMapping() = default;
  explicit TdxPDFCharacterMapping(const TdxPDFCMapRecordList& records);
  TdxPDFCharacterMapping(const TdxPDFCharacterMapping&) = delete;
  TdxPDFCharacterMapping& operator=(const TdxPDFCharacterMapping&) = delete;

  TdxPDFCharacterMappingSearchResult FindCode(const TBytes& code, size_t position) const;
  TdxPDFCharacterMappingSearchResult FindCode(const uint8_t* code, size_t length,
                                              size_t position) const;
  // The text of one code; unmapped codes of two or more bytes that do not
  // start with 0 read as big-endian UTF-16.
  std::u16string MapCode(const TBytes& code) const;
  // The shown string cut into codes through the tree; a byte that starts no
  // code is a one-byte code with the value 32. Offsets as the encodings give them.
  TdxPDFStringCommandData GetStringData(const TBytes& data,
                                        const std::vector<double>& glyphOffsets) const;
  // The text of a ToUnicode CMap for the codes, in ascending code order,
  // in blocks of at most 100 entries.
  static TBytes CreateCharacterMappingData(const std::map<int64_t, std::u16string>& charMap,
                                           const std::string& fontName);

  // The program the mapping was read from, written back unchanged.
  TBytes Data;
  // 1 for a CMap that says /WMode 1 (vertical writing).
  int WMode = 0;
  // Whether any record made it into the tree.
  bool IsEmpty() const { return FRecordCount == 0; }
  // Codes added, a range counting each of its codes.
  size_t RecordCount() const { return FRecordCount; }
  // A record added after those before it (a code without bytes is passed
  // over); throws the silent abort as the tree's AddRun does.
  void AddRecord(const TdxPDFCMapRecord& record);
  // `count` codes of `first`'s length from `first` on (a range that must not
  // run past the largest code of that length), mapped to `units` followed by
  // one unit that starts at `last` and counts up with the code. Each code
  // goes in as AddRecord would add it, in ascending order; the range is kept
  // as runs of leaves, one per branch it crosses, not a leaf per code.
  void AddRange(const TdxPDFCMapCode& first, uint64_t count, std::u16string_view units,
                char16_t last);

 private:
  // Declared before the tree: the tree's nodes end before their memory goes.
  std::pmr::monotonic_buffer_resource FArena;
  TdxPDFCharacterMappingTreeBranch FTree{&FArena};
  size_t FRecordCount = 0;

  // The units in the arena.
  const char16_t* Keep(std::u16string_view units);
};
