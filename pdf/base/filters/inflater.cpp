/*
 * Inflates zlib data by three routes: piece by piece with Fill, all at once with InflateWhole, or
 * merely counted with CountRest. Each skips the two header bytes and decodes raw deflate data.
 * FConsumed and FEnded carry the position from one Fill to the next, while counting works on a
 * copy and leaves both alone.
 */
#include "pdf/base/filters/inflater.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <vector>

TdxPDFInflater::TdxPDFInflater(TByteSpan data) : FData(data) {
  // Returning here leaves FStream null and FEnded true, so Fill gives 0 bytes. 0x78 0x9C passes
  // the check: the low nibble is 8 and 0x789C is 31 * 996.
  if (data.size() <= 2 || !IsZlibHeader(data[0], data[1])) return;
  // The braces zero the struct; zlib takes null allocator fields as a request for its own.
  FStream = new z_stream{};
  if (!Start(*FStream)) {
    delete FStream;
    FStream = nullptr;
    return;
  }
  FConsumed = HeaderSize;
  FEnded = false;
}

bool TdxPDFInflater::Start(z_stream& stream) {
  // The header asks for no dictionary and a window of at most 32 KiB, which
  // zlib reads its data with whatever the header says.
  return inflateInit2(&stream, -MAX_WBITS) == Z_OK;
}

int64_t TdxPDFInflater::InflateWhole(TByteSpan data, std::span<uint8_t> out) {
  if (data.size() <= HeaderSize || !IsZlibHeader(data[0], data[1])) return -1;
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  if (!decompressor) return -1;
  // The deflate data after the header, as Start reads it: the checksum
  // after the last block is not summed, nor need it be there.
  size_t given = 0;
  // Receiving the size in given lets the output be shorter than out; with a null there, libdeflate
  // would demand an exact fill.
  const libdeflate_result result = libdeflate_deflate_decompress_ex(
      decompressor, data.data() + HeaderSize, data.size() - HeaderSize, out.data(), out.size(),
      nullptr, &given);
  libdeflate_free_decompressor(decompressor);
  return result == LIBDEFLATE_SUCCESS ? static_cast<int64_t>(given) : -1;
}

TdxPDFInflater::~TdxPDFInflater() {
  if (!FStream) return;
  inflateEnd(FStream);
  delete FStream;
}

size_t TdxPDFInflater::Fill(std::span<uint8_t> room) {
  size_t produced = 0;
  while (!FEnded && produced < room.size()) {
    // zlib counts in uInt, so longer buffers go in several rounds, with the pointers worked out
    // anew from FConsumed and produced.
    constexpr size_t kMaxChunk = std::numeric_limits<uInt>::max();
    FStream->next_in = const_cast<Bytef*>(FData.data() + FConsumed);
    FStream->avail_in = static_cast<uInt>(std::min(FData.size() - FConsumed, kMaxChunk));
    FStream->next_out = room.data() + produced;
    FStream->avail_out = static_cast<uInt>(std::min(room.size() - produced, kMaxChunk));
    uInt inBefore = FStream->avail_in, outBefore = FStream->avail_out;
    int result = inflate(FStream, Z_NO_FLUSH);
    FConsumed += inBefore - FStream->avail_in;
    produced += outBefore - FStream->avail_out;
    bool progress = inBefore != FStream->avail_in || outBefore != FStream->avail_out;
    // Z_BUF_ERROR just means no progress was possible, so it is not taken as damage. Input used up
    // ends the stream only if output room remains: with the room full, zlib may still hold bytes
    // for the next Fill.
    if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR) || !progress ||
        (FStream->avail_out != 0 && FConsumed == FData.size()))
      FEnded = true;
  }
  return produced;
}

int64_t TdxPDFInflater::CountRest(int64_t limit) {
  // Also guards the dereference below, as FStream is null only while FEnded is true.
  if (FEnded) return 0;
  return CountRest(*FStream, FData, FConsumed, limit);
}

int64_t TdxPDFInflater::CountRest(z_stream& stream, TByteSpan data, size_t consumed,
                                  int64_t limit) {
  // Counted on a copy of the state through a small window.
  z_stream copy{};
  if (inflateCopy(&copy, &stream) != Z_OK) return -1;
  std::vector<Bytef> window(size_t(256) << 10);
  int64_t counted = 0;
  constexpr size_t kMaxChunk = std::numeric_limits<uInt>::max();
  // The window is overwritten each round. The count may pass the limit by up to one window (262144
  // bytes), so a result above the limit means "more than that", not the full size.
  while (counted <= limit) {
    copy.next_in = const_cast<Bytef*>(data.data() + consumed);
    copy.avail_in = static_cast<uInt>(std::min(data.size() - consumed, kMaxChunk));
    copy.next_out = window.data();
    copy.avail_out = static_cast<uInt>(window.size());
    uInt inBefore = copy.avail_in;
    int result = inflate(&copy, Z_NO_FLUSH);
    consumed += inBefore - copy.avail_in;
    counted += static_cast<int64_t>(window.size() - copy.avail_out);
    if (result == Z_STREAM_END) break;
    bool progress = inBefore != copy.avail_in || copy.avail_out != window.size();
    // The same ends as the inflate itself.
    if ((result != Z_OK && result != Z_BUF_ERROR) || !progress) break;
    if (copy.avail_out != 0 && consumed == data.size()) break;
  }
  inflateEnd(&copy);
  return counted;
}
