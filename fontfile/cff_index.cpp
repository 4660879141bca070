/*
 * Reads and writes CFF INDEX structures and converts between strings and SIDs. Read drives the
 * parsing: it reports the count to AllocateObjects, reads the offsets, then passes the objects in
 * rising order to SetObject, and the derived classes decide how to store them. Write and
 * DataLength get their sizes from ObjectCount and GetObjectLength. The string index adds a name
 * lookup, built once its strings are read and searched after the standard strings.
 */
#include "fontfile/cff_index.h"

#include <unordered_map>

#include "fontfile/cff_standard_data.h"
#include "fontfile/cff_stream.h"
#include "pdf/base/utils/pdf_utils.h"

void TdxCompactFontFormatIndex::Read(TdxCompactFontFormatStream& stream) {
  int count = stream.ReadShort();
  AllocateObjects(count);
  if (count <= 0) return;
  int offSize = stream.ReadByte();
  if (offSize < 2 || offSize > 4) offSize = 1;
  if (static_cast<int64_t>(count + 1) * offSize > stream.Remaining()) TdxPDFUtils::Abort();
  std::vector<int64_t> offsets(static_cast<size_t>(count) + 1);
  // Unsigned offsets held in 64 bits keep the subtraction below from overflowing. Only differences
  // are used: offsets 1, 4, 4, 9 give lengths 3, 0 and 5, read one after another.
  for (auto& offset : offsets) offset = static_cast<uint32_t>(stream.ReadOffset(offSize));
  for (int i = 0; i < count; ++i) {
    int64_t length = offsets[static_cast<size_t>(i) + 1] - offsets[static_cast<size_t>(i)];
    if (length < 0) TdxPDFUtils::Abort();
    // An object that runs past the data keeps the bytes that are there.
    length = std::min(length, stream.Remaining());
    stream.ChargeCopy(length);
    SetObject(i, length == 0 ? TBytes() : stream.ReadArray(static_cast<int>(length)));
  }
}

void TdxCompactFontFormatIndex::Write(TdxPDFCustomStream& stream) const {
  int count = ObjectCount();
  stream.WriteShort(count);
  if (count == 0) return;
  stream.WriteByte(4);
  // Offsets count from the byte before the object data, so the first is 1. Objects of 3 and 5
  // bytes give offsets 1, 4, 9 and 2 + 1 + 12 + 8 = 23 bytes in all, which DataLength must match.
  int64_t offset = 1;
  stream.WriteInt(static_cast<int32_t>(offset));
  for (int i = 0; i < count; ++i) {
    offset += GetObjectLength(i);
    stream.WriteInt(static_cast<int32_t>(offset));
  }
  for (int i = 0; i < count; ++i) WriteObject(stream, i);
}

int64_t TdxCompactFontFormatIndex::DataLength() const {
  std::vector<int64_t> lengths;
  for (int i = 0; i < ObjectCount(); ++i) lengths.push_back(GetObjectLength(i));
  return DataLength(lengths);
}

int64_t TdxCompactFontFormatIndex::DataLength(const std::vector<int64_t>& objectLengths) {
  if (objectLengths.empty()) return 2;
  int64_t result = 4 * static_cast<int64_t>(objectLengths.size()) + 7;
  for (int64_t length : objectLengths) result += length;
  return result;
}

void TdxCompactFontFormatBinaryIndex::AllocateObjects(int count) {
  FData.clear();
  FData.reserve(static_cast<size_t>(std::max(count, 0)));
}

void TdxCompactFontFormatNameIndex::AllocateObjects(int count) {
  if (count < 0) TdxPDFUtils::RaiseException();
  FStrings.clear();
  FStrings.resize(static_cast<size_t>(count));
}

void TdxCompactFontFormatNameIndex::SetObject(int index, TBytes data) {
  // The slot stays an empty text, so later strings keep their index and with it their SID.
  if (data.empty() || data[0] == 0) return;
  FStrings[static_cast<size_t>(index)] = BytesToString(data);
}

void TdxCompactFontFormatTopDictIndex::AllocateObjects(int count) {
  if (count != 1) TdxPDFUtils::Abort();
}

namespace {
// Built on first use and never deleted, so it stays valid during static destruction. If a string
// repeats, emplace keeps its first SID.
const std::unordered_map<std::string, int16_t>& StandardSIDMapping() {
  static const auto* mapping = [] {
    auto* result = new std::unordered_map<std::string, int16_t>();
    for (int i = 0; i < TdxCompactFontFormatStandardData::StandardStringCount; ++i)
      result->emplace(TdxCompactFontFormatStandardData::StandardStrings[i],
                      static_cast<int16_t>(i));
    return result;
  }();
  return *mapping;
}
}  // namespace

int TdxCompactFontFormatStandardStrings::FindSID(const std::string& name) {
  auto it = StandardSIDMapping().find(name);
  return it == StandardSIDMapping().end() ? -1 : it->second;
}

TdxCompactFontFormatStringIndex::TdxCompactFontFormatStringIndex() = default;

TdxCompactFontFormatStringIndex::TdxCompactFontFormatStringIndex(TdxCompactFontFormatStream& stream)
    : TdxCompactFontFormatNameIndex(stream) {
  BuildMapping();
}

// Where custom strings repeat, the SID of the last one wins.
void TdxCompactFontFormatStringIndex::BuildMapping() {
  for (size_t i = 0; i < FStrings.size(); ++i)
    FSIDMapping[FStrings[i]] = static_cast<int16_t>(StandardStringCount + i);
}

// A custom string equal to a standard one gets the standard SID. The 0 for a missing name is also
// the SID of the first standard string, so callers cannot tell the two apart.
int16_t TdxCompactFontFormatStringIndex::TryGetSID(const std::string& name) const {
  int sid = TdxCompactFontFormatStandardStrings::FindSID(name);
  if (sid >= 0) return static_cast<int16_t>(sid);
  auto it = FSIDMapping.find(name);
  return it == FSIDMapping.end() ? 0 : it->second;
}

int16_t TdxCompactFontFormatStringIndex::GetSID(const std::string& name) const {
  int sid = TdxCompactFontFormatStandardStrings::FindSID(name);
  if (sid >= 0) return static_cast<int16_t>(sid);
  auto it = FSIDMapping.find(name);
  if (it == FSIDMapping.end()) TdxPDFUtils::RaiseException();
  return it->second;
}

std::string TdxCompactFontFormatStringIndex::GetItem(int sid) const {
  if (sid < 0) return {};
  if (sid < StandardStringCount) return TdxCompactFontFormatStandardData::StandardStrings[sid];
  size_t index = static_cast<size_t>(sid - StandardStringCount);
  return index < FStrings.size() ? FStrings[index] : std::string();
}

std::string TdxCompactFontFormatStringIndex::GetString(const std::vector<double>& operands) const {
  if (operands.size() != 1) TdxPDFUtils::RaiseException();
  double value = operands[0];
  // The negated test also catches NaN, and it keeps the cast below within the range of int,
  // outside which it is undefined. The cast drops a fraction: 391.7 gives SID 391, the first
  // custom string.
  if (!(value > -2147483648.0 && value < 2147483648.0)) return {};
  return GetItem(static_cast<int>(value));
}
