/*
 * Opens fonts with FreeType and keeps two sides of each: a lookup side that answers for names,
 * codes, advances and masks, and a separate FreeType face for Cairo to draw with. The lookup side
 * has changing state (current table, size, transform), so its FreeType calls run under FLock. A
 * font from memory gets its Cairo side on first request, one from a file gets both at once. The
 * registry holds faces under given names and finds substitutes through fontconfig, keeping what it
 * found.
 */
#include "platform/ft_face.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/installed_fonts_loader.h"

// One library with its one face. The face must go before its library, and Data, being a member, is
// destroyed only after the destructor's body, so FreeType has its bytes until the end.
struct TdxFTFace::TLoaded {
  FT_Library Library = nullptr;
  FT_Face Face = nullptr;
  TBytes Data;  // the memory FreeType reads from, kept while the face lives
  ~TLoaded() {
    if (Face) FT_Done_Face(Face);
    if (Library) FT_Done_FreeType(Library);
  }
};

namespace {

// Only its address counts: Cairo tells user data entries apart by it.
cairo_user_data_key_t kLoadedKey;
std::atomic<uint64_t> gCreatedCount{0};

// Each face has a library of its own: libraries are not shared between
// threads. The bytes are taken (FreeType reads them while the face lives).
std::unique_ptr<TdxFTFace::TLoaded> Load(TBytes* data, const std::string* fileName, int index) {
  auto loaded = std::make_unique<TdxFTFace::TLoaded>();
  if (FT_Init_FreeType(&loaded->Library) != 0) return nullptr;
  FT_Error error;
  if (data) {
    // The caller's bytes are gone from here on, even if the load fails.
    loaded->Data = std::move(*data);
    error = FT_New_Memory_Face(loaded->Library, loaded->Data.data(),
                               static_cast<FT_Long>(loaded->Data.size()), index, &loaded->Face);
  } else {
    error = FT_New_Face(loaded->Library, fileName->c_str(), index, &loaded->Face);
  }
  if (error != 0 || !loaded->Face || loaded->Face->num_glyphs < 1) return nullptr;
  // A font with bitmaps only has no outlines to scale. The early returns free the face and library
  // through loaded.
  if (!FT_IS_SCALABLE(loaded->Face)) return nullptr;
  return loaded;
}

// Cairo's face over a face of its own; null when Cairo cannot take it.
cairo_font_face_t* MakeCairoFace(std::shared_ptr<TdxFTFace::TLoaded> cairoSide) {
  if (!cairoSide) return nullptr;
  // Variation axes are never set for a page, and cairo 1.16 leaks the axis
  // record it reads from a multiple master face: cairo is not told of them.
  // FreeType still draws the masters blended at the font's own weights.
  cairoSide->Face->face_flags &= ~static_cast<FT_Long>(FT_FACE_FLAG_MULTIPLE_MASTERS);
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(
      cairoSide->Face, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  // Cairo may keep its face in its caches after ours goes: it frees the
  // FreeType face when it lets go.
  auto* holder = new std::shared_ptr<TdxFTFace::TLoaded>(std::move(cairoSide));
  // Until the data is attached, the holder belongs to this function and is deleted here on
  // failure; afterwards Cairo runs the deleter when its last reference goes.
  if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(cairoFace, &kLoadedKey, holder, [](void* p) {
        delete static_cast<std::shared_ptr<TdxFTFace::TLoaded>*>(p);
      }) != CAIRO_STATUS_SUCCESS) {
    delete holder;
    cairo_font_face_destroy(cairoFace);
    return nullptr;
  }
  return cairoFace;
}

}  // namespace

uint64_t TdxFTFace::CreatedCount() {
  return gCreatedCount.load();
}

// Null for empty data or a font that Load refuses. Index 0 is fixed, so of a collection the first
// font is taken.
std::shared_ptr<const TdxFTFace> TdxFTFace::CreateFromMemory(TBytes data) {
  if (data.empty()) return nullptr;
  std::unique_ptr<TLoaded> lookup = Load(&data, nullptr, 0);
  if (!lookup) return nullptr;
  // Cairo's side is read from the lookup side's bytes when first asked for.
  return Create(std::move(lookup));
}

std::shared_ptr<const TdxFTFace> TdxFTFace::CreateFromFile(const std::string& fileName, int index) {
  // Both sides at once: the file may change before Cairo's would be read.
  cairo_font_face_t* cairoFace = MakeCairoFace(Load(nullptr, &fileName, index));
  if (!cairoFace) return nullptr;
  std::unique_ptr<TLoaded> lookup = Load(nullptr, &fileName, index);
  if (!lookup) {
    // No TdxFTFace owns the Cairo face yet, so it is released by hand.
    cairo_font_face_destroy(cairoFace);
    return nullptr;
  }
  std::shared_ptr<const TdxFTFace> face = Create(std::move(lookup));
  // Uses up the once flag, so that CairoFace does not try to build a face from FLookup->Data,
  // which is empty for a font opened by file name.
  std::call_once(face->FCairoFaceMade, [&] { face->FCairoFace = cairoFace; });
  return face;
}

// Expects a loaded side, not null. Ids start at 1 and are counted atomically, so faces made on
// different threads get different ones.
std::shared_ptr<const TdxFTFace> TdxFTFace::Create(std::unique_ptr<TLoaded> lookupSide) {
  static std::atomic<uint64_t> lastId{0};
  std::shared_ptr<TdxFTFace> face(new TdxFTFace());
  face->FId = ++lastId;
  FT_Face ft = lookupSide->Face;
  face->FGlyphCount = static_cast<int>(ft->num_glyphs);
  face->FCIDKeyed = FT_IS_CID_KEYED(ft);
  face->FHasGlyphNames = FT_HAS_GLYPH_NAMES(ft);
  if (ft->family_name) face->FFamilyName = ft->family_name;
  face->FLookup = std::move(lookupSide);
  ++gCreatedCount;
  return face;
}

// The pointer is borrowed: the destructor gives up the reference. Threads that ask first together
// wait for one result, and a null result is kept too, so a font Cairo refused is not tried again.
cairo_font_face_t* TdxFTFace::CairoFace() const {
  // FreeType leaves the bytes it reads as they are: read again, they give
  // the same face.
  std::call_once(FCairoFaceMade, [this] {
    // A copy, because Load moves its argument's bytes away while the lookup face still reads the
    // original ones.
    TBytes copy = FLookup->Data;
    FCairoFace = MakeCairoFace(Load(&copy, nullptr, 0));
  });
  return FCairoFace;
}

TdxFTFace::~TdxFTFace() {
  if (FCairoFace) cairo_font_face_destroy(FCairoFace);
}

// Changes the face's current table, so the caller holds FLock until it has used the selection. The
// first matching table decides: if FreeType refuses to select it, later ones are not tried.
bool TdxFTFace::SelectCharMap(TdxFTCharMap map) const {
  FT_Face face = FLookup->Face;
  for (int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap charMap = face->charmaps[i];
    bool match = false;
    switch (map) {
      case fcmUnicode:
        match = charMap->encoding == FT_ENCODING_UNICODE;
        break;
      case fcmSymbol:
        // Platform and encoding numbers as in the TrueType cmap table: 3 and 0 for Microsoft
        // symbol, 1 and 0 for Mac Roman.
        match = charMap->platform_id == 3 && charMap->encoding_id == 0;
        break;
      case fcmMacRoman:
        match = charMap->platform_id == 1 && charMap->encoding_id == 0;
        break;
      case fcmBuiltin:
        match = charMap->encoding == FT_ENCODING_ADOBE_CUSTOM ||
                charMap->encoding == FT_ENCODING_ADOBE_STANDARD ||
                charMap->encoding == FT_ENCODING_ADOBE_EXPERT;
        break;
    }
    if (match) return FT_Set_Charmap(face, charMap) == 0;
  }
  return false;
}

bool TdxFTFace::HasCharMap(TdxFTCharMap map) const {
  std::lock_guard lock(FLock);
  return SelectCharMap(map);
}

// Glyph 0, the font's missing glyph, is also the answer for an empty or unknown name and for a
// font without names.
uint32_t TdxFTFace::GetGlyphIndexByName(const std::string& name) const {
  if (!FHasGlyphNames || name.empty()) return 0;
  std::lock_guard lock(FLock);
  return FT_Get_Name_Index(FLookup->Face, name.c_str());
}

uint32_t TdxFTFace::GetGlyphIndexByCode(TdxFTCharMap map, uint32_t code) const {
  // One lock spans the selection and the lookup; otherwise another thread could select a different
  // table in between.
  std::lock_guard lock(FLock);
  if (!SelectCharMap(map)) return 0;
  return FT_Get_Char_Index(FLookup->Face, code);
}

std::string TdxFTFace::GetGlyphName(uint32_t glyph) const {
  if (!FHasGlyphNames) return {};
  std::lock_guard lock(FLock);
  char name[128] = {};
  // FreeType cuts a long name to the buffer, so at most 127 characters come back.
  if (FT_Get_Glyph_Name(FLookup->Face, glyph, name, sizeof name) != 0) return {};
  return name;
}

bool TdxFTFace::TryGetGlyphAdvance(uint32_t glyph, double& advance) const {
  std::lock_guard lock(FLock);
  FT_Face face = FLookup->Face;
  if (face->units_per_EM == 0 || glyph >= static_cast<FT_ULong>(face->num_glyphs)) return false;
  FT_Fixed units = 0;
  // Unscaled loading gives font units, so the size that RenderGlyph last set has no effect.
  if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_IGNORE_TRANSFORM, &units) != 0)
    return false;
  // Thousandths of the em: 1024 units at 2048 per em give 500.
  advance = static_cast<double>(units) * 1000.0 / face->units_per_EM;
  return std::isfinite(advance);
}

// Draws the glyph as 8-bit coverage placed relative to its origin, with y running down. An empty
// mask means either nothing to draw or a failure; TooLarge alone tells of an outline beyond
// MaxMaskSide.
TdxFTFace::TGlyphMask TdxFTFace::RenderGlyph(const double (&matrix)[4], uint32_t glyph) const {
  TGlyphMask mask;
  // FreeType scales by the lengths of the matrix's rows and turns by the rest.
  double xScale = std::hypot(matrix[0], matrix[1]), yScale = std::hypot(matrix[2], matrix[3]);
  // The negated comparisons also refuse NaN. The lower bound is the smallest size that the 26.6
  // format below can hold.
  if (!(xScale >= 1.0 / 64) || !(yScale >= 1.0 / 64) || xScale > 1e4 || yScale > 1e4) return mask;
  FT_Matrix turn;
  // 16.16 fixed point. The y terms change sign because FreeType's y runs up: {20, 0, 0, -20} has
  // both scales 20 and gives the identity here, an upright glyph.
  turn.xx = static_cast<FT_Fixed>(std::lround(matrix[0] / xScale * 65536));
  turn.xy = static_cast<FT_Fixed>(std::lround(matrix[2] / yScale * 65536));
  turn.yx = static_cast<FT_Fixed>(std::lround(-matrix[1] / xScale * 65536));
  turn.yy = static_cast<FT_Fixed>(std::lround(-matrix[3] / yScale * 65536));
  std::lock_guard lock(FLock);
  FT_Face face = FLookup->Face;
  // At 72 dpi a point is a pixel, so a scale of 20 is passed as 1280 and gives 20 pixels per em.
  FT_Error error = FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(xScale * 64)),
                                    static_cast<FT_F26Dot6>(std::lround(yScale * 64)), 72, 72);
  if (error == 0) {
    FT_Set_Transform(face, &turn, nullptr);
    error = FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    // The transform stays with the face, so it is taken off even after a failed load.
    FT_Set_Transform(face, nullptr, nullptr);
  }
  FT_GlyphSlot slot = face->glyph;
  // A space, for one, has an outline without points.
  if (error != 0 || slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0)
    return mask;
  FT_BBox box;  // 26.6 pixels
  FT_Outline_Get_CBox(&slot->outline, &box);
  // Tested before rendering, so that no huge bitmap is made. The control box includes off-curve
  // points and may exceed the ink.
  if (box.xMax - box.xMin > FT_Pos{MaxMaskSide} * 64 ||
      box.yMax - box.yMin > FT_Pos{MaxMaskSide} * 64) {
    mask.TooLarge = true;
    return mask;
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return mask;
  const FT_Bitmap& bitmap = slot->bitmap;
  // The pitch test also refuses negative pitches, whose rows run bottom up.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0 ||
      bitmap.pitch < static_cast<int>(bitmap.width))
    return mask;
  mask.Left = slot->bitmap_left;
  // FreeType counts up from the baseline: a bitmap_top of 12 becomes -12, twelve rows above the
  // origin.
  mask.Top = -slot->bitmap_top;
  mask.Width = static_cast<int>(bitmap.width);
  mask.Height = static_cast<int>(bitmap.rows);
  mask.Coverage.resize(static_cast<size_t>(mask.Width) * static_cast<size_t>(mask.Height));
  // Row by row, since the bitmap's rows may be padded while Coverage is packed.
  for (int y = 0; y < mask.Height; ++y)
    std::memcpy(&mask.Coverage[static_cast<size_t>(y) * mask.Width],
                bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch, mask.Width);
  return mask;
}

// Inverts FreeType's glyph-to-CID answers for a CID-keyed font in an SFNT wrapper; empty for other
// fonts. Glyph 5 with CID 100 grows the map to 101 entries and sets entry 100 to 5. Entries left
// at 0 have no glyph, and of two glyphs with one CID the later wins.
std::vector<uint16_t> TdxFTFace::GetWrappedCIDToGlyphMap() const {
  std::lock_guard lock(FLock);
  FT_Face face = FLookup->Face;
  std::vector<uint16_t> map;
  FT_Bool cidKeyed = 0;
  if (!FT_IS_SFNT(face) || FT_Get_CID_Is_Internally_CID_Keyed(face, &cidKeyed) != 0 || !cidKeyed)
    return map;
  for (FT_Long gid = 0; gid < face->num_glyphs && gid <= 0xFFFF; ++gid) {
    FT_UInt cid = 0;
    if (FT_Get_CID_From_Glyph_Index(face, static_cast<FT_UInt>(gid), &cid) != 0 || cid > 0xFFFF)
      continue;
    if (cid >= map.size()) map.resize(cid + 1, 0);
    map[cid] = static_cast<uint16_t>(gid);
  }
  return map;
}

// Registry

TdxFTFaceRegistry& TdxFTFaceRegistry::Instance() {
  // Never deleted, so calls made while static objects are destroyed at exit still find it.
  static TdxFTFaceRegistry* instance = new TdxFTFaceRegistry();
  return *instance;
}

// Asks this process's map, then the answer kept by InstalledFonts, then fontconfig. FLock is held
// throughout, so other registry calls wait for a slow search.
std::shared_ptr<const TdxFTFace> TdxFTFaceRegistry::FindSubstitute(const std::string& family,
                                                                   bool bold, bool italic,
                                                                   bool fixedPitch, bool serif,
                                                                   const std::string& language) {
  // Bold serif Arial for "ja" becomes "Arial|bs|ja".
  std::string key = family + (bold ? "|b" : "|") + (italic ? "i" : "") + (fixedPitch ? "f" : "") +
                    (serif ? "s" : "") + "|" + language;
  std::lock_guard lock(FLock);
  if (auto it = FSubstitutes.find(key); it != FSubstitutes.end()) return it->second;
  // A kept answer is the face's index and file, or empty for none.
  const std::string question = "substitute " + key;
  if (std::optional<std::string> kept = InstalledFonts::Remembered(question)) {
    size_t blank = kept->find(' ');
    if (kept->empty()) return FSubstitutes[key] = nullptr;
    // Only digits may precede the blank, and at most nine, so stoi cannot overflow. A malformed
    // answer, or a file that no longer loads, falls through to fontconfig.
    if (blank != std::string::npos && blank > 0 && blank < 10 &&
        kept->find_first_not_of("0123456789") == blank)
      if (auto face = TdxFTFace::CreateFromFile(kept->substr(blank + 1), std::stoi(*kept)))
        return FSubstitutes[key] = face;
  }
  InstalledFonts::AwaitLoading();
  std::shared_ptr<const TdxFTFace> face;
  std::string answer;
  FcPattern* pattern = FcPatternCreate();
  if (!family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // A generic family after the name, for names fontconfig does not know.
  const char* generic = fixedPitch ? "monospace" : serif ? "serif" : "sans-serif";
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  if (!language.empty())
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language.c_str()));
  // FcFontMatch expects both substitutions to be done: this one applies the configured rules, the
  // next fills in properties still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  const bool matched = match != nullptr;
  if (match) {
    FcChar8* file = nullptr;
    int index = 0;
    // The file string belongs to match, so the face and the answer are made before match is
    // destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      face = TdxFTFace::CreateFromFile(reinterpret_cast<const char*>(file), index);
      if (face && index >= 0)
        answer = std::to_string(index) + " " + reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  // A face FreeType cannot read is not kept: the next run asks again.
  if (!answer.empty() || !matched) InstalledFonts::Remember(question, answer);
  // Null is kept as well, so within this process a failed search is not repeated.
  FSubstitutes[key] = face;
  return face;
}

std::shared_ptr<const TdxFTFace> TdxFTFaceRegistry::Register(
    const std::string& name, std::shared_ptr<const TdxFTFace> face) {
  if (!face || name.empty()) return nullptr;
  std::lock_guard lock(FLock);
  // A name already taken keeps its first face, and the caller gets null.
  if (!FRegistered.emplace(name, face).second) return nullptr;
  return face;
}

bool TdxFTFaceRegistry::Unregister(const std::string& name) {
  // Declared before the lock and so destroyed after it: if this is the last reference, the face is
  // freed with the registry unlocked.
  std::shared_ptr<const TdxFTFace> face;
  std::lock_guard lock(FLock);
  auto it = FRegistered.find(name);
  if (it == FRegistered.end()) return false;
  // The face is released outside the map, by the caller's last copy or here.
  face = std::move(it->second);
  FRegistered.erase(it);
  return true;
}

std::shared_ptr<const TdxFTFace> TdxFTFaceRegistry::FindRegistered(const std::string& name) {
  std::lock_guard lock(FLock);
  auto it = FRegistered.find(name);
  // The caller's copy keeps the face alive even if the name is unregistered meanwhile.
  return it == FRegistered.end() ? nullptr : it->second;
}

size_t TdxFTFaceRegistry::RegisteredCount() {
  std::lock_guard lock(FLock);
  return FRegistered.size();
}

// GCC says so by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define QV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_LEAK_CHECKED 1
#endif
#endif
#if defined(QV_LEAK_CHECKED)
// fontconfig keeps blocks of its configuration parse for the whole process.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer finds these functions by name, hence the C linkage.
  return "leak:libfontconfig.so\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif
