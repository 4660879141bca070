#pragma once

#include <string>

#include "platform/bytes.h"

class TdxPDFCustomFont;
struct TdxPDFType1FontFileData;

// The pair of files a Type 1 program is registered as: the metrics file
// (PFM) that names the face and the segmented program (PFB).
class TdxPDFType1FontFileCreator {
 public:
  // Writes both files (PFB first) and returns the face name the PFM file
  // records: the font's unique name. A file that cannot be written raises.
  static std::string CreateType1FontFiles(const TdxPDFCustomFont& font,
                                          const TdxPDFType1FontFileData& program,
                                          const std::string& pfmFileName,
                                          const std::string& pfbFileName);
  static TBytes CreatePfbData(const TdxPDFType1FontFileData& program);
  static TBytes CreatePfmData(const TdxPDFCustomFont& font, const std::string& faceName);
};
