/*
 * Maps the character codes of PDF strings to text or CIDs through a tree keyed by code byte, and
 * writes ToUnicode CMaps. AddRecord and AddRange pass runs of codes to the root's AddRun, which
 * goes down one byte per level until Place puts a leaf over the run in the last branch. FindCode
 * walks the same tree, and MapCode and GetStringData build on its result. Branches, their node
 * arrays and the value units all lie in the mapping's arena, and adding can move nodes, so filling
 * has to end before lookups start. CreateCharacterMappingData uses none of this state.
 */
#include "pdf/document/resources/character_mapping.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>

#include "pdf/base/utils/pdf_utils.h"

namespace {

// Entries per bfchar or bfrange block of a written CMap: readers may refuse more.
constexpr size_t kMaxEntriesPerBlock = 100;

// Pairs bytes into units, high byte first; an odd last byte is dropped, so 30 42 05 gives the one
// unit 3042.
std::u16string DecodeUtf16BE(const uint8_t* bytes, size_t length) {
  std::u16string text;
  for (size_t i = 0; i + 1 < length; i += 2)
    text.push_back(static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]));
  return text;
}

// Reads the leading digits and stops at the first other character: "12a" gives 12, an empty text
// 0.
uint16_t DecimalToWord(const std::u16string& text) {
  uint32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    // The mask keeps value below 2^24, so the next multiplication by ten cannot overflow 32 bits.
    // The low 16 bits are unaffected, which makes the result the number modulo 65536: "70000"
    // gives 4464.
    value = (value * 10 + static_cast<uint32_t>(c - u'0')) & 0xFFFFFFu;
  }
  return static_cast<uint16_t>(value);
}

// digits is a minimum width: with 4, 0x41 gives 0041, while 0x12345 keeps all five digits.
std::string Hex(uint64_t value, int digits) {
  char buffer[24];
  std::snprintf(buffer, sizeof(buffer), "%0*llX", digits, static_cast<unsigned long long>(value));
  return buffer;
}

void AppendLine(std::string& text, std::string_view line) {
  text += line;
  text += "\r\n";
}

}  // namespace

// Moves the start of a counting value, for a run that is cut: a leaf starting at 'A' gives one
// starting at 'C' for offset 2. A fixed value comes back unchanged. The copy points to the same
// units.
TdxPDFCharacterMappingTreeLeaf TdxPDFCharacterMappingTreeLeaf::At(size_t offset) const {
  TdxPDFCharacterMappingTreeLeaf leaf = *this;
  if (FCounts) leaf.FLast = static_cast<char16_t>(FLast + offset);
  return leaf;
}

std::u16string TdxPDFCharacterMappingTreeLeaf::Value(size_t offset) const {
  std::u16string value;
  value.reserve(FLength + (FCounts ? 1 : 0));
  value.assign(FUnits, FLength);
  if (FCounts) value.push_back(static_cast<char16_t>(FLast + offset));
  return value;
}

bool TdxPDFCharacterMappingTreeLeaf::IsSpace(size_t offset) const {
  // A CID is never taken for a space, so the first CID mapped to a code stays.
  if (FValueType != TdxPDFCMapValueType::AsString) return false;
  if (FCounts) return FLength == 0 && static_cast<char16_t>(FLast + offset) == u' ';
  return FLength == 1 && FUnits[0] == u' ';
}

int TdxPDFCharacterMappingTreeLeaf::SpaceOffset() const {
  if (!FCounts || FLength != 0 || FValueType != TdxPDFCMapValueType::AsString) return -1;
  // The subtraction wraps at 16 bits. A run starting at 0x1E has its space at offset 2; one
  // starting at 0x21 gives 65535, so the caller must compare the offset with the length of the
  // run.
  return static_cast<char16_t>(u' ' - FLast);
}

TdxPDFCMapCode::TdxPDFCMapCode(uint64_t value, size_t length)
    : FLength(static_cast<uint8_t>(std::min(length, Capacity))) {
  // Fills from the last byte back, so higher bytes that do not fit are cut off: 0x12345 with
  // length 2 gives 23 45.
  for (size_t i = FLength; i-- > 0; value >>= 8) FBytes[i] = static_cast<uint8_t>(value);
}

TdxPDFCharacterMappingTreeBranch::~TdxPDFCharacterMappingTreeBranch() {
  // Leaves hold nothing but arena memory.
  for (const TNode& node : FNodes)
    if (node.Branch) node.Branch->~TdxPDFCharacterMappingTreeBranch();
}

const TdxPDFCharacterMappingTreeNode* TdxPDFCharacterMappingTreeBranch::NodeOf(uint8_t key) const {
  // The last node starting at or before the key.
  auto it = std::upper_bound(FNodes.begin(), FNodes.end(), key,
                             [](uint8_t k, const TNode& node) { return k < node.First; });
  // The node found may still end before the key. With nodes 10-1F and 30-30, key 25 steps back to
  // 10-1F and fails the test against Last.
  if (it == FNodes.begin()) return nullptr;
  --it;
  return key <= it->Last ? &*it : nullptr;
}

TdxPDFCharacterMappingTreeNode* TdxPDFCharacterMappingTreeBranch::NodeOf(uint8_t key) {
  return const_cast<TNode*>(std::as_const(*this).NodeOf(key));
}

TdxPDFCharacterMappingSearchResult TdxPDFCharacterMappingTreeBranch::Find(const uint8_t* code,
                                                                          size_t length,
                                                                          size_t position) const {
  TdxPDFCharacterMappingSearchResult result;
  const TdxPDFCharacterMappingTreeBranch* branch = this;
  // A match that stops inside the tree gives the bytes consumed and no value.
  for (size_t at = position; at < length; ++at) {
    // With only <8140> mapped, the bytes 81 40 give length 2 and the value, while 81 FF gives
    // length 1 and an empty value. Callers tell that partial match from no match by CodeLength
    // alone.
    const TNode* node = branch->NodeOf(code[at]);
    if (!node) break;
    ++result.CodeLength;
    if (!node->Branch) {
      result.Value = node->Leaf.Value(code[at] - node->First);
      result.ValueType = node->Leaf.ValueType();
      break;
    }
    branch = node->Branch;
  }
  return result;
}

void TdxPDFCharacterMappingTreeBranch::AddRun(const uint8_t* code, size_t length, size_t depth,
                                              size_t count,
                                              const TdxPDFCharacterMappingTreeLeaf& leaf) {
  if (depth >= length || count == 0) return;
  uint8_t key = code[depth];
  if (depth + 1 == length) {
    // Only the last byte varies within a run, so the whole run becomes leaves of this one branch.
    // The caller must keep key + count - 1 within 255, as AddRange does.
    Place(key, key + static_cast<int>(count) - 1, leaf);
    return;
  }
  TNode* node = NodeOf(key);
  if (node && !node->Branch) {
    // A shorter code's leaf: every code of the run merges into it, in order.
    size_t offset = key - node->First;
    // Once byte 20 maps to a space, a run from <2041> on gives its first value to the one-byte
    // code <20>. The loop goes on only while the value just placed is itself a space, and no
    // branch is made.
    for (size_t i = 0; i < count && node->Leaf.IsSpace(offset); ++i) {
      Place(key, key, leaf.At(i));
      // Place may split the leaf or move the node array, so the old node pointer cannot be used
      // again.
      node = NodeOf(key);
      offset = key - node->First;
    }
    return;
  }
  if (!node) {
    auto* branch = new (FArena->allocate(sizeof(TdxPDFCharacterMappingTreeBranch),
                                         alignof(TdxPDFCharacterMappingTreeBranch)))
        TdxPDFCharacterMappingTreeBranch(FArena);
    // Room is made before the search, as growing the array would invalidate the iterator found.
    Reserve(FNodes.size() + 1);
    auto it = std::upper_bound(FNodes.begin(), FNodes.end(), key,
                               [](uint8_t k, const TNode& n) { return k < n.First; });
    node = &*FNodes.insert(it, TNode{key, key, branch, {}});
  }
  node->Branch->AddRun(code, length, depth + 1, count, leaf);
}

void TdxPDFCharacterMappingTreeBranch::Reserve(size_t size) {
  // A branch has at most 256 nodes: one that grows past a few takes room for
  // all at once, not a run of doubled copies left in the arena.
  if (size > FNodes.capacity())
    FNodes.reserve(size <= 16 ? std::max<size_t>(size, 2 * FNodes.capacity()) : 256);
}

void TdxPDFCharacterMappingTreeBranch::Place(int first, int last,
                                             const TdxPDFCharacterMappingTreeLeaf& leaf) {
  // A leaf of the new run for bytes a to b, its value advanced by the distance from first; without
  // that, the part after a gap or split would restart at the run's first value.
  auto runOf = [&](int a, int b) {
    return TNode{static_cast<uint8_t>(a), static_cast<uint8_t>(b), nullptr,
                 leaf.At(static_cast<size_t>(a - first))};
  };
  // Finds the first node that ends at or after first, the earliest one the new bytes can meet.
  auto from = std::lower_bound(FNodes.begin(), FNodes.end(), first,
                               [](const TNode& node, int k) { return node.Last < k; });
  // Codes mostly come in ascending order into free bytes.
  if (from == FNodes.end() || from->First > last) {
    // The position is kept as an index because Reserve may move the nodes.
    size_t at = static_cast<size_t>(from - FNodes.begin());
    Reserve(FNodes.size() + 1);
    FNodes.insert(FNodes.begin() + static_cast<std::ptrdiff_t>(at), runOf(first, last));
    return;
  }
  // The nodes from `from` on that the bytes meet, rebuilt: at most 256 nodes
  // in all, as the bytes they hold never overlap.
  std::array<TNode, 256> placed;
  size_t count = 0;
  // The first byte of the new run not yet dealt with. It is an int so that a node ending at 255
  // moves it to 256 instead of wrapping to 0.
  int next = first;
  auto to = from;
  for (; to != FNodes.end() && to->First <= last; ++to) {
    const TNode& node = *to;
    if (node.Branch) TdxPDFUtils::Abort();  // a code that ends where longer codes branch
    // Bytes between the existing nodes are free and take the new values.
    if (next < node.First) placed[count++] = runOf(next, node.First - 1);
    // Only a byte whose value is a space takes the new value: the one byte of
    // a fixed value, at most one of a run (runs are shorter than 2^16).
    int space = -1;
    if (!node.Leaf.Counts())
      space = node.Leaf.IsSpace(0) ? node.First : -1;
    else if (int offset = node.Leaf.SpaceOffset(); offset >= 0 && offset <= node.Last - node.First)
      space = node.First + offset;
    // Splits a run around its space. If bytes 00-04 count from 0x1E, byte 02 is the space; placing
    // 00-04 counting from 'a' leaves 00-01 as they were, gives 02 the value 'c', and restarts
    // 03-04 at 0x21.
    if (space >= std::max<int>(first, node.First) && space <= std::min<int>(last, node.Last)) {
      if (space > node.First)
        placed[count++] = TNode{node.First, static_cast<uint8_t>(space - 1), nullptr, node.Leaf};
      placed[count++] = runOf(space, space);
      if (space < node.Last)
        placed[count++] = TNode{static_cast<uint8_t>(space + 1), node.Last, nullptr,
                                node.Leaf.At(static_cast<size_t>(space + 1 - node.First))};
    } else {
      placed[count++] = node;
    }
    next = node.Last + 1;
  }
  if (next <= last) placed[count++] = runOf(next, last);
  size_t at = static_cast<size_t>(from - FNodes.begin());
  size_t replaced = static_cast<size_t>(to - from);
  Reserve(FNodes.size() - replaced + count);
  // Each node met leaves at least one entry, so count is never below replaced. When they are equal
  // the erase range is empty and the copy below simply overwrites the nodes.
  if (count > replaced)
    FNodes.insert(FNodes.begin() + static_cast<std::ptrdiff_t>(at + replaced), count - replaced,
                  TNode{});
  else
    FNodes.erase(FNodes.begin() + static_cast<std::ptrdiff_t>(at + count),
                 FNodes.begin() + static_cast<std::ptrdiff_t>(at + replaced));
  std::copy(placed.begin(), placed.begin() + static_cast<std::ptrdiff_t>(count),
            FNodes.begin() + static_cast<std::ptrdiff_t>(at));
}

TdxPDFCharacterMapping::TdxPDFCharacterMapping(const TdxPDFCMapRecordList& records) {
  for (const TdxPDFCMapRecord& record : records) AddRecord(record);
}

// Leaves keep the returned pointer without owning it; the copy stays in the arena until the
// mapping is destroyed.
const char16_t* TdxPDFCharacterMapping::Keep(std::u16string_view units) {
  if (units.empty()) return nullptr;
  auto* kept =
      static_cast<char16_t*>(FArena.allocate(units.size() * sizeof(char16_t), alignof(char16_t)));
  std::copy(units.begin(), units.end(), kept);
  return kept;
}

void TdxPDFCharacterMapping::AddRecord(const TdxPDFCMapRecord& record) {
  if (record.Code.empty()) return;
  FTree.AddRun(
      record.Code.begin(), record.Code.size(), 0, 1,
      TdxPDFCharacterMappingTreeLeaf(Keep(record.Value), static_cast<uint32_t>(record.Value.size()),
                                     record.ValueType));
  // Counts the code even when an earlier mapping of it won, so a code added twice counts as two.
  ++FRecordCount;
}

void TdxPDFCharacterMapping::AddRange(const TdxPDFCMapCode& first, uint64_t count,
                                      std::u16string_view units, char16_t last) {
  if (first.empty() || count == 0) return;
  TdxPDFCharacterMappingTreeLeaf leaf(Keep(units), static_cast<uint32_t>(units.size()), last);
  uint64_t value = 0;
  // The first code as a number, needed to limit the count: <FFF0> with a count of 100 leaves 65536
  // - 65520 = 16 codes.
  for (uint8_t b : first) value = value << 8 | b;
  // Codes past the largest of the length are none.
  count = std::min<uint64_t>(count, (uint64_t{1} << (8 * first.size())) - value);
  // One run per branch: the codes that differ in their last byte only.
  for (uint64_t done = 0; done < count;) {
    TdxPDFCMapCode code(value + done, first.size());
    // Cuts the range where the last byte would pass FF. From <12F0> with 40 codes, the first run
    // takes F0-FF, 16 codes, and the second takes <1300> to <1317>, 24 codes, its value starting
    // at leaf.At(16).
    uint64_t inBranch = std::min<uint64_t>(count - done, 256 - code[code.size() - 1]);
    FTree.AddRun(code.begin(), code.size(), 0, static_cast<size_t>(inBranch), leaf.At(done));
    done += inBranch;
  }
  FRecordCount += count;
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
  // A partial match counts as mapped and gives its empty text; the UTF-16 reading applies only
  // when not even the first byte is in the tree.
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
      // A CID is parsed from its decimal text. A text value gives only its first unit, so a code
      // mapped to "ffi" has the value of 'f', and a partial match has 0.
      if (result.ValueType == TdxPDFCMapValueType::AsInteger)
        value = DecimalToWord(result.Value);
      else
        value = result.Value.empty() ? 0 : static_cast<uint16_t>(result.Value[0]);
    }
    codes.emplace_back(data.data() + position, length);
    values.push_back(value);
    // Offsets are looked up by byte position, not by code index. A two-byte code followed by a
    // one-byte code takes entries 0 and 2, and the trailing adjustment is entry 3. There is thus
    // always one offset more than there are codes.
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
    // Only single-unit texts go into bfchar blocks. Surrogate pairs, ligatures spelled out and
    // empty texts go into bfrange blocks, each as a range of one code.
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
    // The last block takes what is left: 250 entries give blocks of 100, 100 and 50, each headed
    // by its own count.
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
      // Each unit takes four digits, so code 5 with the text "fi" is written as
      // <0005><0005><00660069>.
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
