#include "imaging/jbig2_region_decoders.h"

#include <cstring>
#include <vector>

namespace {

inline int RowPixel(const uint8_t* row, int64_t x, int width) {
  if (!row || x < 0 || x >= width) return 0;
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Fixed pixels of each template, kept in shift registers with the newest
// (rightmost) pixel in bit 0: row y-1 up to x + Lead1, row y-2 up to x + Lead2.
template <int Template>
struct TGenericLayout;
template <>
struct TGenericLayout<0> {
  static constexpr int Lead1 = 2, Lead2 = 1, AdaptiveCount = 4;
  static int Context(uint32_t w0, uint32_t w1, uint32_t w2, const int* at) {
    return int((w0 & 0xF) | (at[0] << 4) | ((w1 & 0x1F) << 5) | (at[1] << 10) | (at[2] << 11) |
               ((w2 & 0x7) << 12) | (at[3] << 15));
  }
  static constexpr int TypicalContext = 0x9B25;
};
template <>
struct TGenericLayout<1> {
  static constexpr int Lead1 = 2, Lead2 = 2, AdaptiveCount = 1;
  static int Context(uint32_t w0, uint32_t w1, uint32_t w2, const int* at) {
    return int((w0 & 0x7) | (at[0] << 3) | ((w1 & 0x1F) << 4) | ((w2 & 0xF) << 9));
  }
  static constexpr int TypicalContext = 0x0795;
};
template <>
struct TGenericLayout<2> {
  static constexpr int Lead1 = 1, Lead2 = 1, AdaptiveCount = 1;
  static int Context(uint32_t w0, uint32_t w1, uint32_t w2, const int* at) {
    return int((w0 & 0x3) | (at[0] << 2) | ((w1 & 0xF) << 3) | ((w2 & 0x7) << 7));
  }
  static constexpr int TypicalContext = 0x00E5;
};
template <>
struct TGenericLayout<3> {
  static constexpr int Lead1 = 1, Lead2 = 0, AdaptiveCount = 1;
  static int Context(uint32_t w0, uint32_t w1, uint32_t, const int* at) {
    return int((w0 & 0xF) | (at[0] << 4) | ((w1 & 0x1F) << 5));
  }
  static constexpr int TypicalContext = 0x0195;
};

// The row (null: none, all 0) into the buffer with its bits past the width
// cleared and a zero byte after it.
void CopyRowAbove(const uint8_t* row, int width, std::vector<uint8_t>& buffer) {
  size_t bytes = (size_t(width) + 7) / 8;
  buffer.assign(bytes + 1, 0);
  if (!row || bytes == 0) return;
  std::memcpy(buffer.data(), row, bytes);
  if (width % 8) buffer[bytes - 1] = uint8_t(buffer[bytes - 1] & (0xFF << (8 - width % 8)));
}

template <int Template>
void DecodeGeneric(TdxJBIG2Decoder& decoder, const TdxJBIG2GenericRegionParameters& parameters,
                   TdxJBIG2Bitmap& bitmap) {
  using TLayout = TGenericLayout<Template>;
  const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
  TdxJBIG2Budget* budget = decoder.GetBudget();
  // Template 0 with its usual adaptive pixels (all in the rows above): they
  // come from registers that look one pixel further ahead than the fixed
  // ones, not from a bounds-checked read each.
  bool nominal = false;
  if constexpr (Template == 0) {
    const TdxJBIG2AdaptivePixel* a = parameters.Adaptive;
    nominal = a[0].X == 3 && a[0].Y == -1 && a[1].X == -3 && a[1].Y == -1 && a[2].X == 2 &&
              a[2].Y == -2 && a[3].X == -2 && a[3].Y == -2;
  }
  std::vector<uint8_t> above1, above2;
  bool typical = false;  // LTP
  for (int y = 0; y < height; ++y) {
    budget->Charge(width + 8);
    uint8_t* row = bitmap.Row(y);
    if (parameters.TypicalPrediction) {
      typical ^= decoder.DecodeGB(TLayout::TypicalContext) != 0;
      if (typical) {
        // A region of no width has no rows to copy.
        if (y > 0 && bitmap.GetStride() > 0)
          std::memcpy(row, bitmap.Row(y - 1), size_t(bitmap.GetStride()));
        continue;
      }
    }
    const uint8_t* row1 = y >= 1 ? bitmap.Row(y - 1) : nullptr;
    const uint8_t* row2 = y >= 2 ? bitmap.Row(y - 2) : nullptr;
    if (nominal) {
      // The rows above, copied with zero bytes after them (and zero bits
      // past the width), are read without bounds checks.
      CopyRowAbove(row1, width, above1);
      CopyRowAbove(row2, width, above2);
      const uint8_t* a1 = above1.data();
      const uint8_t* a2 = above2.data();
      auto pixelAt = [](const uint8_t* r, int x) {
        return uint32_t(r[x >> 3] >> (7 - (x & 7))) & 1;
      };
      // r1: row y-1 up to x + 3; r2: row y-2 up to x + 2 (newest in bit 0).
      uint32_t w0 = 0, r1 = 0, r2 = 0;
      for (int k = 0; k <= 3; ++k) r1 = (r1 << 1) | pixelAt(a1, k);
      for (int k = 0; k <= 2; ++k) r2 = (r2 << 1) | pixelAt(a2, k);
      TdxArithmeticState& state = decoder.State();
      uint8_t* contexts = decoder.GbContexts();
      TdxArithmeticState::TRun run = state.BeginRun();
      for (int x = 0; x < width; ++x) {
        // The fixed and the usual adaptive pixels lie side by side: row y-1
        // from x + 3 down to x - 3, row y-2 from x + 2 down to x - 2.
        int context = int((w0 & 0xF) | ((r1 & 0x7F) << 4) | ((r2 & 0x1F) << 11));
        int pixel = state.Decode(run, contexts, context);
        if (pixel) row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
        w0 = (w0 << 1) | uint32_t(pixel);
        r1 = (r1 << 1) | pixelAt(a1, x + 4);
        r2 = (r2 << 1) | pixelAt(a2, x + 3);
      }
      state.EndRun(run);
      continue;
    }
    uint32_t w0 = 0, w1 = 0, w2 = 0;
    for (int k = -8; k <= 0; ++k) {
      w1 = (w1 << 1) | uint32_t(RowPixel(row1, k + TLayout::Lead1, width));
      w2 = (w2 << 1) | uint32_t(RowPixel(row2, k + TLayout::Lead2, width));
    }
    int at[4] = {0, 0, 0, 0};
    for (int x = 0; x < width; ++x) {
      for (int i = 0; i < TLayout::AdaptiveCount; ++i)
        at[i] = bitmap.GetPixel(int64_t(x) + parameters.Adaptive[i].X,
                                int64_t(y) + parameters.Adaptive[i].Y);
      int pixel = decoder.DecodeGB(TLayout::Context(w0, w1, w2, at));
      // Stored at once: an adaptive pixel may look left in this row.
      if (pixel) row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
      w0 = (w0 << 1) | uint32_t(pixel);
      w1 = (w1 << 1) | uint32_t(RowPixel(row1, x + 1 + TLayout::Lead1, width));
      w2 = (w2 << 1) | uint32_t(RowPixel(row2, x + 1 + TLayout::Lead2, width));
    }
  }
}

}  // namespace

void DecodeJBIG2GenericRegion(TdxJBIG2Decoder& decoder,
                              const TdxJBIG2GenericRegionParameters& parameters,
                              TdxJBIG2Bitmap& bitmap) {
  switch (parameters.Template) {
    case 0:
      DecodeGeneric<0>(decoder, parameters, bitmap);
      break;
    case 1:
      DecodeGeneric<1>(decoder, parameters, bitmap);
      break;
    case 2:
      DecodeGeneric<2>(decoder, parameters, bitmap);
      break;
    default:
      DecodeGeneric<3>(decoder, parameters, bitmap);
      break;
  }
}

namespace {

int RefinementContext(const TdxJBIG2RefinementParameters& p, const TdxJBIG2Bitmap& bitmap,
                      int64_t x, int64_t y) {
  const TdxJBIG2Bitmap& r = *p.Reference;
  int64_t rx = x - p.Dx, ry = y - p.Dy;
  if (p.Template == 0) {
    return bitmap.GetPixel(x - 1, y) | (bitmap.GetPixel(x + 1, y - 1) << 1) |
           (bitmap.GetPixel(x, y - 1) << 2) |
           (bitmap.GetPixel(x + p.Adaptive[0].X, y + p.Adaptive[0].Y) << 3) |
           (r.GetPixel(rx + 1, ry + 1) << 4) | (r.GetPixel(rx, ry + 1) << 5) |
           (r.GetPixel(rx - 1, ry + 1) << 6) | (r.GetPixel(rx + 1, ry) << 7) |
           (r.GetPixel(rx, ry) << 8) | (r.GetPixel(rx - 1, ry) << 9) |
           (r.GetPixel(rx + 1, ry - 1) << 10) | (r.GetPixel(rx, ry - 1) << 11) |
           (r.GetPixel(rx + p.Adaptive[1].X, ry + p.Adaptive[1].Y) << 12);
  }
  return bitmap.GetPixel(x - 1, y) | (bitmap.GetPixel(x + 1, y - 1) << 1) |
         (bitmap.GetPixel(x, y - 1) << 2) | (bitmap.GetPixel(x - 1, y - 1) << 3) |
         (r.GetPixel(rx + 1, ry + 1) << 4) | (r.GetPixel(rx, ry + 1) << 5) |
         (r.GetPixel(rx + 1, ry) << 6) | (r.GetPixel(rx, ry) << 7) | (r.GetPixel(rx - 1, ry) << 8) |
         (r.GetPixel(rx, ry - 1) << 9);
}

// The reference's 3 × 3 neighbourhood of (x, y) is all of one colour: 0 or 1, else -1.
int TypicalReferencePixel(const TdxJBIG2Bitmap& r, int64_t x, int64_t y) {
  int first = r.GetPixel(x - 1, y - 1);
  for (int64_t dy = -1; dy <= 1; ++dy)
    for (int64_t dx = -1; dx <= 1; ++dx)
      if (r.GetPixel(x + dx, y + dy) != first) return -1;
  return first;
}

}  // namespace

void DecodeJBIG2RefinementRegion(TdxJBIG2Decoder& decoder,
                                 const TdxJBIG2RefinementParameters& parameters,
                                 TdxJBIG2Bitmap& bitmap) {
  const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
  const int typicalContext = parameters.Template == 0 ? 0x0010 : 0x0008;
  std::vector<uint8_t> above1, above2;
  bool typical = false;  // LTP
  for (int y = 0; y < height; ++y) {
    decoder.GetBudget()->Charge(int64_t(width) * 2 + 8);
    if (parameters.TypicalPrediction) typical ^= decoder.DecodeGR(typicalContext) != 0;
    for (int x = 0; x < width; ++x) {
      if (typical) {
        int value =
            TypicalReferencePixel(*parameters.Reference, x - parameters.Dx, y - parameters.Dy);
        if (value >= 0) {
          bitmap.SetPixel(x, y, value);
          continue;
        }
      }
      bitmap.SetPixel(x, y, decoder.DecodeGR(RefinementContext(parameters, bitmap, x, y)));
    }
  }
}
