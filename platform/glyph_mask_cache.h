#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ft_face.h"

// Rasterised glyphs of every face, shared by all threads: each glyph at each
// size and slant is rendered once. Bounded: past the budget the cache starts
// afresh (masks in use stay valid for their holders).
class TdxGPGlyphMaskCache {
 public:
  using TMask = std::shared_ptr<const TdxFTFace::TGlyphMask>;

  static TdxGPGlyphMaskCache& Instance();

  // The masks of the glyphs through the matrix (M11 M12 M21 M22, em square
  // to device pixels), one per glyph in order.
  std::vector<TMask> Get(const TdxFTFace& face, const double (&matrix)[4],
                         const std::vector<uint32_t>& glyphs);

 private:
  struct TKey {
    uint64_t Face;
    int64_t Matrix[4];
    uint32_t Glyph;
    bool operator==(const TKey& other) const;
  };
  struct THash {
    size_t operator()(const TKey& key) const;
  };

  TdxGPGlyphMaskCache() = default;
  static constexpr size_t kBudgetBytes = size_t(32) << 20;
  static constexpr size_t kEntryOverhead = 96;

  std::mutex FLock;
  std::unordered_map<TKey, TMask, THash> FMasks;
  size_t FBytes = 0;
};
