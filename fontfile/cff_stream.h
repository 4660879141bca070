#pragma once
// The stream a CFF program is read from, with the budget of bytes the parse
// may copy out of it: structures that point at the same bytes many times
// (Font DICTs sharing one Private DICT) cannot multiply the program's size
// without end.
#include <cstdint>

#include "pdf/base/writer/custom_stream.h"

class TdxCompactFontFormatStream : public TdxPDFMemoryStream {
 public:
  explicit TdxCompactFontFormatStream(const TBytes& data);
  int64_t Remaining() const;
  // Counts bytes copied into the model; the silent abort beyond the budget.
  void ChargeCopy(int64_t count);

 private:
  int64_t FCopyBudget;
};
