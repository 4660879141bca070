/*
 * Builds formats from the in-class defaults, replacing the flags and, for the typographic kind,
 * also the margins and the trimming.
 */
#include "pdf/content/field_text/string_format.h"

TdxPDFStringFormat TdxPDFStringFormat::Create(uint8_t flags) {
  TdxPDFStringFormat format;
  format.FFormatFlags = flags;
  return format;
}

TdxPDFStringFormat TdxPDFStringFormat::CreateGenericTypographic() {
  TdxPDFStringFormat format = Create(LineLimit | NoClip);
  format.FLeadingMarginFactor = 0;
  format.FTrailingMarginFactor = 0;
  format.FTrimming = stNone;
  return format;
}
