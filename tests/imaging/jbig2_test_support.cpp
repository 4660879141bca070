/*
 * Compares decoded JBIG2 pages with reference pages and finds what cannot be compared. ReadPBM
 * loads a reference bitmap, and CountDifferingPixels holds it against our rows, whose colours are
 * the other way round. UsesLeftOutFeature and HalftoneRegions walk a stream's segments; the
 * rectangles from the latter fit the comparison's ignored argument. Both stop walking a stream at
 * a segment that cannot be read and keep what they found before it.
 */
#include "tests/imaging/jbig2_test_support.h"

#include <algorithm>
#include <sstream>

#include "imaging/jbig2_segments.h"
#include "tests/support/process.h"

TJBIG2Page ReadPBM(const std::string& path) {
  std::string data = TestProcess::ReadFile(path);
  TJBIG2Page page;
  size_t position = 0;
  auto token = [&]() {
    std::string value;
    while (position < data.size()) {
      char c = data[position];
      if (c == '#') {
        while (position < data.size() && data[position] != '\n') ++position;
      } else if (std::isspace((unsigned char)c)) {
        // The white space that ends a token stays unread, so after the height position still
        // stands on the one byte before the rows.
        if (!value.empty()) break;
        ++position;
      } else {
        value += c;
        ++position;
      }
    }
    return value;
  };
  if (token() != "P4") return {};
  std::string width = token(), height = token();
  if (width.empty() || height.empty()) return {};
  ++position;  // the single white space before the rows
  page.Width = std::stoi(width);
  page.Height = std::stoi(height);
  size_t size = size_t((page.Width + 7) / 8) * size_t(page.Height);
  if (data.size() < position + size) return {};
  page.Rows.assign(data.begin() + std::ptrdiff_t(position),
                   data.begin() + std::ptrdiff_t(position + size));
  return page;
}

int CountDifferingPixels(const TBytes& ours, int width, int height, const TJBIG2Page& page,
                         const std::vector<TdxRect>& ignored) {
  int64_t stride = (width + 7) / 8, pageStride = (page.Width + 7) / 8;
  int differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (std::any_of(ignored.begin(), ignored.end(), [&](const TdxRect& r) {
            return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
          }))
        continue;
      // Ours has 0 for black, so the bit is flipped to the page's sense; x = 10 is bit 5 of byte
      // 1.
      int mine = ((ours[size_t(y * stride + x / 8)] >> (7 - x % 8)) & 1) ^ 1;
      int theirs = x < page.Width && y < page.Height
                       ? (page.Rows[size_t(y * pageStride + x / 8)] >> (7 - x % 8)) & 1
                       : 0;
      differing += mine != theirs;
    }
  return differing;
}

bool UsesLeftOutFeature(const TBytes& page, const TBytes& globals) {
  for (const TBytes* data : {&globals, &page}) {
    TdxJBIG2SegmentReader reader(*data);
    while (!reader.IsEOF()) {
      std::optional<TdxJBIG2SegmentHeader> segment;
      try {
        segment = reader.ReadSegment();
      } catch (...) {
        break;
      }
      if (!segment) break;
      int type = segment->GetType();
      TByteSpan body = segment->FData;
      if (type == 40 || type == 42 || type == 43) return true;
      // Bit 0 of the flags marks Huffman or MMR coding. A symbol dictionary begins with its two
      // flag bytes, while text and generic regions carry 17 bytes of region information first.
      if (type == 0 && !body.empty() && body.size() >= 2 && (body[1] & 1)) return true;
      if ((type == 4 || type == 6 || type == 7) && body.size() >= 19 && (body[18] & 1)) return true;
      if ((type == 36 || type == 38 || type == 39) && body.size() >= 18 && (body[17] & 1))
        return true;
    }
  }
  return false;
}

std::vector<TdxRect> HalftoneRegions(const TBytes& page) {
  std::vector<TdxRect> regions;
  TdxJBIG2SegmentReader reader(page);
  while (!reader.IsEOF()) {
    std::optional<TdxJBIG2SegmentHeader> segment;
    try {
      segment = reader.ReadSegment();
    } catch (...) {
      break;
    }
    if (!segment) break;
    TByteSpan body = segment->FData;
    if ((segment->GetType() != 22 && segment->GetType() != 23) || body.size() < 16) continue;
    auto field = [&](size_t at) {
      return int64_t(body[at]) << 24 | int64_t(body[at + 1]) << 16 | int64_t(body[at + 2]) << 8 |
             int64_t(body[at + 3]);
    };
    // The sums are taken in 64 bits and then capped: width 0xFFFFFFFF at x = 1 gives a right edge
    // of 0x7FFFFFFF instead of wrapping.
    auto clamp = [](int64_t value) { return int(std::min<int64_t>(value, 0x7FFFFFFF)); };
    const int64_t width = field(0), height = field(4), x = field(8), y = field(12);
    regions.push_back({clamp(x), clamp(y), clamp(x + width), clamp(y + height)});
  }
  return regions;
}
