#pragma once

#include <cstdint>

#include "pdf/base/objects/pdf_value.h"
#include "platform/bytes.h"

// Binary strings that keep their bytes exactly; written as hexadecimal strings.
class TdxPDFCustomBytes : public TdxPDFValue {
 public:
  explicit TdxPDFCustomBytes(TBytes data = {}) : FData(std::move(data)) {}
  void Write(TdxPDFWriter& writer) const override;
  const TBytes& Data() const { return FData; }
  void SetData(TBytes data) { FData = std::move(data); }

 protected:
  TBytes FData;
};

// Bytes that are encrypted like strings when written.
class TdxPDFBytes : public TdxPDFCustomBytes {
 public:
  using TdxPDFCustomBytes::TdxPDFCustomBytes;
  void Write(TdxPDFWriter& writer) const override;
};

// Bytes that are never encrypted (/O, /U and the trailer's /ID).
class TdxPDFSpecialBytes : public TdxPDFCustomBytes {
 public:
  using TdxPDFCustomBytes::TdxPDFCustomBytes;
};

// A range of the output reserved while writing and filled in afterwards.
class TdxPDFPlaceHolder : public TdxPDFCustomBytes {
 public:
  explicit TdxPDFPlaceHolder(int64_t length)
      : TdxPDFCustomBytes(TBytes(static_cast<size_t>(length), 0)) {}
  void Write(TdxPDFWriter& writer) const override;
  int64_t Size() const { return static_cast<int64_t>(FData.size()); }
  bool IsValid() const { return FOffset != -1; }
  int64_t Offset() const { return FOffset; }

 private:
  mutable int64_t FOffset = -1;
};
