/*
 * Looks up glyph masks by face id, matrix bits and glyph index, and renders those not found. Get
 * locks twice, to collect hits and later to store new masks, and rasterises in between. Two
 * threads may thus render the same glyph at once.
 */
#include "platform/glyph_mask_cache.h"

#include <cmath>
#include <cstring>

TdxGPGlyphMaskCache& TdxGPGlyphMaskCache::Instance() {
  // Never deleted, so it outlasts static destruction at exit.
  static TdxGPGlyphMaskCache* instance = new TdxGPGlyphMaskCache();
  return *instance;
}

bool TdxGPGlyphMaskCache::TKey::operator==(const TKey& other) const {
  // Compared bit by bit, as the hash mixes them: 0.0 and -0.0 make different keys.
  return Face == other.Face && Glyph == other.Glyph &&
         std::memcmp(Matrix, other.Matrix, sizeof Matrix) == 0;
}

size_t TdxGPGlyphMaskCache::THash::operator()(const TKey& key) const {
  uint64_t h = key.Face * 0x9E3779B97F4A7C15ull ^ key.Glyph;
  for (int64_t m : key.Matrix) h = (h ^ static_cast<uint64_t>(m)) * 0x100000001B3ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

std::vector<TdxGPGlyphMaskCache::TMask> TdxGPGlyphMaskCache::Get(
    const TdxFTFace& face, const double (&matrix)[4], const std::vector<uint32_t>& glyphs) {
  TKey key{face.Id(), {}, 0};
  // The matrix is compared exactly: callers round it to their own steps.
  for (int i = 0; i < 4; ++i) std::memcpy(&key.Matrix[i], &matrix[i], sizeof(double));
  std::vector<TMask> masks(glyphs.size());
  std::vector<size_t> missing;
  {
    std::lock_guard lock(FLock);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      key.Glyph = glyphs[i];
      if (auto it = FMasks.find(key); it != FMasks.end())
        masks[i] = it->second;
      else
        missing.push_back(i);
    }
  }
  if (missing.empty()) return masks;
  // Rendered outside the cache's lock: other threads keep drawing meanwhile.
  std::unordered_map<uint32_t, TMask> rendered;
  for (size_t i : missing) {
    TMask& mask = rendered[glyphs[i]];
    // A repeated glyph is rendered once: for 7, 9, 7 the third pass finds the mask set.
    if (!mask)
      mask = std::make_shared<const TdxFTFace::TGlyphMask>(face.RenderGlyph(matrix, glyphs[i]));
    masks[i] = mask;
  }
  std::lock_guard lock(FLock);
  for (auto& [glyph, mask] : rendered) {
    key.Glyph = glyph;
    size_t bytes = mask->Coverage.size() + kEntryOverhead;
    if (FBytes + bytes > kBudgetBytes) {
      FMasks.clear();
      FBytes = 0;
    }
    // If another thread stored the key meanwhile, its mask stays and the bytes are not counted
    // again.
    if (FMasks.emplace(key, mask).second) FBytes += bytes;
  }
  return masks;
}
