/*
 * Wraps one in-memory FreeType face so that tests can ask for glyph indexes, outlines and advances
 * in font units. All faces share one library, and a lock covers their creation and destruction. A
 * face that fails to load stays null, and the queries then answer with 0, -1 or an empty result.
 */
#include "tests/fontfile/support/freetype_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <mutex>
#include <sstream>

namespace {

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library result = nullptr;
    FT_Init_FreeType(&result);
    return result;
  }();
  return library;
}

std::mutex& LibraryLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// FreeType reads from the buffer it is given and does not copy it, so the face opens on the member
// FData, which lives until after FT_Done_Face has run in the destructor.
TFreeTypeFace::TFreeTypeFace(const TBytes& data) : FData(data) {
  std::lock_guard<std::mutex> guard(LibraryLock());
  FT_Face face = nullptr;
  if (!FData.empty() && FT_New_Memory_Face(Library(), FData.data(),
                                           static_cast<FT_Long>(FData.size()), 0, &face) == 0)
    FFace = face;
}

TFreeTypeFace::~TFreeTypeFace() {
  std::lock_guard<std::mutex> guard(LibraryLock());
  if (FFace) FT_Done_Face(FFace);
}

int TFreeTypeFace::GlyphCount() const {
  return FFace ? static_cast<int>(FFace->num_glyphs) : 0;
}
int TFreeTypeFace::UnitsPerEm() const {
  return FFace ? FFace->units_per_EM : 0;
}

int64_t TFreeTypeFace::CharIndex(int platform, int encoding, int format, uint32_t code) {
  if (!FFace) return -1;
  for (int i = 0; i < FFace->num_charmaps; ++i) {
    FT_CharMap map = FFace->charmaps[i];
    if (map->platform_id != platform || map->encoding_id != encoding ||
        FT_Get_CMap_Format(map) != format)
      continue;
    // The selected charmap stays set on the face after the return; MappedCodes depends on this.
    FT_Set_Charmap(FFace, map);
    return FT_Get_Char_Index(FFace, code);
  }
  return -1;
}

std::vector<uint32_t> TFreeTypeFace::MappedCodes(int platform, int encoding, int format) {
  std::vector<uint32_t> codes;
  // Called for its side effect as well: it selects the charmap that the enumeration below walks.
  if (CharIndex(platform, encoding, format, 0) < 0) return codes;
  FT_UInt glyph = 0;
  for (FT_ULong code = FT_Get_First_Char(FFace, &glyph); glyph != 0;
       code = FT_Get_Next_Char(FFace, code, &glyph))
    codes.push_back(static_cast<uint32_t>(code));
  return codes;
}

std::string TFreeTypeFace::Outline(int glyph) {
  if (!FFace || FT_Load_Glyph(FFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return {};
  const FT_Outline& outline = FFace->glyph->outline;
  std::ostringstream text;
  // A triangle reads like "c 2 p 0,0:1 50,80:1 100,0:1". A glyph without contours gives "c p",
  // which keeps it apart from the empty string of a failed load.
  text << "c";
  for (int i = 0; i < outline.n_contours; ++i) text << ' ' << outline.contours[i];
  text << " p";
  for (int i = 0; i < outline.n_points; ++i)
    text << ' ' << outline.points[i].x << ',' << outline.points[i].y << ':'
         << (outline.tags[i] & 1);
  // Bit 0 of a tag, written after each colon, tells on-curve points from control points; the other
  // tag bits are left out of the comparison.
  return text.str();
}

int64_t TFreeTypeFace::Advance(int glyph) {
  if (!FFace || FT_Load_Glyph(FFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return -1;
  return FFace->glyph->metrics.horiAdvance;
}
