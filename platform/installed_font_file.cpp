/*
 * Finds installed fonts through fontconfig and reads their files. A requested family is first
 * resolved to an installed one, by its own name or a strong alias; the face is then taken from
 * fontconfig's best match, but only if it carries that family, since the matcher can fall back to
 * another. Reading gives the file as it is, or, for a collection, one face rebuilt as a font of
 * its own. The lookups call AwaitLoading before they query fontconfig, and report failure by an
 * empty result rather than an exception of their own.
 */
#include "platform/installed_font_file.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <string_view>

#include "platform/installed_fonts_loader.h"

namespace {

struct TPatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternDeleter>;

// The pointer is valid only while the string lives unchanged; fontconfig copies the text when it
// is added to a pattern.
const FcChar8* AsFc(const std::string& text) {
  return reinterpret_cast<const FcChar8*>(text.c_str());
}

// Family names compare as fontconfig compares them: case and blanks ignored.
std::string FamilyKey(std::string_view name) {
  // "Times New Roman" and "timesnewroman" both become "timesnewroman". The cast below keeps bytes
  // above 127 from reaching tolower as negative values.
  std::string key;
  for (char c : name)
    if (c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

bool SameFamily(const FcChar8* a, const std::string& b) {
  return FamilyKey(reinterpret_cast<const char*>(a)) == FamilyKey(b);
}

// Whether fontconfig lists a scalable face of exactly this family.
bool IsInstalled(const std::string& family) {
  TPattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, AsFc(family));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  // Listing applies no substitution rules, so unlike a match it comes back empty when the family
  // is absent. The object set only chooses which properties are returned.
  FcFontSet* set = FcFontList(nullptr, pattern.get(), objects);
  bool found = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  return found;
}

bool ReadAll(int handle, uint8_t* buffer, size_t count) {
  while (count > 0) {
    ssize_t read = ::read(handle, buffer, count);
    // read may deliver fewer bytes than asked, hence the loop; 0 means the file ended early, for
    // instance because it shrank after its size was taken.
    if (read <= 0) return false;
    buffer += read;
    count -= static_cast<size_t>(read);
  }
  return true;
}

// Big-endian, as font files store numbers: 00 01 00 00 gives 65536. The caller must have checked
// that four bytes exist at the position.
uint32_t ReadU32(const TBytes& data, size_t at) {
  return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
         data[at + 3];
}

void WriteU32(TBytes& data, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The face of a collection as a font file of its own: its table directory
// with the tables copied after it; empty when anything lies outside the file.
TBytes ExtractCollectionFace(const TBytes& data, int index) {
  if (data.size() < 12 || index < 0) return {};
  // The face count is at byte 8 and the faces' directory offsets, four bytes each, follow from
  // byte 12.
  uint32_t count = ReadU32(data, 8);
  // The sum is made in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass
  // the check.
  if (static_cast<uint64_t>(index) >= count || 12 + 4 * uint64_t(count) > data.size()) return {};
  uint64_t directory = ReadU32(data, 12 + 4 * static_cast<size_t>(index));
  if (directory + 12 > data.size()) return {};
  size_t numTables = size_t(data[directory + 4]) << 8 | data[directory + 5];
  uint64_t records = directory + 12;
  if (records + 16 * uint64_t(numTables) > data.size()) return {};
  // Starts with the 12-byte directory header and its 16-byte records; with 10 tables that is 172
  // bytes, so the first table lands at 172.
  TBytes result(data.begin() + static_cast<ptrdiff_t>(directory),
                data.begin() + static_cast<ptrdiff_t>(records + 16 * numTables));
  for (size_t i = 0; i < numTables; ++i) {
    size_t record = 12 + 16 * i;
    // Offsets in a collection count from the start of the whole file, so they are checked against
    // data, not against the directory.
    uint64_t offset = ReadU32(result, record + 8), length = ReadU32(result, record + 12);
    if (offset + length > data.size()) return {};
    // Must precede the copy: the present end of the result is where the table will start.
    WriteU32(result, record + 8, static_cast<uint32_t>(result.size()));
    result.insert(result.end(), data.begin() + static_cast<ptrdiff_t>(offset),
                  data.begin() + static_cast<ptrdiff_t>(offset + length));
    // Pads to a multiple of four so the next table starts aligned: 173 becomes 176. The record
    // keeps the unpadded length.
    result.resize((result.size() + 3) / 4 * 4, 0);
  }
  return result;
}

}  // namespace

std::string InstalledFonts::ResolveFamily(const std::string& family) {
  // A name with a NUL would be cut there by c_str and looked up as a different family.
  if (family.empty() || family.find('\0') != std::string::npos) return {};
  AwaitLoading();
  if (IsInstalled(family)) return family;
  // The rules add the name's strong aliases after it; the generic families
  // they append are weak, and are no stand-in for a named family.
  TPattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, AsFc(family));
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcValue value;
  FcValueBinding binding;
  for (int i = 0;
       FcPatternGetWithBinding(pattern.get(), FC_FAMILY, i, &value, &binding) == FcResultMatch;
       ++i) {
    if (binding == FcValueBindingWeak || value.type != FcTypeString) continue;
    std::string alias = reinterpret_cast<const char*>(value.u.s);
    // The requested name is still in the pattern and is already known not to be installed, so it
    // is skipped.
    if (!SameFamily(value.u.s, family) && IsInstalled(alias)) return alias;
  }
  return {};
}

std::optional<TInstalledFontFile> InstalledFonts::FindFontFile(const std::string& family, bool bold,
                                                               bool italic) {
  std::string installed = ResolveFamily(family);
  if (installed.empty()) return std::nullopt;
  // Only the installed family is asked for: no rule may lead elsewhere.
  TPattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, AsFc(installed));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern.get(), FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Fills in the properties left unset, which fontconfig expects before a match.
  FcDefaultSubstitute(pattern.get());
  FcResult result;
  TPattern match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return std::nullopt;
  std::optional<TInstalledFontFile> face;
  FcChar8* name = nullptr;
  // A face may list several family names, such as localised ones; any of them may match, and the
  // font's own spelling is kept. Without a match the result is a fallback and is refused.
  for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (SameFamily(name, installed)) {
      face.emplace();
      face->FamilyName = reinterpret_cast<const char*>(name);
      break;
    }
  FcChar8* file = nullptr;
  if (!face || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
    return std::nullopt;
  face->FileName = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &face->Index);
  // These values stay when the face does not state the property.
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
  // A face fontconfig would embolden is no bold face of its own.
  FcBool embolden = FcFalse;
  FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden);
  // A bold request answered by a family with only a regular face gives false here, so the caller
  // can tell.
  face->Bold = weight >= FC_WEIGHT_BOLD && !embolden;
  // Oblique faces count as italic too.
  face->Italic = slant != FC_SLANT_ROMAN;
  return face;
}

std::string InstalledFonts::FindFamilyForCharacters(const std::u32string& characters, bool bold,
                                                    bool italic) {
  if (characters.empty()) return {};
  AwaitLoading();
  FcCharSet* wanted = FcCharSetCreate();
  for (char32_t c : characters) FcCharSetAddChar(wanted, c);
  TPattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, AsFc(std::string("sans-serif")));
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted);
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result;
  // The list is left untrimmed. Trimming drops faces that add nothing to the earlier ones
  // together: if A holds x, B holds y and C holds both, C would go, though only C serves alone.
  FcFontSet* set = FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result);
  std::string family;
  // The sorted faces come best first; the first that holds every character wins.
  for (int i = 0; set && i < set->nfont && family.empty(); ++i) {
    FcCharSet* has = nullptr;
    FcChar8* name = nullptr;
    FcBool scalable = FcFalse;
    if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
        FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch ||
        FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
      continue;
    // The name belongs to the set, so it is copied before the set is destroyed.
    if (FcCharSetIsSubset(wanted, has)) family = reinterpret_cast<const char*>(name);
  }
  if (set) FcFontSetDestroy(set);
  FcCharSetDestroy(wanted);
  return family;
}

TBytes InstalledFonts::ReadFontFile(const TInstalledFontFile& face, int64_t maxSize) {
  int handle = ::open(face.FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (handle < 0) return {};
  TBytes data;
  struct stat info {};
  // The open handle is examined, not the path, so the checks apply to the very file that is read.
  // The size limit is tested before the buffer is allocated.
  if (fstat(handle, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      info.st_size <= maxSize) {
    data.resize(static_cast<size_t>(info.st_size));
    if (!ReadAll(handle, data.data(), data.size())) data.clear();
  }
  ::close(handle);
  // The tag "ttcf" marks a collection; for other files the face index is not used.
  if (data.size() >= 4 && data[0] == 't' && data[1] == 't' && data[2] == 'c' && data[3] == 'f')
    return ExtractCollectionFace(data, face.Index);
  return data;
}
