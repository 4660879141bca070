#include "pdf/base/filters/run_length_filter.h"

#include <algorithm>

TBytes TdxPDFRunLengthDecodeFilter::DoDecode(TByteSpan data) {
  TBytes output;
  output.reserve(data.size());
  size_t i = 0;
  size_t count = data.size();
  while (i < count) {
    int length = data[i++];
    if (length == 128) break;
    if (length < 128) {
      // A run cut short by the end of the data keeps what it has.
      size_t n = std::min<size_t>(static_cast<size_t>(length) + 1, count - i);
      const size_t at = output.size();
      TdxPDFFilterLimits::Grow(output, at + n);
      std::copy_n(data.begin() + static_cast<ptrdiff_t>(i), n,
                  output.begin() + static_cast<ptrdiff_t>(at));
      i += n;
    } else {
      if (i >= count) break;
      // Grown to the budget, never past it, as a doubling vector would.
      const size_t at = output.size();
      TdxPDFFilterLimits::Grow(output, at + static_cast<size_t>(257 - length));
      std::fill(output.begin() + static_cast<ptrdiff_t>(at), output.end(), data[i++]);
    }
  }
  return output;
}
