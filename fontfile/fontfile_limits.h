#pragma once
// The font programs' bounds against hostile font files (CFF and sfnt
// tables), as they are read and written.
#include <cstddef>
#include <cstdint>

struct TdxFontFileLimits {
  // A CFF program copies at most this many times its own size into its model
  // (plus the slack below): Font DICTs may share one Private DICT and its
  // subroutines, which must not multiply without end.
  static constexpr int64_t MaxCFFCopyFactor = 8;
  static constexpr int64_t MaxCFFCopySlack = 1 << 20;
  // Operands before one DICT operator: the format allows 48 (513 in its
  // successor); a hostile DICT must not turn every byte into a kept value.
  static constexpr int32_t MaxCFFDictOperands = 513;
  // Font DICT indexes are bytes, so no program uses more Font DICTs.
  static constexpr int32_t MaxCFFFontDicts = 256;
  // Writing lays out offsets until their sizes settle, which takes a handful
  // of passes (an encoding grows at most four times per offset).
  static constexpr int32_t MaxCFFLayoutPasses = 1024;
  // Records of an sfnt table may share data (cmap encoding records one
  // subtable, name records one string, kern subtables their pairs); reading
  // more than this many times the table's own size means a file made them
  // repeat it, and the records past that are left out.
  static constexpr int64_t FontFileTableReadFactor = 8;
};
