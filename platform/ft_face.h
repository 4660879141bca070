#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bytes.h"

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_LibraryRec_* FT_Library;

// The character maps a code can be looked up in.
enum TdxFTCharMap { fcmUnicode, fcmSymbol, fcmMacRoman, fcmBuiltin };

// A FreeType face read from memory or from an installed file, private to
// this process, with the Cairo face that draws it. Cairo owns its own
// FreeType face, which it does not lock for others (its lock_face lets go of
// its lock before returning): look-ups and glyph masks here use a second one
// under a lock of ours, so that any thread may look up while others draw.
// Cairo's face over a program in memory is read from the same bytes when it
// is first asked for: most text is drawn from glyph masks, and reading a
// program costs as much again.
// Made once per font. Shared, and immutable to callers.
class TdxFTFace {
 public:
  // Null when FreeType cannot read the bytes.
  static std::shared_ptr<const TdxFTFace> CreateFromMemory(TBytes data);
  static std::shared_ptr<const TdxFTFace> CreateFromFile(const std::string& fileName, int index);
  ~TdxFTFace();
  TdxFTFace(const TdxFTFace&) = delete;
  TdxFTFace& operator=(const TdxFTFace&) = delete;

  // Null only when the program cannot be read again (memory).
  cairo_font_face_t* CairoFace() const;
  int GlyphCount() const { return FGlyphCount; }
  // CID-keyed programs take CIDs where glyph indices are asked for.
  bool IsCIDKeyed() const { return FCIDKeyed; }
  bool HasGlyphNames() const { return FHasGlyphNames; }
  // For a CID-keyed program inside an OpenType wrapper, whose glyphs are
  // asked for by index: entry c is the glyph of CID c. Empty otherwise.
  std::vector<uint16_t> GetWrappedCIDToGlyphMap() const;
  bool HasCharMap(TdxFTCharMap map) const;
  // 0 when the face has no such glyph or map.
  uint32_t GetGlyphIndexByName(const std::string& name) const;
  uint32_t GetGlyphIndexByCode(TdxFTCharMap map, uint32_t code) const;
  // The program's name of a glyph; empty when it names none.
  std::string GetGlyphName(uint32_t glyph) const;
  // The glyph's horizontal advance in thousandths of an em, as the program
  // states it (a TrueType program's hmtx); false when it tells none.
  bool TryGetGlyphAdvance(uint32_t glyph, double& advance) const;
  const std::string& FamilyName() const { return FFamilyName; }
  // Unique in the process, never reused: a key for caches that outlive faces.
  uint64_t Id() const { return FId; }
  // How many faces the process has made so far.
  static uint64_t CreatedCount();

  // One glyph's coverage in device pixels, y down, placed relative to the
  // glyph's origin.
  struct TGlyphMask {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<uint8_t> Coverage;  // Width * Height bytes, rows without padding
    // The glyph reaches past MaxMaskSide pixels: no mask was made.
    bool TooLarge = false;
  };
  // Pixels of a mask's side at most: real glyphs stay within a few ems of
  // their origin, but a broken font matrix or em size can make a small size's
  // glyph thousands of ems large, and its mask gigabytes.
  static constexpr int MaxMaskSide = 512;
  // The glyph through the matrix from the em square (y up) to device pixels
  // (y down), anti-aliased, unhinted; empty when it draws nothing. The matrix
  // is M11 M12 M21 M22.
  TGlyphMask RenderGlyph(const double (&matrix)[4], uint32_t glyph) const;

  // A library and its face (and the memory it reads).
  struct TLoaded;

 private:
  TdxFTFace() = default;
  static std::shared_ptr<const TdxFTFace> Create(std::unique_ptr<TLoaded> lookupSide);
  bool SelectCharMap(TdxFTCharMap map) const;

  mutable std::once_flag FCairoFaceMade;
  mutable cairo_font_face_t* FCairoFace = nullptr;
  std::unique_ptr<TLoaded> FLookup;
  mutable std::mutex FLock;
  uint64_t FId = 0;
  int FGlyphCount = 0;
  bool FCIDKeyed = false;
  bool FHasGlyphNames = false;
  std::string FFamilyName;
};

// The installed faces that stand in for fonts without a program, found
// through fontconfig by family, weight, slant and pitch, each opened once;
// and the private registrations of embedded programs: their faces under
// names that are unique in the process, visible to nothing outside it.
// Nothing is installed.
class TdxFTFaceRegistry {
 public:
  static TdxFTFaceRegistry& Instance();
  // Null when fontconfig finds nothing FreeType can read. The language
  // (e.g. "ja"), when given, asks for a face that covers its script.
  std::shared_ptr<const TdxFTFace> FindSubstitute(const std::string& family, bool bold, bool italic,
                                                  bool fixedPitch, bool serif,
                                                  const std::string& language = "");

  // The face registered under the name; null when there is none or the name is taken.
  std::shared_ptr<const TdxFTFace> Register(const std::string& name,
                                            std::shared_ptr<const TdxFTFace> face);
  // False when nothing is registered under the name. A face in use stays
  // valid for its users; only the name goes.
  bool Unregister(const std::string& name);
  std::shared_ptr<const TdxFTFace> FindRegistered(const std::string& name);
  size_t RegisteredCount();

 private:
  TdxFTFaceRegistry() = default;
  std::mutex FLock;
  std::map<std::string, std::shared_ptr<const TdxFTFace>> FSubstitutes;
  std::map<std::string, std::shared_ptr<const TdxFTFace>> FRegistered;
};
