#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bytes.h"

typedef struct z_stream_s z_stream;

// zlib data (RFC 1950) inflated a piece at a time into the caller's room,
// ending where a whole-buffer inflate ends: at the stream's end, at damage or
// a wrong checksum, or where the data simply stops (what came before stays).
// A bad header gives nothing. The data must outlive the inflater.
class TdxPDFInflater {
 public:
  explicit TdxPDFInflater(TByteSpan data);
  ~TdxPDFInflater();
  TdxPDFInflater(const TdxPDFInflater&) = delete;
  TdxPDFInflater& operator=(const TdxPDFInflater&) = delete;

  static bool IsZlibHeader(uint8_t cmf, uint8_t flg) {
    return (cmf & 0x0F) == 8 && (cmf & 0x80) == 0 && (flg & 0x20) == 0 &&
           ((cmf << 8) | flg) % 31 == 0;
  }

  // Starts zlib on the deflate data after the header (HeaderSize bytes)
  // that IsZlibHeader accepted: the output is the one of a zlib-format
  // inflate, whose checksum only ends it at the very end (what came before
  // stays), without summing the checksum over every byte.
  static constexpr size_t HeaderSize = 2;
  static bool Start(z_stream& stream);
  // zlib data inflated whole into out at once, by a decoder several times
  // faster than zlib's on long matches: the bytes it gave, the same as the
  // piecewise inflate's. -1 (out holds nothing to rely on) for a bad header,
  // data that is damaged or stops early, or an output longer than out: the
  // piecewise inflate finds what those give.
  static int64_t InflateWhole(TByteSpan data, std::span<uint8_t> out);

  // Fills the room from the stream; the bytes it gave, fewer only at the end.
  size_t Fill(std::span<uint8_t> room);
  bool Ended() const { return FEnded; }
  // What the rest of the stream gives, counted without holding it; given up
  // once past the limit; -1 when it cannot be counted.
  int64_t CountRest(int64_t limit);
  // The same for a stream of zlib's own, which has taken consumed bytes of the data.
  static int64_t CountRest(z_stream& stream, TByteSpan data, size_t consumed, int64_t limit);

 private:
  TByteSpan FData;
  z_stream* FStream = nullptr;
  size_t FConsumed = 0;
  bool FEnded = true;
};
