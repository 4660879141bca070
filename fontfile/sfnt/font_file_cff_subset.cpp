#include "fontfile/sfnt/font_file_cff_table.h"

// Until the CFF program writer exists the subset keeps the whole program.
TBytes CreateCFFSubsetProgram(const TBytes& program, const TdxPDFIntegerStringDictionary&) {
  return program;
}
