#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/utils/base_limits.h"

// Lowers the decode budget for one test and restores it after.
class TFilterBudget {
 public:
  explicit TFilterBudget(int64_t size) : FSaved(TdxPDFBaseLimits::MaxDecodedSize) {
    TdxPDFBaseLimits::MaxDecodedSize = size;
  }
  ~TFilterBudget() { TdxPDFBaseLimits::MaxDecodedSize = FSaved; }

 private:
  int64_t FSaved;
};

// Codes of the given widths, most significant bit first.
inline TBytes PackCodes(const std::vector<std::pair<int, int>>& codes) {
  TBytes out;
  uint32_t buffer = 0;
  int bits = 0;
  for (auto [code, width] : codes) {
    buffer = buffer << width | static_cast<uint32_t>(code);
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<uint8_t>(buffer >> (bits - 8)));
      bits -= 8;
    }
  }
  if (bits > 0) out.push_back(static_cast<uint8_t>(buffer << (8 - bits)));
  return out;
}

// A plain LZW encoder for round trips; clears the table when it is full.
inline TBytes EncodeLZW(const TBytes& data, bool earlyChange) {
  std::vector<std::pair<int, int>> codes;
  std::map<std::string, int> table;
  auto reset = [&] {
    table.clear();
    for (int i = 0; i < 256; ++i) table[std::string(1, static_cast<char>(i))] = i;
  };
  reset();
  int next = 258, width = 9;
  auto widthFor = [&](int nextCode) {
    int limit = earlyChange ? nextCode + 1 : nextCode;
    return limit <= 512 ? 9 : limit <= 1024 ? 10 : limit <= 2048 ? 11 : 12;
  };
  codes.push_back({256, 9});
  std::string w;
  for (uint8_t byte : data) {
    std::string wc = w + static_cast<char>(byte);
    if (table.count(wc)) {
      w = wc;
      continue;
    }
    codes.push_back({table[w], width});
    table[wc] = next++;
    width = widthFor(next);
    w = std::string(1, static_cast<char>(byte));
    if (next == 4094) {
      codes.push_back({table[w], width});
      codes.push_back({256, width});
      reset();
      next = 258;
      width = 9;
      w.clear();
    }
  }
  if (!w.empty()) codes.push_back({table[w], width});
  // The decoder has caught up with the table by the end code.
  codes.push_back({257, w.empty() ? width : widthFor(next + 1)});
  return PackCodes(codes);
}
