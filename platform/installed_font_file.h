#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/bytes.h"

// An installed face found for a family and style, and its file.
struct TInstalledFontFile {
  // The installed family, as fontconfig names it.
  std::string FamilyName;
  std::string FileName;
  int Index = 0;
  // The face's own weight and slant, which may differ from the ones asked for.
  bool Bold = false;
  bool Italic = false;
};

// Installed fonts found through fontconfig by family name. A name is only
// ever data of a pattern (never parsed as fontconfig syntax, never a path).
namespace InstalledFonts {

// The installed family that stands for the name: the name itself when a
// scalable face of it is installed, else the first family fontconfig's rules
// bind to it strongly (its metric-compatible aliases, such as Liberation
// Serif for Times New Roman); empty when none, and for names with a NUL.
std::string ResolveFamily(const std::string& family);
// The face of the installed family (as ResolveFamily finds it) closest to
// the style; none when the family has no face.
std::optional<TInstalledFontFile> FindFontFile(const std::string& family, bool bold, bool italic);
// An installed scalable family whose faces hold every one of the characters
// (fontconfig's best match for them, sans-serif first); empty when none does.
std::string FindFamilyForCharacters(const std::u32string& characters, bool bold, bool italic);
// The face's complete file opened read-only, a face of a collection as a
// file of its own; empty when it is no regular file, is larger than maxSize
// bytes, or its collection header is damaged.
TBytes ReadFontFile(const TInstalledFontFile& face, int64_t maxSize);

}  // namespace InstalledFonts
