#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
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

// A node of the code tree: a branch keyed by one code byte or a leaf holding
// a value. A tree's nodes and its leaves' texts live in its mapping's arena:
// a CMap of a whole two-byte code space makes 65,536 leaves. A branch ends its
// child branches (destructors only) and the arena gives the memory back at once.
class TdxPDFCharacterMappingTreeNode {
 public:
  virtual ~TdxPDFCharacterMappingTreeNode() = default;
  virtual bool IsLeaf() const { return false; }
  virtual TdxPDFCharacterMappingSearchResult Find(const uint8_t* code, size_t length,
                                                  size_t position) const = 0;
  virtual void AddRecord(const TdxPDFCMapRecord&, size_t) {}
};

// Owns nothing to release: its text is the arena's.
class TdxPDFCharacterMappingTreeLeaf : public TdxPDFCharacterMappingTreeNode {
 public:
  TdxPDFCharacterMappingTreeLeaf(const TdxPDFCMapRecord& record, std::pmr::memory_resource* arena)
      : FValueType(record.ValueType) {
    SetValue(record.Value, arena);
  }
  bool IsLeaf() const override { return true; }
  TdxPDFCharacterMappingSearchResult Find(const uint8_t*, size_t, size_t) const override;
  // The first mapping of a code wins, except a mapping to a single space,
  // which the next mapping of the code replaces.
  void Merge(const TdxPDFCMapRecord& record, std::pmr::memory_resource* arena);

 private:
  void SetValue(const std::u16string& value, std::pmr::memory_resource* arena);

  const char16_t* FValue = nullptr;
  uint32_t FLength = 0;
  TdxPDFCMapValueType FValueType;
};

class TdxPDFCharacterMappingTreeBranch : public TdxPDFCharacterMappingTreeNode {
 public:
  // Children are made in the arena, which must outlive the branch.
  explicit TdxPDFCharacterMappingTreeBranch(std::pmr::memory_resource* arena)
      : FNodes(arena), FArena(arena) {}
  ~TdxPDFCharacterMappingTreeBranch() override;
  TdxPDFCharacterMappingTreeBranch(const TdxPDFCharacterMappingTreeBranch&) = delete;
  TdxPDFCharacterMappingTreeBranch& operator=(const TdxPDFCharacterMappingTreeBranch&) = delete;

  TdxPDFCharacterMappingSearchResult Find(const uint8_t* code, size_t length,
                                          size_t position) const override;
  // Throws the silent abort when a code ends where a longer code made a branch.
  void AddRecord(const TdxPDFCMapRecord& record, size_t depth) override;

 private:
  struct TChild {
    uint8_t Key;
    // Kept here so that ending the branch need not visit its leaves.
    bool IsLeaf;
    TdxPDFCharacterMappingTreeNode* Node;
  };
  // The node of a code byte, or null.
  TdxPDFCharacterMappingTreeNode* Child(uint8_t key) const;

  // Ordered by code byte; the children are this branch's.
  std::pmr::vector<TChild> FNodes;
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
  size_t RecordCount() const { return FRecordCount; }
  // A record added after those before it (a code without bytes is passed
  // over); throws the silent abort as the tree's AddRecord does.
  void AddRecord(const TdxPDFCMapRecord& record);

 private:
  // Declared before the tree: the tree's nodes end before their memory goes.
  std::pmr::monotonic_buffer_resource FArena;
  TdxPDFCharacterMappingTreeBranch FTree{&FArena};
  size_t FRecordCount = 0;
};
