/*
 * Limits a CFF parse by two measures: the bytes still unread, and a copy budget that grows with
 * the program's size.
 */
#include "fontfile/cff_stream.h"

#include <algorithm>

#include "fontfile/fontfile_limits.h"
#include "pdf/base/utils/pdf_utils.h"

TdxCompactFontFormatStream::TdxCompactFontFormatStream(const TBytes& data)
    : TdxPDFMemoryStream(data),
      FCopyBudget(static_cast<int64_t>(data.size()) * TdxFontFileLimits::MaxCFFCopyFactor +
                  TdxFontFileLimits::MaxCFFCopySlack) {}

// A position before the start counts as 0, and one past the end leaves 0.
int64_t TdxCompactFontFormatStream::Remaining() const {
  return std::max<int64_t>(Size() - std::max<int64_t>(Position(), 0), 0);
}

// Using the budget up exactly still passes; one byte more aborts.
void TdxCompactFontFormatStream::ChargeCopy(int64_t count) {
  FCopyBudget -= count;
  if (FCopyBudget < 0) TdxPDFUtils::Abort();
}
