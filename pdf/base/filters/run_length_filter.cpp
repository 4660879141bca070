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
      output.insert(output.end(), data.begin() + static_cast<ptrdiff_t>(i),
                    data.begin() + static_cast<ptrdiff_t>(i + n));
      i += n;
    } else {
      if (i >= count) break;
      TdxPDFFilterLimits::CheckSize(static_cast<int64_t>(output.size()) + 257 - length);
      output.insert(output.end(), static_cast<size_t>(257 - length), data[i++]);
    }
  }
  return output;
}
