#include "pdf/fonts/type1_font_file_data.h"

#include <algorithm>
#include <string_view>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

const TBytes kNoData;

uint32_t ReadLittleEndian32(const TBytes& data, size_t offset) {
  return static_cast<uint32_t>(data[offset]) | static_cast<uint32_t>(data[offset + 1]) << 8 |
         static_cast<uint32_t>(data[offset + 2]) << 16 |
         static_cast<uint32_t>(data[offset + 3]) << 24;
}

bool IsTrailerByte(uint8_t b) {
  return b == '0' || b == ' ' || b == 0 || b == '\t' || b == '\n' || b == '\f' || b == '\r';
}

// The three segments of a PFB image, headers dropped; their lengths in l1..l3.
TBytes Desegment(const TBytes& data, int64_t& l1, int64_t& l2, int64_t& l3) {
  const int64_t size = static_cast<int64_t>(data.size());
  auto header = [&](int64_t offset) -> int64_t {
    if (offset < 0 || offset + 6 > size) TdxPDFUtils::Abort();
    return ReadLittleEndian32(data, static_cast<size_t>(offset + 2));
  };
  l1 = header(0);
  l2 = header(6 + l1);
  l3 = std::min(header(12 + l1 + l2), size - (18 + l1 + l2));
  TBytes result;
  result.reserve(static_cast<size_t>(l1 + l2 + l3));
  auto append = [&](int64_t offset, int64_t length) {
    result.insert(result.end(), data.begin() + offset, data.begin() + offset + length);
  };
  append(6, l1);
  append(12 + l1, l2);
  append(18 + l1 + l2, l3);
  return result;
}

}  // namespace

bool TdxPDFType1FontFileData::IsPfbData(const TBytes& data) {
  return data.size() >= 2 && data[0] == 0x80 && data[1] == 0x01;
}

const TBytes& TdxPDFType1FontFileData::Data() const {
  return FData ? *FData : kNoData;
}

void TdxPDFType1FontFileData::Reset() {
  FIsNull = true;
  FData.reset();
}

TdxPDFType1FontFileData TdxPDFType1FontFileData::Parse(const TdxPDFDictionary* descriptor) {
  TdxPDFType1FontFileData result;
  TdxPDFStream* stream = descriptor ? descriptor->GetStream("FontFile") : nullptr;
  if (!stream || !stream->Dictionary()) return result;
  const TdxPDFDictionary* dictionary = stream->Dictionary();
  TBytes data = stream->UncompressedData();
  // Without the lengths of its parts the program is split where its own
  // text says (after "eexec", before the zeros of "cleartomark"), as other
  // readers do, rather than dropped with its font.
  if (!dictionary->Contains("Length1") || !dictionary->Contains("Length2")) {
    auto size = static_cast<int64_t>(data.size());
    return Create(std::move(data), 0, size, 0);
  }
  int64_t lengths[3];
  const char* keys[3] = {"Length1", "Length2", "Length3"};
  for (int i = 0; i < 3; ++i) {
    // The zeros at the end may go uncounted; their length is then searched.
    lengths[i] = i == 2 && !dictionary->Contains(keys[i]) ? 0 : dictionary->GetInteger(keys[i]);
    if (!TdxPDFUtils::IsIntegerValid(lengths[i])) TdxPDFUtils::Abort();
  }
  // Lengths that claim more than the stream holds (MuPDF writes the whole
  // program's length as both /Length1 and /Length2) are split by the text too.
  // Negative ones are still no program.
  const auto size = static_cast<int64_t>(data.size());
  if (lengths[0] >= 0 && lengths[1] >= 0 && lengths[2] >= 0 &&
      (lengths[0] > size || lengths[1] > size || lengths[2] > size ||
       lengths[0] + lengths[1] + lengths[2] > size))
    return Create(std::move(data), 0, size, 0);
  return Create(std::move(data), lengths[0], lengths[1], lengths[2]);
}

TdxPDFType1FontFileData TdxPDFType1FontFileData::Create(TBytes data, int64_t plainTextLength,
                                                        int64_t cipherTextLength,
                                                        int64_t nullSegmentLength) {
  int64_t p = plainTextLength;
  int64_t c = cipherTextLength;
  int64_t n = nullSegmentLength;
  // Lengths come from the file: negative ones or ones past the data are no program.
  if (p < 0 || c < 0 || n < 0 || p > INT32_MAX || c > INT32_MAX || n > INT32_MAX)
    TdxPDFUtils::Abort();
  if (static_cast<int64_t>(data.size()) < p + c + n) TdxPDFUtils::Abort();
  if (IsPfbData(data)) data = Desegment(data, p, c, n);
  const int64_t size = static_cast<int64_t>(data.size());
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  size_t eexec = text.find("eexec");
  if (eexec != std::string_view::npos) {
    int64_t total = p + c;
    p = std::min<int64_t>(static_cast<int64_t>(eexec) + 6, size);
    c = std::max<int64_t>(total - p, 0);
    if (n == 0) {
      size_t mark = text.rfind("cleartomark");
      if (mark != std::string_view::npos) {
        int64_t count = 0;
        for (int64_t i = static_cast<int64_t>(mark) - 2; i >= 0 && IsTrailerByte(data[i]); --i)
          ++count;
        n = std::min<int64_t>(12 + count, c);
        c -= n;
      }
    }
  }
  TdxPDFType1FontFileData result;
  result.FIsNull = false;
  result.FData = std::make_shared<const TBytes>(std::move(data));
  result.FPlainTextLength = static_cast<int32_t>(p);
  result.FCipherTextLength = static_cast<int32_t>(c);
  result.FNullSegmentLength = static_cast<int32_t>(n);
  return result;
}
