#include "pdf/document/resources/character_mapping.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "pdf/base/utils/pdf_utils.h"

namespace {

// Entries per bfchar or bfrange block of a written CMap: readers may refuse more.
constexpr size_t kMaxEntriesPerBlock = 100;

std::u16string DecodeUtf16BE(const uint8_t* bytes, size_t length) {
  std::u16string text;
  for (size_t i = 0; i + 1 < length; i += 2)
    text.push_back(static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]));
  return text;
}

uint16_t DecimalToWord(const std::u16string& text) {
  uint32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    value = (value * 10 + static_cast<uint32_t>(c - u'0')) & 0xFFFFFFu;
  }
  return static_cast<uint16_t>(value);
}

std::string Hex(uint64_t value, int digits) {
  char buffer[24];
  std::snprintf(buffer, sizeof(buffer), "%0*llX", digits, static_cast<unsigned long long>(value));
  return buffer;
}

void AppendLine(std::string& text, std::string_view line) {
  text += line;
  text += "\r\n";
}

template <typename T, typename... Args>
T* MakeInArena(std::pmr::memory_resource* arena, Args&&... args) {
  return new (arena->allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
}

}  // namespace

TdxPDFCharacterMappingSearchResult TdxPDFCharacterMappingTreeLeaf::Find(const uint8_t*, size_t,
                                                                        size_t) const {
  TdxPDFCharacterMappingSearchResult result;
  result.Value.assign(FValue, FLength);
  result.ValueType = FValueType;
  return result;
}

void TdxPDFCharacterMappingTreeLeaf::SetValue(const std::u16string& value,
                                              std::pmr::memory_resource* arena) {
  FLength = static_cast<uint32_t>(value.size());
  if (value.empty()) return;
  auto* text =
      static_cast<char16_t*>(arena->allocate(value.size() * sizeof(char16_t), alignof(char16_t)));
  std::copy(value.begin(), value.end(), text);
  FValue = text;
}

void TdxPDFCharacterMappingTreeLeaf::Merge(const TdxPDFCMapRecord& record,
                                           std::pmr::memory_resource* arena) {
  if (FValueType == TdxPDFCMapValueType::AsString && FLength == 1 && FValue[0] == u' ') {
    SetValue(record.Value, arena);
    FValueType = record.ValueType;
  }
}

TdxPDFCMapCode::TdxPDFCMapCode(uint64_t value, size_t length)
    : FLength(static_cast<uint8_t>(std::min(length, Capacity))) {
  for (size_t i = FLength; i-- > 0; value >>= 8) FBytes[i] = static_cast<uint8_t>(value);
}

TdxPDFCharacterMappingTreeBranch::~TdxPDFCharacterMappingTreeBranch() {
  // Leaves hold nothing but arena memory.
  for (const TChild& child : FNodes)
    if (!child.IsLeaf) child.Node->~TdxPDFCharacterMappingTreeNode();
}

TdxPDFCharacterMappingTreeNode* TdxPDFCharacterMappingTreeBranch::Child(uint8_t key) const {
  auto it = std::lower_bound(FNodes.begin(), FNodes.end(), key,
                             [](const TChild& child, uint8_t k) { return child.Key < k; });
  return it != FNodes.end() && it->Key == key ? it->Node : nullptr;
}

TdxPDFCharacterMappingSearchResult TdxPDFCharacterMappingTreeBranch::Find(const uint8_t* code,
                                                                          size_t length,
                                                                          size_t position) const {
  if (position < length) {
    if (const TdxPDFCharacterMappingTreeNode* node = Child(code[position])) {
      TdxPDFCharacterMappingSearchResult result = node->Find(code, length, position + 1);
      ++result.CodeLength;
      return result;
    }
  }
  return {};
}

void TdxPDFCharacterMappingTreeBranch::AddRecord(const TdxPDFCMapRecord& record, size_t depth) {
  if (depth >= record.Code.size()) return;
  uint8_t key = record.Code[depth];
  bool moreBytes = depth + 1 < record.Code.size();
  // A branch has at most 256 children: one that grows past a few takes room
  // for all at once, not a run of doubled copies left in the arena.
  if (FNodes.size() == FNodes.capacity() && FNodes.size() >= 16) FNodes.reserve(256);
  // Codes mostly come in ascending order: the place is then the last child
  // or after it.
  auto it = FNodes.end();
  if (!FNodes.empty() && FNodes.back().Key >= key)
    it = FNodes.back().Key == key
             ? FNodes.end() - 1
             : std::lower_bound(FNodes.begin(), FNodes.end(), key,
                                [](const TChild& child, uint8_t k) { return child.Key < k; });
  if (it != FNodes.end() && it->Key == key) {
    TdxPDFCharacterMappingTreeNode* node = it->Node;
    if (it->IsLeaf)
      static_cast<TdxPDFCharacterMappingTreeLeaf*>(node)->Merge(record, FArena);
    else if (moreBytes)
      node->AddRecord(record, depth + 1);
    else
      TdxPDFUtils::Abort();  // a code that ends where longer codes branch
    return;
  }
  if (moreBytes) {
    auto* branch = MakeInArena<TdxPDFCharacterMappingTreeBranch>(FArena, FArena);
    FNodes.insert(it, TChild{key, false, branch});
    branch->AddRecord(record, depth + 1);
  } else {
    FNodes.insert(
        it, TChild{key, true, MakeInArena<TdxPDFCharacterMappingTreeLeaf>(FArena, record, FArena)});
  }
}

TdxPDFCharacterMapping::TdxPDFCharacterMapping(const TdxPDFCMapRecordList& records) {
  for (const TdxPDFCMapRecord& record : records) AddRecord(record);
}

void TdxPDFCharacterMapping::AddRecord(const TdxPDFCMapRecord& record) {
  if (record.Code.empty()) return;
  FTree.AddRecord(record, 0);
  ++FRecordCount;
}

TdxPDFCharacterMappingSearchResult TdxPDFCharacterMapping::FindCode(const TBytes& code,
                                                                    size_t position) const {
  return FindCode(code.data(), code.size(), position);
}

TdxPDFCharacterMappingSearchResult TdxPDFCharacterMapping::FindCode(const uint8_t* code,
                                                                    size_t length,
                                                                    size_t position) const {
  return FTree.Find(code, length, position);
}

std::u16string TdxPDFCharacterMapping::MapCode(const TBytes& code) const {
  TdxPDFCharacterMappingSearchResult result = FindCode(code, 0);
  if (result.CodeLength > 0) return result.Value;
  if (code.size() >= 2 && code[0] != 0) return DecodeUtf16BE(code.data(), code.size());
  return {};
}

TdxPDFStringCommandData TdxPDFCharacterMapping::GetStringData(
    const TBytes& data, const std::vector<double>& glyphOffsets) const {
  // At most one code a byte.
  TdxPDFBytesDynArray codes;
  codes.reserve(data.size());
  std::vector<uint16_t> values;
  values.reserve(data.size());
  std::vector<double> offsets;
  offsets.reserve(data.size() + 1);
  auto offsetAt = [&](size_t index) {
    return index < glyphOffsets.size() ? glyphOffsets[index] : 0.0;
  };
  size_t position = 0;
  while (position < data.size()) {
    TdxPDFCharacterMappingSearchResult result = FindCode(data, position);
    size_t length = 1;
    uint16_t value = 32;
    if (result.CodeLength > 0) {
      length = std::min(static_cast<size_t>(result.CodeLength), data.size() - position);
      if (result.ValueType == TdxPDFCMapValueType::AsInteger)
        value = DecimalToWord(result.Value);
      else
        value = result.Value.empty() ? 0 : static_cast<uint16_t>(result.Value[0]);
    }
    codes.emplace_back(data.data() + position, length);
    values.push_back(value);
    if (!glyphOffsets.empty()) offsets.push_back(offsetAt(position));
    position += length;
  }
  // The adjustment after the last code moves the text on like any other.
  if (!glyphOffsets.empty())
    offsets.push_back(offsetAt(position));
  else
    offsets.assign(codes.size() + 1, 0.0);
  return TdxPDFStringCommandData::Create(std::move(codes), std::move(values), std::move(offsets));
}

TBytes TdxPDFCharacterMapping::CreateCharacterMappingData(
    const std::map<int64_t, std::u16string>& charMap, const std::string& fontName) {
  std::vector<std::pair<int64_t, char16_t>> characters;
  std::vector<std::pair<int64_t, const std::u16string*>> ranges;
  for (const auto& [code, text] : charMap) {
    if (code < 0) continue;
    if (text.size() == 1)
      characters.emplace_back(code, text[0]);
    else
      ranges.emplace_back(code, &text);
  }
  std::string text;
  for (std::string_view line : {"/CIDInit /ProcSet findresource begin", "12 dict begin",
                                "begincmap", "/CIDSystemInfo", "<<", "/Registry (Adobe)"})
    AppendLine(text, line);
  AppendLine(text, "/Ordering (" + fontName + ")");
  AppendLine(text, "/Supplement 0");
  AppendLine(text, ">> def");
  AppendLine(text, "/CMapName /" + fontName + " def");
  for (std::string_view line :
       {"/CMapType 2 def", "1 begincodespacerange", "<0000> <FFFF>", "endcodespacerange"})
    AppendLine(text, line);
  for (size_t start = 0; start < characters.size(); start += kMaxEntriesPerBlock) {
    size_t end = std::min(characters.size(), start + kMaxEntriesPerBlock);
    AppendLine(text, std::to_string(end - start) + " beginbfchar");
    for (size_t i = start; i < end; ++i) {
      std::string line(1, '<');
      line += Hex(static_cast<uint64_t>(characters[i].first), 4);
      line += "> <";
      line += Hex(characters[i].second, 4);
      line += '>';
      AppendLine(text, line);
    }
    AppendLine(text, "endbfchar");
  }
  for (size_t start = 0; start < ranges.size(); start += kMaxEntriesPerBlock) {
    size_t end = std::min(ranges.size(), start + kMaxEntriesPerBlock);
    AppendLine(text, std::to_string(end - start) + " beginbfrange");
    for (size_t i = start; i < end; ++i) {
      std::string code = Hex(static_cast<uint64_t>(ranges[i].first), 4);
      std::string units;
      for (char16_t unit : *ranges[i].second) units += Hex(unit, 4);
      AppendLine(text, "<" + code + "><" + code + "><" + units + ">");
    }
    AppendLine(text, "endbfrange");
  }
  for (std::string_view line :
       {"endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"})
    AppendLine(text, line);
  return TBytes(text.begin(), text.end());
}
