/*
 * Turns a Type 1 font program and its font's metrics into a pair of files, PFB and PFM.
 * CreateType1FontFiles drives the work: CreatePfbData frames the plain, encrypted and trailing
 * parts of the program as segments, and CreatePfmData lays out the metrics from the font
 * descriptor. Both build their bytes in memory, and WriteFile then stores them. The PFM offsets
 * are fixed numbers, so adding, dropping or resizing a field moves what they point to.
 */
#include "pdf/fonts/type1_font_file_creator.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "fontfile/type1_eexec_cipher.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/fonts/type1_font_file_data.h"

namespace {

void PutLE16(TBytes& data, int32_t value) {
  data.push_back(static_cast<uint8_t>(value));
  data.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLE32(TBytes& data, int64_t value) {
  for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PatchLE32(TBytes& data, size_t offset, int64_t value) {
  for (int i = 0; i < 4; ++i) data[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A segment is the marker 0x80, a type (1 for text, 2 for binary), a four-byte length and the
// bytes; a length of 300 is stored as 2C 01 00 00.
void PutSegment(TBytes& data, uint8_t type, const uint8_t* bytes, size_t length) {
  data.push_back(0x80);
  data.push_back(type);
  PutLE32(data, static_cast<int64_t>(length));
  data.insert(data.end(), bytes, bytes + length);
}

// Rounds up, 210.2 to 211; a value that is not finite gives 0, and the clamp keeps the conversion
// to an integer defined.
int16_t Ceil16(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int16_t>(static_cast<int64_t>(std::clamp(std::ceil(value), -1.0e9, 1.0e9)));
}

void WriteFile(const std::string& fileName, const TBytes& data) {
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  if (file)
    file.write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
  if (!file) throw EdxPDFException("Cannot create file " + fileName);
}

}  // namespace

TBytes TdxPDFType1FontFileCreator::CreatePfbData(const TdxPDFType1FontFileData& program) {
  const TBytes& data = program.Data();
  const int64_t size = static_cast<int64_t>(data.size());
  const int64_t p = std::clamp<int64_t>(program.FPlainTextLength, 0, size);
  // Each length is limited to what the parts before it leave, so the slices below stay inside the
  // data: with 100 bytes, 80 plain and 30 encrypted, c becomes 20 and n 0.
  const int64_t c = std::clamp<int64_t>(program.FCipherTextLength, 0, size - p);
  const int64_t n = std::clamp<int64_t>(program.FNullSegmentLength, 0, size - p - c);
  TBytes result;
  PutSegment(result, 1, data.data(), static_cast<size_t>(p));
  // A part in hexadecimal text becomes binary; one too short for a cipher stays as it is.
  TBytes binary;
  if (c >= 4 && TdxPDFType1FontEexecCipher::IsASCIICipher(data, p)) {
    TdxPDFType1FontEexecASCIICipher hex(data, p, c);
    // The hexadecimal part is not converted digit by digit here: it is decrypted, and its plain
    // bytes are encrypted again in binary form.
    TBytes plain = hex.Decrypt();
    TdxPDFType1FontEexecBinaryCipher encrypter(plain);
    binary = encrypter.Encrypt();
  } else {
    binary.assign(data.begin() + p, data.begin() + p + c);
  }
  PutSegment(result, 2, binary.data(), binary.size());
  if (n != 0) {
    PutSegment(result, 1, data.data() + p + c, static_cast<size_t>(n));
  } else {
    // Without a trailing part of its own the program gets the standard ending of 512 zeros and
    // cleartomark.
    std::string trailer = "\n" + std::string(512, '0') + "\ncleartomark\r";
    PutSegment(result, 1, reinterpret_cast<const uint8_t*>(trailer.data()), trailer.size());
  }
  result.push_back(0x80);
  result.push_back(0x03);
  return result;
}

TBytes TdxPDFType1FontFileCreator::CreatePfmData(const TdxPDFCustomFont& font,
                                                 const std::string& faceName) {
  int16_t top = 0, height = 0, weight = 400, avgWidth = 0, maxWidth = 0, capHeight = 0, xHeight = 0,
          ascent = 0, descent = 0;
  uint8_t pitchAndFamily = 0x30;
  if (const TdxPDFCustomFontDescriptor* descriptor = font.FontDescriptor()) {
    const TdxPDFRectangle& box = descriptor->FontBBoxRectangle();
    top = Ceil16(box.FTop);
    // Only the part of the box height above 1000 units counts: 1200 gives 200, 900 gives 0.
    height = Ceil16(std::max(std::fabs(static_cast<double>(box.FBottom) - box.FTop) - 1000, 0.0));
    weight = static_cast<int16_t>(descriptor->FontWeight());
    int32_t flags = descriptor->Flags();
    // Serif is tested before script, so a font with both flags gets 0x10.
    pitchAndFamily = (flags & 2) != 0 ? 0x10 : (flags & 8) != 0 ? 0x40 : 0x30;
    if ((flags & 1) != 0) pitchAndFamily += 1;
    avgWidth = Ceil16(descriptor->AvgWidth());
    maxWidth = Ceil16(descriptor->MaxWidth());
    capHeight = Ceil16(descriptor->CapHeight());
    xHeight = Ceil16(descriptor->XHeight());
    ascent = Ceil16(descriptor->Ascent());
    descent = Ceil16(std::fabs(descriptor->Descent()));
  }
  TBytes d;
  PutLE16(d, 0x0100);
  PutLE32(d, 0);  // dfSize, patched
  d.insert(d.end(), 60, 0);
  PutLE16(d, 0x0081);
  PutLE16(d, 10);
  PutLE16(d, 300);
  PutLE16(d, 300);
  PutLE16(d, top);
  PutLE16(d, height);
  PutLE16(d, 196);
  d.insert(d.end(), {0, 0, 0});
  PutLE16(d, weight);
  d.push_back(0);
  PutLE16(d, 0);
  PutLE16(d, 1000);
  d.push_back(pitchAndFamily);
  PutLE16(d, avgWidth);
  PutLE16(d, maxWidth);
  d.insert(d.end(), {32, 32, 0, 0});
  PutLE16(d, 0);
  PutLE32(d, 199);
  PutLE32(d, 210);
  PutLE32(d, 0);
  PutLE32(d, 0);
  PutLE16(d, 30);
  // The offset of the block of 26 values below. It takes 52 bytes, 147 to 198, so the text
  // PostScript starts at 199 and the face name at 210, the two offsets written above.
  PutLE32(d, 147);
  PutLE32(d, 0);  // dfExtentTable, patched
  PutLE32(d, 0);
  PutLE32(d, 0);
  PutLE32(d, 0);
  PutLE32(d, 0);  // dfDriverInfo, patched
  PutLE32(d, 0);
  for (int32_t value : {52,
                        240,
                        0,
                        1000,
                        3,
                        1000,
                        1000,
                        static_cast<int32_t>(capHeight),
                        static_cast<int32_t>(xHeight),
                        static_cast<int32_t>(ascent),
                        static_cast<int32_t>(descent),
                        0,
                        -500,
                        250,
                        500,
                        500,
                        0,
                        0,
                        0,
                        0,
                        0,
                        0,
                        405,
                        50,
                        0,
                        0})
    PutLE16(d, value);
  for (char c : std::string("PostScript")) d.push_back(static_cast<uint8_t>(c));
  d.push_back(0);
  // Where the second copy of the name will start. A face name of 5 characters gives 210 + 5 + 1 =
  // 216 here, 222 for extentTable and 224 for the whole.
  const size_t driverInfo = d.size() + faceName.size() + 1;
  for (int copy = 0; copy < 2; ++copy) {
    for (char c : faceName) d.push_back(static_cast<uint8_t>(c));
    d.push_back(0);
  }
  const size_t extentTable = d.size();
  PutLE16(d, 0);
  // The positions are those of the zero placeholders written above, filled in last because they
  // depend on the length of the name.
  PatchLE32(d, 2, static_cast<int64_t>(d.size()));
  PatchLE32(d, 123, static_cast<int64_t>(extentTable));
  PatchLE32(d, 139, static_cast<int64_t>(driverInfo));
  return d;
}

std::string TdxPDFType1FontFileCreator::CreateType1FontFiles(const TdxPDFCustomFont& font,
                                                             const TdxPDFType1FontFileData& program,
                                                             const std::string& pfmFileName,
                                                             const std::string& pfbFileName) {
  // The PFM carries the same name that is returned. The PFB is written first, so a failure on the
  // PFM leaves it on disk.
  const std::string& name = font.UniqueName();
  WriteFile(pfbFileName, CreatePfbData(program));
  WriteFile(pfmFileName, CreatePfmData(font, name));
  return name;
}
