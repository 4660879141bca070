#pragma once
// The viewer's bounds against what a user types or a file asks for.
#include <cstddef>
#include <cstdint>

struct TdxPDFViewerLimits {
  // Page numbers one page-range text may stand for, and sheets one print job
  // may draw (pages times copies): a million sheets is past any real job,
  // while "1-2000000000" or a huge copy count must not allocate gigabytes.
  static constexpr int64_t MaxPrintedSheets = int64_t(1) << 20;
};
