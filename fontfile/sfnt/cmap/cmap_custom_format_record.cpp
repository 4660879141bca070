/*
 * Holds the steps that the cmap subtable formats share: the two header layouts, a bounds check for
 * counts taken from the file, and the one-byte fill of the long formats.
 */
#include "fontfile/sfnt/cmap/cmap_custom_format_record.h"

#include <algorithm>

#include "pdf/base/utils/pdf_utils.h"

void TdxFontFileCMapCustomFormatRecord::CheckCount(TdxPDFCustomStream& stream, int64_t count,
                                                   int64_t itemSize) {
  // A 32-bit count times a small item size cannot overflow 64 bits.
  if (count < 0 || count * itemSize > std::max<int64_t>(stream.Size() - stream.Position(), 0))
    TdxPDFUtils::Abort();
}

void TdxFontFileCMapShortFormatRecord::ReadHeader(TdxPDFCustomStream& stream) {
  // The length field includes the 6 bytes of format, length and language: 262 gives a body of 256,
  // and anything below 6 gives 0.
  FBodyLength = std::max(int64_t(stream.ReadUShort()) - 6, int64_t(0));
  FLanguage = stream.ReadShort();
}

void TdxFontFileCMapShortFormatRecord::WriteHeader(TdxPDFCustomStream& stream) const {
  stream.WriteShort(GetFormat());
  stream.WriteShort(static_cast<int>(Size()));
  stream.WriteShort(FLanguage);
}

void TdxFontFileCMapLongRecord::FillByteGlyphMap(TdxFontFileByteGlyphMap& encoding) const {
  for (uint32_t code = 0; code < 256; ++code) Offer(encoding, code, MapCode(code));
}

void TdxFontFileCMapLongRecord::ReadHeader(TdxPDFCustomStream& stream) {
  // The padding and the stored length are dropped; writing puts 0 and the current Size in their
  // place.
  stream.ReadUShort();
  stream.ReadInt();
  FLanguage = stream.ReadInt();
}

void TdxFontFileCMapLongRecord::WriteHeader(TdxPDFCustomStream& stream) const {
  stream.WriteShort(GetFormat());
  stream.WriteShort(0);
  stream.WriteInt(static_cast<int32_t>(Size()));
  stream.WriteInt(FLanguage);
}
