#pragma once

#include <string>

enum TdxPageRange { prAll, prCurrent, prRange, prSelection };

// What the print dialog remembers beside the printer page from one print to
// the next: the page-range choice with its text, and the output file.
struct TdxPrintDlgData {
  TdxPageRange PageRange = prAll;
  std::string PageRanges;
  bool PrintToFile = false;
  std::string FileName;
};
