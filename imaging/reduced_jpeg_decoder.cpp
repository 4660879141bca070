#include "imaging/reduced_jpeg_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "imaging/dct_decoder.h"
#include "imaging/imaging_limits.h"

namespace {

// Four output values of a block (or a quarter of a larger block's).
typedef float TReducedVector __attribute__((vector_size(16)));
typedef int32_t TReducedIntegers __attribute__((vector_size(16)));

// A coefficient in every lane, converted without depending on the
// register's earlier contents.
TReducedVector Broadcast(int value) {
  return __builtin_convertvector((TReducedIntegers{value, value, value, value}), TReducedVector);
}

// Zigzag position to natural (row × 8 + column) position.
constexpr uint8_t kReducedNaturalOrder[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Bits looked up at once: a code and its extra bits up to this length
// decode in one step.
constexpr int kReducedFastBits = 10;
// The step of an end of block: past the last coefficient from anywhere.
constexpr int kReducedEndStep = 64;
// Positions a run can reach past the last coefficient.
constexpr int kReducedPositions = 128;

// What the first kReducedFastBits bits decode to. Length 1–127: that many
// bits give Step (the zero run plus one) and Value; Length with 0x80: a
// code of (Length & 0x7F) bits whose Value extra bits follow; Length 0: a
// longer code (or none).
struct TReducedFastEntry {
  uint8_t Length = 0;
  uint8_t Step = 0;
  int16_t Value = 0;
};

struct TReducedHuffmanTable {
  bool Defined = false;
  bool DC = false;
  std::array<TReducedFastEntry, 1 << kReducedFastBits> Fast{};
  // Canonical decoding of codes longer than the fast bits.
  std::array<int32_t, 18> MaxCode{};
  std::array<int32_t, 17> ValueOffset{};
  std::array<uint8_t, 256> Values{};
};

int Extend(uint32_t bits, int size) {
  return bits < (1u << (size - 1)) ? int(bits) - (1 << size) + 1 : int(bits);
}

// Builds the table from a DHT's counts and symbols; false for a table whose
// codes do not fit their lengths or a DC category past 15.
bool BuildHuffmanTable(const uint8_t* counts, const uint8_t* symbols, int total, bool dc,
                       TReducedHuffmanTable& table) {
  table = TReducedHuffmanTable();
  table.Defined = true;
  table.DC = dc;
  std::copy(symbols, symbols + total, table.Values.begin());
  int code = 0, index = 0;
  for (int length = 1; length <= 16; ++length) {
    const int count = counts[length - 1];
    table.ValueOffset[size_t(length)] = index - code;
    for (int i = 0; i < count; ++i, ++index, ++code) {
      // Codes that do not fit their length (or reach the all-ones code) make no table.
      if (code >= (1 << length) - 1) return false;
      const uint8_t symbol = symbols[index];
      if (dc && symbol > 15) return false;
      if (length > kReducedFastBits) continue;
      const int run = dc ? 0 : symbol >> 4;
      const int size = dc ? symbol : symbol & 15;
      const int first = code << (kReducedFastBits - length);
      const int fill = 1 << (kReducedFastBits - length);
      for (int j = 0; j < fill; ++j) {
        TReducedFastEntry& entry = table.Fast[size_t(first + j)];
        if (size == 0) {
          entry.Length = uint8_t(length);
          // Zero run of 16, an end of block, or (DC) a difference of 0.
          entry.Step = uint8_t(dc ? 0 : run == 15 ? 16 : kReducedEndStep);
          entry.Value = 0;
        } else if (length + size <= kReducedFastBits) {
          const uint32_t extra =
              uint32_t(j >> (kReducedFastBits - length - size)) & ((1u << size) - 1);
          entry.Length = uint8_t(length + size);
          entry.Step = uint8_t(run + 1);
          entry.Value = int16_t(Extend(extra, size));
        } else {
          entry.Length = uint8_t(0x80 | length);
          entry.Step = uint8_t(run + 1);
          entry.Value = int16_t(size);
        }
      }
    }
    table.MaxCode[size_t(length)] = count ? code - 1 : -1;
    code <<= 1;
  }
  table.MaxCode[17] = 0x7FFFFFFF;
  return true;
}

// Bits of a restart interval's entropy data, read in place: Count bits at
// the top of Bits, the data's bytes from Next up to End (the interval's
// marker). Past End come zero bytes, counted in Zeros, as libjpeg feeds
// them; a decode that uses any of them read past its data.
struct TReducedBitReader {
  uint64_t Bits = 0;
  int Count = 0;
  const uint8_t* Next = nullptr;
  const uint8_t* End = nullptr;
  int64_t Zeros = 0;

  bool ReadPastItsData() const { return Zeros * 8 > Count; }
};

// Eight bytes none of which is 0xFF (a stuffed byte or a marker).
bool HasNoMarkerByte(uint64_t word) {
  const uint64_t inverted = ~word;
  return ((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) == 0;
}

// Bytes one at a time, near a 0xFF or the interval's end: a 0xFF's fill
// bytes and the 0 after them are left out (inside an interval every 0xFF
// has one), and past End zero bytes come.
[[gnu::noinline]] void RefillSlowly(TReducedBitReader& reader) {
  while (reader.Count <= 56) {
    uint8_t byte = 0;
    if (reader.Next < reader.End) {
      byte = *reader.Next++;
      if (byte == 0xFF) {
        // Fill bytes (more 0xFF) may stand before the stuffed zero.
        while (reader.Next < reader.End && *reader.Next == 0xFF) ++reader.Next;
        if (reader.Next < reader.End && *reader.Next == 0) {
          ++reader.Next;
        } else {
          reader.Next = reader.End;
          byte = 0;
          ++reader.Zeros;
        }
      }
    } else {
      ++reader.Zeros;
    }
    reader.Bits |= uint64_t(byte) << (56 - reader.Count);
    reader.Count += 8;
  }
}

// A symbol past the fast path: the bits after it, its step and value.
struct TReducedSlowSymbol {
  uint64_t Bits;
  int Count;
  int Step;
  int Value;
  bool Decoded;
};

// A code past the fast bits (or an extra-bits entry); not Decoded for a
// code the table lacks.
[[gnu::noinline]] TReducedSlowSymbol DecodeSlow(const TReducedHuffmanTable& table,
                                                TReducedFastEntry entry, uint64_t bits, int count) {
  TReducedSlowSymbol symbol{bits, count, entry.Step, 0, true};
  int size;
  if (entry.Length & 0x80) {
    const int length = entry.Length & 0x7F;
    symbol.Bits <<= length;
    symbol.Count -= length;
    size = entry.Value;
  } else {
    int length = kReducedFastBits + 1;
    int32_t code = int32_t(bits >> (64 - length));
    while (code > table.MaxCode[size_t(length)]) {
      ++length;
      if (length > 16) return {bits, count, 0, 0, false};
      code = int32_t(bits >> (64 - length));
    }
    const int index = code + table.ValueOffset[size_t(length)];
    if (index < 0 || index > 255) return {bits, count, 0, 0, false};
    const uint8_t value = table.Values[size_t(index)];
    symbol.Bits <<= length;
    symbol.Count -= length;
    const int run = table.DC ? 0 : value >> 4;
    size = table.DC ? value : value & 15;
    symbol.Step = table.DC ? 0 : run + 1;
    if (size == 0) {
      if (!table.DC && run != 15) symbol.Step = kReducedEndStep;
      return symbol;
    }
  }
  const uint32_t extra = uint32_t(symbol.Bits >> (64 - size));
  symbol.Bits <<= size;
  symbol.Count -= size;
  symbol.Value = Extend(extra, size);
  return symbol;
}

struct TReducedComponent {
  int Id = 0;
  int H = 1, V = 1;
  int Quant = 0;
  int DCTable = 0, ACTable = 0;
  // Outputs per block along each side, and vectors of four of them.
  int OutX = 1, OutY = 1, Vectors = 1;
  // Weights of each coefficient position (zigzag, runs past 63 weigh 0)
  // for each output, dequantized.
  std::vector<TReducedVector> Weights;
  // One MCU row of output samples.
  std::vector<uint8_t> Plane;
  int PlaneWidth = 0;
  int Predictor = 0;
};

// The mean over output cell `cell` (of `cells` along a side of 8 samples)
// of the basis function of frequency u, with the transform's 1/2 and the
// DC's 1/√2.
double CellMean(int cell, int cells, int u) {
  const int width = 8 / cells;
  double sum = 0;
  for (int x = cell * width; x < (cell + 1) * width; ++x)
    sum += std::cos((2 * x + 1) * u * M_PI / 16);
  return sum / width * (u == 0 ? std::sqrt(0.5) : 1.0) / 2;
}

struct TReducedColorTables {
  int CrR[256], CbB[256], CrG[256], CbG[256];
  TReducedColorTables() {
    // Fixed point at 16 bits, rounded as the usual YCbCr conversion is.
    auto fix = [](double x) { return int(x * 65536 + 0.5); };
    for (int i = 0; i < 256; ++i) {
      const int x = i - 128;
      CrR[i] = (fix(1.40200) * x + 32768) >> 16;
      CbB[i] = (fix(1.77200) * x + 32768) >> 16;
      CrG[i] = -fix(0.71414) * x;
      CbG[i] = -fix(0.34414) * x + 32768;
    }
  }
};

const TReducedColorTables& ColorTables() {
  static const TReducedColorTables tables;
  return tables;
}

uint8_t Clamp(int value) {
  return uint8_t(std::clamp(value, 0, 255));
}

class TReducedJPEGReader {
 public:
  TReducedJPEGReader(TByteSpan data, int width, int height, int wanted, int scaleX, int scaleY)
      : FData(data),
        FWidth(width),
        FHeight(height),
        FWanted(wanted),
        FScaleX(scaleX),
        FScaleY(scaleY) {}

  bool Run(TdxPDFDCTDecodeResult& result) {
    if (!ReadHeaders()) return false;
    if (!Prepare()) return false;
    if (!FindSegments()) return false;
    return DecodeScan(result);
  }

 private:
  TByteSpan FData;
  int FWidth, FHeight, FWanted, FScaleX, FScaleY;
  size_t FPosition = 0;
  std::array<std::array<uint16_t, 64>, 4> FQuant{};
  std::array<bool, 4> FQuantDefined{};
  std::array<TReducedHuffmanTable, 8> FTables;  // DC 0-3, AC 4-7
  std::vector<TReducedComponent> FComponents;
  int FFrameWidth = 0, FFrameHeight = 0;
  int FRestartInterval = 0;
  bool FFrame = false, FJFIF = false, FAdobe = false;
  int FAdobeTransform = -1;
  bool FRGB = false;
  int FHMax = 1, FVMax = 1;
  int FMCUsPerRow = 0, FMCURows = 0;
  // Where each restart interval's entropy data begins and ends (its marker).
  std::vector<std::pair<size_t, size_t>> FSegments;

  bool ReadHeaders() {
    if (FData.size() < 4 || FData[0] != 0xFF || FData[1] != 0xD8) return false;
    FPosition = 2;
    for (;;) {
      if (FPosition + 4 > FData.size() || FData[FPosition] != 0xFF) return false;
      const uint8_t marker = FData[FPosition + 1];
      if (marker == 0xFF) {
        ++FPosition;
        continue;
      }
      const size_t length = (size_t(FData[FPosition + 2]) << 8) | FData[FPosition + 3];
      if (length < 2 || FPosition + 2 + length > FData.size()) return false;
      const uint8_t* body = &FData[FPosition + 4];
      const size_t size = length - 2;
      FPosition += 2 + length;
      switch (marker) {
        case 0xC0:
        case 0xC1:
          if (FFrame || !ReadFrame(body, size)) return false;
          break;
        case 0xC4:
          if (!ReadHuffmanTables(body, size)) return false;
          break;
        case 0xDB:
          if (!ReadQuantTables(body, size)) return false;
          break;
        case 0xDD:
          if (size != 2) return false;
          FRestartInterval = (body[0] << 8) | body[1];
          break;
        case 0xE0:
          if (size >= 5 && std::memcmp(body, "JFIF\0", 5) == 0) {
            // libjpeg takes a JFIF header only when it is whole.
            if (size < 14) return false;
            FJFIF = true;
          }
          break;
        case 0xEE:
          if (size >= 12 && std::memcmp(body, "Adobe", 5) == 0) {
            FAdobe = true;
            FAdobeTransform = body[11];
          }
          break;
        case 0xDA:
          return FFrame && ReadScan(body, size);
        default:
          // Other application data and comments pass; every other marker
          // (progressive or arithmetic frames, DNL, a second image) is not ours.
          if (!(marker >= 0xE1 && marker <= 0xEF) && marker != 0xFE) return false;
      }
    }
  }

  bool ReadFrame(const uint8_t* body, size_t size) {
    if (size < 6 || body[0] != 8) return false;
    FFrameHeight = (body[1] << 8) | body[2];
    FFrameWidth = (body[3] << 8) | body[4];
    const int count = body[5];
    if ((count != 1 && count != 3) || size != size_t(6 + 3 * count)) return false;
    if (FFrameWidth < FWidth || FFrameHeight < FHeight || FFrameWidth <= 0 || FFrameHeight <= 0)
      return false;
    for (int i = 0; i < count; ++i) {
      TReducedComponent component;
      component.Id = body[6 + 3 * i];
      component.H = body[7 + 3 * i] >> 4;
      component.V = body[7 + 3 * i] & 15;
      component.Quant = body[8 + 3 * i];
      if (component.H < 1 || component.H > 4 || component.V < 1 || component.V > 4 ||
          component.Quant > 3)
        return false;
      for (const TReducedComponent& other : FComponents)
        if (other.Id == component.Id) return false;
      FComponents.push_back(std::move(component));
    }
    FFrame = true;
    return true;
  }

  bool ReadHuffmanTables(const uint8_t* body, size_t size) {
    size_t at = 0;
    while (at < size) {
      if (at + 17 > size) return false;
      const int kind = body[at] >> 4, index = body[at] & 15;
      if (kind > 1 || index > 3) return false;
      int total = 0;
      for (int i = 0; i < 16; ++i) total += body[at + 1 + size_t(i)];
      if (total > 256 || at + 17 + size_t(total) > size) return false;
      if (!BuildHuffmanTable(&body[at + 1], &body[at + 17], total, kind == 0,
                             FTables[size_t(kind * 4 + index)]))
        return false;
      at += 17 + size_t(total);
    }
    return true;
  }

  bool ReadQuantTables(const uint8_t* body, size_t size) {
    size_t at = 0;
    while (at < size) {
      const int precision = body[at] >> 4, index = body[at] & 15;
      if (precision > 1 || index > 3) return false;
      const size_t bytes = precision ? 128 : 64;
      if (at + 1 + bytes > size) return false;
      for (size_t k = 0; k < 64; ++k)
        FQuant[size_t(index)][k] =
            precision ? uint16_t((body[at + 1 + 2 * k] << 8) | body[at + 2 + 2 * k])
                      : body[at + 1 + k];
      FQuantDefined[size_t(index)] = true;
      at += 1 + bytes;
    }
    return true;
  }

  bool ReadScan(const uint8_t* body, size_t size) {
    if (size < 1) return false;
    const int count = body[0];
    // One scan of every component, the whole spectrum.
    if (count != int(FComponents.size()) || size != size_t(4 + 2 * count)) return false;
    for (int i = 0; i < count; ++i) {
      TReducedComponent& component = FComponents[size_t(i)];
      if (body[1 + 2 * i] != component.Id) return false;
      component.DCTable = body[2 + 2 * i] >> 4;
      component.ACTable = body[2 + 2 * i] & 15;
      if (component.DCTable > 3 || component.ACTable > 3) return false;
    }
    const uint8_t* spectral = body + 1 + 2 * count;
    return spectral[0] == 0 && spectral[1] == 63 && spectral[2] == 0;
  }

  // The colour model as libjpeg reads it from the markers; false where unsure.
  bool ChooseColorModel() {
    if (FComponents.size() == 1) return FWanted != 3;
    if (FWanted == 1) return false;
    if (FJFIF) {
      FRGB = false;
    } else if (FAdobe) {
      if (FAdobeTransform != 0 && FAdobeTransform != 1) return false;
      FRGB = FAdobeTransform == 0;
    } else if (FComponents[0].Id == 1 && FComponents[1].Id == 2 && FComponents[2].Id == 3) {
      FRGB = false;
    } else if (FComponents[0].Id == 'R' && FComponents[1].Id == 'G' && FComponents[2].Id == 'B') {
      FRGB = true;
    } else {
      return false;
    }
    return true;
  }

  bool Prepare() {
    if (!ChooseColorModel()) return false;
    for (const TReducedComponent& component : FComponents) {
      FHMax = std::max(FHMax, component.H);
      FVMax = std::max(FVMax, component.V);
    }
    const bool single = FComponents.size() == 1;
    if (single) {
      TReducedComponent& component = FComponents[0];
      // A lone component's blocks cover the image, whatever its factors.
      component.H = component.V = FHMax = FVMax = 1;
    }
    int blocks = 0;
    for (const TReducedComponent& component : FComponents) blocks += component.H * component.V;
    if (blocks > 10) return false;
    FMCUsPerRow = (FFrameWidth + 8 * FHMax - 1) / (8 * FHMax);
    FMCURows = (FFrameHeight + 8 * FVMax - 1) / (8 * FVMax);
    for (TReducedComponent& component : FComponents) {
      // Chroma subsampled the same along both sides is decoded at the finer
      // scale, as libjpeg does; subsampled along one side only, libjpeg
      // upsamples it after its transform, which is libjpeg's to do.
      if (FHMax % component.H || FVMax % component.V || FHMax / component.H != FVMax / component.V)
        return false;
      component.OutX = FScaleX * (FHMax / component.H);
      component.OutY = FScaleY * (FVMax / component.V);
      if (component.OutX > 4 || component.OutY > 4 || component.OutX == 3 || component.OutY == 3)
        return false;
      if (!FQuantDefined[size_t(component.Quant)] || !FTables[size_t(component.DCTable)].Defined ||
          !FTables[size_t(4 + component.ACTable)].Defined)
        return false;
      const int outputs = component.OutX * component.OutY;
      component.Vectors = (outputs + 3) / 4;
      component.Weights.assign(size_t(kReducedPositions * component.Vectors), TReducedVector{});
      const auto& quant = FQuant[size_t(component.Quant)];
      for (int k = 0; k < 64; ++k) {
        const int natural = kReducedNaturalOrder[k];
        const int u = natural % 8, v = natural / 8;
        for (int m = 0; m < outputs; ++m) {
          const int i = m % component.OutX, j = m / component.OutX;
          const double weight =
              quant[size_t(k)] * CellMean(i, component.OutX, u) * CellMean(j, component.OutY, v);
          component.Weights[size_t(k * component.Vectors + m / 4)][m % 4] = float(weight);
        }
      }
      component.PlaneWidth = FMCUsPerRow * component.H * component.OutX;
      component.Plane.assign(size_t(component.PlaneWidth) * size_t(component.V * component.OutY),
                             0);
    }
    return true;
  }

  // Splits the entropy data after the scan header at its markers: the
  // restart markers, which must be RST0, RST1… in turn and as many as the
  // intervals need, and the end of the scan.
  bool FindSegments() {
    const uint8_t* data = FData.data();
    const size_t size = FData.size();
    size_t begin = FPosition, at = FPosition;
    int expected = 0;
    for (;;) {
      const void* found = std::memchr(data + at, 0xFF, size - at);
      const size_t mark = found ? size_t(static_cast<const uint8_t*>(found) - data) : size;
      size_t next = mark + 1;
      while (next < size && data[next] == 0xFF) ++next;
      if (next >= size) {
        FSegments.emplace_back(begin, mark);
        break;
      }
      if (data[next] == 0) {
        at = next + 1;
        continue;
      }
      FSegments.emplace_back(begin, mark);
      if (data[next] >= 0xD0 && data[next] <= 0xD7) {
        if (data[next] != 0xD0 + expected || FRestartInterval == 0) return false;
        expected = (expected + 1) & 7;
        begin = at = next + 1;
        continue;
      }
      // The end of the scan: only the end of the image may follow.
      if (data[next] != 0xD9) return false;
      break;
    }
    const int64_t mcus = int64_t(FMCUsPerRow) * FMCURows;
    const int64_t intervals =
        FRestartInterval ? (mcus + FRestartInterval - 1) / FRestartInterval : 1;
    return int64_t(FSegments.size()) == intervals;
  }

  TReducedBitReader SegmentReader(size_t segment) const {
    TReducedBitReader reader;
    reader.Next = FData.data() + FSegments[segment].first;
    reader.End = FData.data() + FSegments[segment].second;
    return reader;
  }

  template <int Vectors>
  bool DecodeBlock(TReducedComponent& component, TReducedBitReader& state, uint8_t* out) {
    constexpr int kSums = Vectors > 0 ? Vectors : 1;
    const TReducedHuffmanTable& dc = FTables[size_t(component.DCTable)];
    const TReducedHuffmanTable& ac = FTables[size_t(4 + component.ACTable)];
    const TReducedVector* weights = component.Weights.data();
    // The bit state in locals, so that it stays in registers. Eight bytes
    // of data without a 0xFF come in at once; the rest byte by byte.
    uint64_t bits = state.Bits;
    int count = state.Count;
    const uint8_t* next = state.Next;
    const uint8_t* const end = state.End;
    auto refill = [&] {
      if (count < 32) {
        uint64_t word;
        if (end - next >= 8 && (std::memcpy(&word, next, 8), HasNoMarkerByte(word))) {
          bits |= __builtin_bswap64(word) >> count;
          next += (63 - count) >> 3;
          count |= 56;
        } else {
          state.Bits = bits;
          state.Count = count;
          state.Next = next;
          RefillSlowly(state);
          bits = state.Bits;
          count = state.Count;
          next = state.Next;
        }
      }
    };
    refill();
    TReducedFastEntry entry = dc.Fast[bits >> (64 - kReducedFastBits)];
    int value = entry.Value;
    if (uint8_t(entry.Length - 1) < 0x7F) {
      bits <<= entry.Length;
      count -= entry.Length;
    } else {
      const TReducedSlowSymbol symbol = DecodeSlow(dc, entry, bits, count);
      if (!symbol.Decoded) return false;
      bits = symbol.Bits;
      count = symbol.Count;
      value = symbol.Value;
    }
    component.Predictor += value;
    // A DC value past 16 bits is damage (and would overflow later).
    if (component.Predictor < -32767 || component.Predictor > 32767) return false;
    const TReducedVector first = Broadcast(component.Predictor);
    TReducedVector sum0 = first * weights[0], sum1{}, sum2{}, sum3{};
    if constexpr (kSums > 1) sum1 = first * weights[1];
    if constexpr (kSums > 2) {
      sum2 = first * weights[2];
      sum3 = first * weights[3];
    }
    // The position of the last coefficient read; an end of block, a zero
    // run or (in damaged data) a coefficient can step past 63. Positions
    // past it weigh nothing.
    int position = 0;
    do {
      refill();
      entry = ac.Fast[bits >> (64 - kReducedFastBits)];
      int step = entry.Step;
      value = entry.Value;
      if (uint8_t(entry.Length - 1) < 0x7F) [[likely]] {
        bits <<= entry.Length;
        count -= entry.Length;
      } else {
        const TReducedSlowSymbol symbol = DecodeSlow(ac, entry, bits, count);
        if (!symbol.Decoded) return false;
        bits = symbol.Bits;
        count = symbol.Count;
        step = symbol.Step;
        value = symbol.Value;
      }
      position += step;
      if constexpr (Vectors > 0) {
        const TReducedVector coefficient = Broadcast(value);
        const TReducedVector* row = weights + position * kSums;
        sum0 += coefficient * row[0];
        if constexpr (kSums > 1) sum1 += coefficient * row[1];
        if constexpr (kSums > 2) {
          sum2 += coefficient * row[2];
          sum3 += coefficient * row[3];
        }
      }
    } while (position < 63);
    state.Bits = bits;
    state.Count = count;
    state.Next = next;
    // A coefficient past the block (not an end of block or zero run) is damage.
    if (position > 63 && value != 0) return false;
    // Level-shifted, rounded and limited to 0–255, four at a time. A value
    // more than 256 past that range is damage: libjpeg's transforms without
    // saturation (its 1 × 1 one) wrap such values round rather than limit them.
    int32_t samples[16];
    const TReducedVector sums[4] = {sum0, sum1, sum2, sum3};
    for (int q = 0; q < kSums; ++q) {
      TReducedVector level = sums[q] + 128.5f;
      const TReducedIntegers wild = (level < -383.0f) | (level > 639.0f);
      if (wild[0] | wild[1] | wild[2] | wild[3]) return false;
      level = level < 0.0f ? 0.0f : level;
      level = level > 255.0f ? 255.0f : level;
      const TReducedIntegers whole = __builtin_convertvector(level, TReducedIntegers);
      std::memcpy(samples + 4 * q, &whole, 16);
    }
    const int32_t* sample = samples;
    for (int j = 0; j < component.OutY; ++j, out += component.PlaneWidth)
      for (int i = 0; i < component.OutX; ++i) out[i] = uint8_t(*sample++);
    return true;
  }

  bool DecodeBlockOf(TReducedComponent& component, TReducedBitReader& reader, uint8_t* out) {
    switch (component.Vectors) {
      case 1:
        return component.OutX == 1 && component.OutY == 1 ? DecodeBlock<0>(component, reader, out)
                                                          : DecodeBlock<1>(component, reader, out);
      case 2:
        return DecodeBlock<2>(component, reader, out);
      default:
        return DecodeBlock<4>(component, reader, out);
    }
  }

  bool DecodeScan(TdxPDFDCTDecodeResult& result) {
    const int outWidth = TdxPDFDCTDecodeService::ScaledSide(FWidth, FScaleX);
    const int outHeight = TdxPDFDCTDecodeService::ScaledSide(FHeight, FScaleY);
    const int components = int(FComponents.size());
    const int64_t bytes = int64_t(outWidth) * outHeight * components;
    if (bytes > TdxImagingLimits::MaxJPEGDecodedBytes) return false;
    TdxPDFDCTDecodeResult made;
    made.ComponentCount = components;
    made.Stride = int64_t(outWidth) * components;
    made.Data.resize(size_t(bytes));
    const int rowsPerMCURow = FScaleY * FVMax;
    const int mcuRowsNeeded = std::min(FMCURows, (outHeight + rowsPerMCURow - 1) / rowsPerMCURow);
    size_t segment = 0;
    TReducedBitReader reader = SegmentReader(segment);
    int64_t mcu = 0;
    int untilRestart = FRestartInterval;
    for (int mcuRow = 0; mcuRow < mcuRowsNeeded; ++mcuRow) {
      for (int column = 0; column < FMCUsPerRow; ++column, ++mcu) {
        if (FRestartInterval && untilRestart == 0) {
          // The next interval: its own bits, the predictions from zero.
          reader = SegmentReader(++segment);
          for (TReducedComponent& component : FComponents) component.Predictor = 0;
          untilRestart = FRestartInterval;
        }
        for (TReducedComponent& component : FComponents) {
          for (int y = 0; y < component.V; ++y)
            for (int x = 0; x < component.H; ++x) {
              uint8_t* out = &component.Plane[size_t(y * component.OutY * component.PlaneWidth +
                                                     (column * component.H + x) * component.OutX)];
              if (!DecodeBlockOf(component, reader, out)) return false;
            }
        }
        if (reader.ReadPastItsData()) return false;
        --untilRestart;
      }
      const int firstRow = mcuRow * rowsPerMCURow;
      const int rows = std::min(rowsPerMCURow, outHeight - firstRow);
      for (int y = 0; y < rows; ++y)
        WriteRow(&made.Data[size_t(firstRow + y) * size_t(made.Stride)], y, outWidth);
    }
    result = std::move(made);
    return true;
  }

  void WriteRow(uint8_t* target, int y, int width) const {
    if (FComponents.size() == 1) {
      std::memcpy(target, &FComponents[0].Plane[size_t(y * FComponents[0].PlaneWidth)],
                  size_t(width));
      return;
    }
    const uint8_t* c0 = &FComponents[0].Plane[size_t(y * FComponents[0].PlaneWidth)];
    const uint8_t* c1 = &FComponents[1].Plane[size_t(y * FComponents[1].PlaneWidth)];
    const uint8_t* c2 = &FComponents[2].Plane[size_t(y * FComponents[2].PlaneWidth)];
    if (FRGB) {
      for (int x = 0; x < width; ++x) {
        target[3 * x] = c0[x];
        target[3 * x + 1] = c1[x];
        target[3 * x + 2] = c2[x];
      }
      return;
    }
    const TReducedColorTables& tables = ColorTables();
    for (int x = 0; x < width; ++x) {
      const int luma = c0[x], cb = c1[x], cr = c2[x];
      target[3 * x] = Clamp(luma + tables.CrR[cr]);
      target[3 * x + 1] = Clamp(luma + ((tables.CbG[cb] + tables.CrG[cr]) >> 16));
      target[3 * x + 2] = Clamp(luma + tables.CbB[cb]);
    }
  }
};

}  // namespace

bool TdxReducedJPEGDecoder::Decode(TByteSpan data, int width, int height, int wantedComponents,
                                   int scaleX, int scaleY, TdxPDFDCTDecodeResult& result) {
  auto supported = [](int scale) { return scale == 1 || scale == 2 || scale == 4; };
  if (width <= 0 || height <= 0 || !supported(scaleX) || !supported(scaleY)) return false;
  // Its Huffman tables are too large for a thread's stack.
  auto reader =
      std::make_unique<TReducedJPEGReader>(data, width, height, wantedComponents, scaleX, scaleY);
  return reader->Run(result);
}
