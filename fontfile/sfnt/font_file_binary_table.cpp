/*
 * Keeps a table's bytes in a memory stream and derives its directory record, checksum and padded
 * data from them, after a changed table has rebuilt the stream from its fields.
 */
#include "fontfile/sfnt/font_file_binary_table.h"

TdxFontFileBinaryTable::TdxFontFileBinaryTable(const TBytes& data, std::string tag)
    : FDataStream(std::make_unique<TdxFontFileStream>(data)), FName(std::move(tag)) {}

TdxFontFileBinaryTable::~TdxFontFileBinaryTable() = default;

TBytes TdxFontFileBinaryTable::AlignedTableData() const {
  TBytes result = FDataStream->Data();
  // Pads with zeros to a multiple of four: 5 bytes become 8.
  result.resize((result.size() + 3) / 4 * 4, 0);
  return result;
}

uint32_t TdxFontFileBinaryTable::CalculateTableCheckSum() const {
  TBytes data = AlignedTableData();
  uint32_t sum = 0;
  // Adds big-endian 32-bit words modulo 2^32; thanks to the padding the loop reaches the last
  // bytes.
  for (size_t i = 0; i + 4 <= data.size(); i += 4)
    sum += (uint32_t(data[i]) << 24) | (uint32_t(data[i + 1]) << 16) |
           (uint32_t(data[i + 2]) << 8) | data[i + 3];
  return sum;
}

void TdxFontFileBinaryTable::ApplyChanges() {
  if (!FNeedWrite) return;
  // The flag stays set, so a later write rebuilds again; clearing first keeps that from appending
  // to the old bytes.
  ClearDataStream();
  DoApplyChanges();
}

void TdxFontFileBinaryTable::ClearDataStream() {
  FDataStream = std::make_unique<TdxFontFileStream>();
}

int64_t TdxFontFileBinaryTable::WriteTableRecord(TdxFontFileStream& output, int64_t offset) {
  ApplyChanges();
  int64_t length = DataSize();
  if (length == 0) {
    // Filled before the checksum is taken, so that record and data agree.
    FDataStream->SetPosition(0);
    FDataStream->WriteEmptyArray(4);
    length = 4;
  }
  for (int i = 0; i < 4; ++i) output.WriteByte(i < static_cast<int>(FName.size()) ? FName[i] : ' ');
  output.WriteInt(static_cast<int32_t>(CalculateTableCheckSum()));
  output.WriteInt(static_cast<int32_t>(offset));
  output.WriteInt(static_cast<int32_t>(length));
  return (length + 3) / 4 * 4;
}
