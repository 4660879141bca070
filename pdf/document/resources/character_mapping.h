#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/base/geometry/pdf_string_command_data.h"
#include "platform/bytes.h"

// What a CMap entry maps a code to: text (ToUnicode) or a CID written in decimal.
enum class TdxPDFCMapValueType { AsString, AsInteger };

// One mapping as read: a code of one to four bytes, big-endian.
struct TdxPDFCMapRecord {
  TBytes Code;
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

// A node of the code tree: a branch keyed by one code byte or a leaf holding a value.
class TdxPDFCharacterMappingTreeNode {
 public:
  virtual ~TdxPDFCharacterMappingTreeNode() = default;
  virtual bool IsLeaf() const { return false; }
  virtual TdxPDFCharacterMappingSearchResult Find(const uint8_t* code, size_t length,
                                                  size_t position) const = 0;
  virtual void AddRecord(const TdxPDFCMapRecord&, size_t) {}
};

class TdxPDFCharacterMappingTreeLeaf : public TdxPDFCharacterMappingTreeNode {
 public:
  TdxPDFCharacterMappingTreeLeaf(std::u16string value, TdxPDFCMapValueType valueType)
      : FValue(std::move(value)), FValueType(valueType) {}
  bool IsLeaf() const override { return true; }
  TdxPDFCharacterMappingSearchResult Find(const uint8_t*, size_t, size_t) const override;
  // The first mapping of a code wins, except a mapping to a single space,
  // which the next mapping of the code replaces.
  void Merge(const TdxPDFCMapRecord& record);

 private:
  std::u16string FValue;
  TdxPDFCMapValueType FValueType;
};

class TdxPDFCharacterMappingTreeBranch : public TdxPDFCharacterMappingTreeNode {
 public:
  TdxPDFCharacterMappingSearchResult Find(const uint8_t* code, size_t length,
                                          size_t position) const override;
  // Throws the silent abort when a code ends where a longer code made a branch.
  void AddRecord(const TdxPDFCMapRecord& record, size_t depth) override;

 private:
  std::map<uint8_t, std::unique_ptr<TdxPDFCharacterMappingTreeNode>> FNodes;
};

// A CMap read into a tree keyed by code bytes: the ToUnicode map of a font
// or the code-to-CID map of an embedded composite-font encoding. Built once,
// read-only afterwards, so lookups from several threads need no lock.
class TdxPDFCharacterMapping {
 public:
  explicit TdxPDFCharacterMapping(const TdxPDFCMapRecordList& records);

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

 private:
  TdxPDFCharacterMappingTreeBranch FTree;
  size_t FRecordCount = 0;
};
