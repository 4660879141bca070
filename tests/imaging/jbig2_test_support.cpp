#include "tests/imaging/jbig2_test_support.h"

#include <algorithm>
#include <sstream>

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

int CountDifferingPixels(const TBytes& ours, int width, int height, const TJBIG2Page& page) {
  int64_t stride = (width + 7) / 8, pageStride = (page.Width + 7) / 8;
  int differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int mine = ((ours[size_t(y * stride + x / 8)] >> (7 - x % 8)) & 1) ^ 1;
      int theirs = x < page.Width && y < page.Height
                       ? (page.Rows[size_t(y * pageStride + x / 8)] >> (7 - x % 8)) & 1
                       : 0;
      differing += mine != theirs;
    }
  return differing;
}
