/*
 * Hands the subsetting of a CFF program to the CFF writer.
 */
#include "fontfile/cff_writer.h"
#include "fontfile/sfnt/font_file_cff_table.h"

TBytes CreateCFFSubsetProgram(const TBytes& program, const TdxPDFIntegerStringDictionary& mapping) {
  return TdxCompactFontFormatSubset::Create(program, mapping);
}
