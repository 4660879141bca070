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
// FreeType face; look-ups here use a second one under a lock, so that any
// thread may look up while others draw. Shared, and immutable to callers.
class TdxFTFace {
 public:
  // Null when FreeType cannot read the bytes.
  static std::shared_ptr<const TdxFTFace> CreateFromMemory(TBytes data);
  static std::shared_ptr<const TdxFTFace> CreateFromFile(const std::string& fileName, int index);
  ~TdxFTFace();
  TdxFTFace(const TdxFTFace&) = delete;
  TdxFTFace& operator=(const TdxFTFace&) = delete;

  cairo_font_face_t* CairoFace() const { return FCairoFace; }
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
  const std::string& FamilyName() const { return FFamilyName; }

  // A library and its face (and the memory it reads).
  struct TLoaded;

 private:
  TdxFTFace() = default;
  static std::shared_ptr<const TdxFTFace> Create(std::shared_ptr<TLoaded> cairoSide,
                                                 std::unique_ptr<TLoaded> lookupSide);
  bool SelectCharMap(TdxFTCharMap map) const;

  cairo_font_face_t* FCairoFace = nullptr;
  std::unique_ptr<TLoaded> FLookup;
  mutable std::mutex FLock;
  int FGlyphCount = 0;
  bool FCIDKeyed = false;
  bool FHasGlyphNames = false;
  std::string FFamilyName;
};

// The installed faces that stand in for fonts without a program, found
// through fontconfig by family, weight, slant and pitch, each opened once.
class TdxFTFaceRegistry {
 public:
  static TdxFTFaceRegistry& Instance();
  // Null when fontconfig finds nothing FreeType can read. The language
  // (e.g. "ja"), when given, asks for a face that covers its script.
  std::shared_ptr<const TdxFTFace> FindSubstitute(const std::string& family, bool bold, bool italic,
                                                  bool fixedPitch, bool serif,
                                                  const std::string& language = "");

 private:
  TdxFTFaceRegistry() = default;
  std::mutex FLock;
  std::map<std::string, std::shared_ptr<const TdxFTFace>> FSubstitutes;
};
