/*
 * Funnels byte arrays, array slices, text and whole streams into the virtual Add(pointer, size)
 * that a concrete hash implements, so the overloads here hold no state of their own. Empty input
 * is dropped before that call. The remaining helpers swap byte order, print digests as hexadecimal
 * and encode text as single bytes.
 */
#include "pdf/base/crypto/hash_algorithm.h"

#include "platform/text_encoding.h"

namespace {
constexpr int64_t kStreamPieceSize = 65535;
}  // namespace

void TdxHashAlgorithm::Add(const TBytes& data) {
  if (!data.empty()) Add(data.data(), data.size());
}

void TdxHashAlgorithm::Add(const TBytes& data, int index, int length) {
  // An index equal to the size is refused even with length 0, so an empty array raises "AIndex"
  // whatever the index.
  if (index < 0 || static_cast<size_t>(index) >= data.size()) throw ERangeError("AIndex");
  // Both operands are widened before the addition, so two large int values cannot overflow the
  // sum.
  if (length < 0 || static_cast<size_t>(index) + static_cast<size_t>(length) > data.size())
    throw ERangeError("ALength");
  if (length > 0) Add(data.data() + index, static_cast<size_t>(length));
}

void TdxHashAlgorithm::Add(std::string_view text) {
  if (!text.empty()) Add(text.data(), text.size());
}

void TdxHashAlgorithm::AddStream(TStream& stream) {
  int64_t position = stream.GetPosition();
  stream.SetPosition(0);
  TBytes buffer(static_cast<size_t>(kStreamPieceSize));
  for (;;) {
    int64_t read = stream.Read(buffer.data(), kStreamPieceSize);
    if (read <= 0) break;
    Add(buffer.data(), static_cast<size_t>(read));
  }
  stream.SetPosition(position);
}

uint32_t TdxHashAlgorithm::ToBigEndian(uint32_t value) {
  return __builtin_bswap32(value);
}

uint64_t TdxHashAlgorithm::ToBigEndian(uint64_t value) {
  return __builtin_bswap64(value);
}

std::string TdxHashAlgorithm::ToString(const TBytes& digest) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(digest.size() * 2);
  for (uint8_t b : digest) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

std::string dxAnsiBytes(std::string_view text) {
  std::string bytes;
  // The whole text is tried in one go; only when that fails does the pass below encode it
  // character by character.
  if (TextEncoding::TryEncodeWindows1252(text, bytes)) return bytes;
  bytes.clear();
  for (char32_t c : TextEncoding::Utf8ToCodePoints(text)) {
    std::string one;
    if (TextEncoding::TryEncodeWindows1252(
            TextEncoding::CodePointsToUtf8(std::u32string_view(&c, 1)), one))
      bytes += one;
    else
      bytes += '?';
  }
  return bytes;
}
