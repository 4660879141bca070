#pragma once
// FreeType as the oracle of the font-program tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

struct FT_FaceRec_;

class TFreeTypeFace {
 public:
  explicit TFreeTypeFace(const TBytes& data);
  ~TFreeTypeFace();
  TFreeTypeFace(const TFreeTypeFace&) = delete;
  TFreeTypeFace& operator=(const TFreeTypeFace&) = delete;

  bool Loaded() const { return FFace != nullptr; }
  int GlyphCount() const;
  int UnitsPerEm() const;
  // The glyph of the code in the charmap of that platform, encoding and
  // format; -1 when the face has no such charmap.
  int64_t CharIndex(int platform, int encoding, int format, uint32_t code);
  // Every code the charmap maps, by FreeType's enumeration.
  std::vector<uint32_t> MappedCodes(int platform, int encoding, int format);
  // Unscaled, unhinted outline as text (contour ends, points, tags); empty
  // when the glyph does not load.
  std::string Outline(int glyph);
  // Unscaled advance width; -1 when the glyph does not load.
  int64_t Advance(int glyph);

 private:
  TBytes FData;
  FT_FaceRec_* FFace = nullptr;
};
