#pragma once
// One table of an sfnt font file: its tag, its bytes and whether they must be
// rebuilt from the table's fields before it is written.
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/base/writer/custom_stream.h"
#include "platform/bytes.h"

using TdxFontFileStream = TdxPDFMemoryStream;

class TdxFontFileBinaryTable {
 public:
  TdxFontFileBinaryTable(const TBytes& data, std::string tag);
  virtual ~TdxFontFileBinaryTable();
  TdxFontFileBinaryTable(const TdxFontFileBinaryTable&) = delete;
  TdxFontFileBinaryTable& operator=(const TdxFontFileBinaryTable&) = delete;

  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }
  bool NeedWrite() const { return FNeedWrite; }
  void SetNeedWrite(bool value) { FNeedWrite = value; }
  TBytes Data() const { return FDataStream->Data(); }
  int64_t DataSize() const { return FDataStream->Size(); }
  TBytes AlignedTableData() const;
  uint32_t CalculateTableCheckSum() const;

  // Rebuilds the bytes from the fields when NeedWrite is set.
  virtual void ApplyChanges();
  // Writes the 16-byte table record; returns the padded length of the table.
  int64_t WriteTableRecord(TdxFontFileStream& output, int64_t offset);

 protected:
  virtual void DoApplyChanges() {}
  void ClearDataStream();
  TdxFontFileStream& DataStream() const { return *FDataStream; }

 private:
  std::unique_ptr<TdxFontFileStream> FDataStream;
  std::string FName;
  bool FNeedWrite = false;
};
