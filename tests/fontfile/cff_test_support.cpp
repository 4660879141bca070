/*
 * Supplies the font tests with input and turns what they read into text that can be compared.
 * Fonts come from the system font folder and CFF programs from the streams of the PDF corpus.
 * DumpModel writes a parsed program as lines in a fixed order, and DumpModelsWithFontTools
 * collects the same kind of lines from a Python script, so callers can match them by position.
 * GlyphOutlines does the same for drawing, with one text per glyph. The functions share no state,
 * and missing folders, unreadable documents and refused fonts show up as shorter or empty results.
 */
#include "tests/fontfile/cff_test_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/document/document.h"
#include "pdf/document/document_loader.h"
#include "pdf/document/repository/document_repository.h"
#include "tests/fontfile/support/font_fixtures.h"
#include "tests/fontfile/support/freetype_face.h"
#include "tests/support/corpus.h"
#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace {
// Six significant digits hide small rounding differences, and whole numbers get no decimal point:
// 0.0396250001 becomes 0.039625, and 1234567 becomes 1.23457e+06.
std::string Number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

template <class T>
std::string Join(const std::vector<T>& values) {
  std::string result;
  for (const auto& value : values) {
    if (!result.empty()) result += ' ';
    // The choice has to be made at compile time, because Number does not accept a string and an
    // ordinary if would not compile for text.
    if constexpr (std::is_same_v<T, std::string>)
      result += value;
    else
      result += Number(value);
  }
  return result;
}

// Zones become bottom and top pairs in their stored order, so a zone from -15 to 0 gives the two
// numbers -15 and 0.
std::vector<double> Flatten(const TdxType1FontGlyphZones& zones) {
  std::vector<double> result;
  for (const auto& zone : zones) {
    result.push_back(zone.Bottom);
    result.push_back(zone.Top);
  }
  return result;
}

// The lines are compared by position, so their order and their number are part of the format.
// Values that are not set still get a line.
void AddPrivateLines(std::vector<std::string>& out, const std::string& prefix,
                     const TdxType1FontPrivateData& data) {
  // The argument may be plain Type 1 data, which lacks the compact fields. The cast then gives
  // null and those lines show 0.
  auto* compact = dynamic_cast<const TdxType1FontCompactFontPrivateData*>(&data);
  auto line = [&](const std::string& key, const std::string& value) {
    out.push_back(prefix + " " + key + ": " + value);
  };
  // The marker for an undefined number is printed as a word, so an absent width stays distinct
  // from a width of 0.
  auto optional = [](double value) {
    return value == dxPDFUndefinedNumber ? std::string("none") : Number(value);
  };
  line("BlueValues", Join(Flatten(data.FBlueValues)));
  line("OtherBlues", Join(Flatten(data.FOtherBlues)));
  line("FamilyBlues", Join(Flatten(data.FFamilyBlues)));
  line("FamilyOtherBlues", Join(Flatten(data.FFamilyOtherBlues)));
  line("StemSnapH", Join(data.FStemSnapH));
  line("StemSnapV", Join(data.FStemSnapV));
  line("StdHW", optional(data.FStdHW));
  line("StdVW", optional(data.FStdVW));
  line("BlueScale", Number(data.FBlueScale));
  line("BlueShift", Number(data.FBlueShift));
  line("BlueFuzz", Number(data.FBlueFuzz));
  line("ForceBold", Number(data.FForceBold ? 1 : 0));
  line("LanguageGroup", Number(compact ? compact->FLanguageGroup : 0));
  line("ExpansionFactor", Number(data.FExpansionFactor));
  line("defaultWidthX", Number(compact ? compact->FDefaultWidthX : 0));
  line("nominalWidthX", Number(compact ? compact->FNominalWidthX : 0));
  line("subrs", std::to_string(compact ? compact->FSubrs.size() : 0));
}
}  // namespace

TBytes TestFontFiles::ReadBinaryFile(const std::string& path) {
  return FontFixtures::ReadBytes(path);
}

std::vector<std::string> TestFontFiles::InstalledCFFFonts() {
  std::vector<std::string> result;
  std::error_code ec;
  // The error code overload does not throw: a missing font folder yields the end iterator at once,
  // and the result is an empty list.
  for (auto it = fs::recursive_directory_iterator("/usr/share/fonts", ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->path().extension() != ".otf") continue;
    TBytes data = ReadBinaryFile(it->path().string());
    // The extension alone does not prove CFF outlines, since such a file may also hold TrueType
    // ones. The signature OTTO does, and the size is tested first so that short files are not read
    // past their end.
    if (data.size() > 4 && data[0] == 'O' && data[1] == 'T' && data[2] == 'T' && data[3] == 'O')
      result.push_back(it->path().string());
  }
  // Directory order is unspecified, so sorting keeps the test order the same from run to run.
  std::sort(result.begin(), result.end());
  return result;
}

std::vector<std::string> TestFontFiles::InstalledType1Fonts() {
  std::vector<std::string> result;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator("/usr/share/fonts", ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    auto extension = it->path().extension();
    // Only the extension decides here, so the contents reach the caller unchecked.
    if (extension == ".t1") result.push_back(it->path().string());
  }
  std::sort(result.begin(), result.end());
  return result;
}

std::vector<TBytes> TestFontFiles::CorpusCFFPrograms(int shard, int shardCount) {
  std::vector<TBytes> result;
  auto files = TestCorpus::PdfFiles();
  // Shard 1 of 4 takes files 1, 5, 9 and so on. The shards are disjoint and together cover the
  // list, provided each shard number is below the count.
  for (size_t i = static_cast<size_t>(shard); i < files.size();
       i += static_cast<size_t>(shardCount)) {
    const std::string& file = files[i];
    // Streams never sit in object streams, so their dictionaries show in the raw bytes.
    std::string raw = TestProcess::ReadFile(file);
    // The search of the raw bytes spares loading and walking documents that hold no bare CFF
    // program.
    if (raw.find("/Type1C") == std::string::npos && raw.find("/CIDFontType0C") == std::string::npos)
      continue;
    try {
      TdxPDFStructureDocument document;
      document.SetPasswordAttemptsLimit(1);
      document.LoadFromFile(file);
      ReadEveryObject(*document.Repository(), 0, [&](int32_t, TdxPDFBase* object) {
        auto* stream = PDFCast<TdxPDFStream>(object);
        if (!stream) return;
        std::string subtype = stream->Dictionary()->GetString("Subtype");
        if (subtype != "Type1C" && subtype != "CIDFontType0C") return;
        // The inner handler drops a single stream that cannot be decoded and lets the walk go on.
        // The outer one ends the work on a damaged document but keeps the programs already found
        // in it.
        try {
          TBytes data = stream->UncompressedData();
          if (!data.empty()) result.push_back(std::move(data));
        } catch (const std::exception&) {
        }
      });
    } catch (const std::exception&) {
    }
  }
  return result;
}

std::vector<std::string> TestFontFiles::DumpModel(const TdxType1FontCompactFontProgram& program) {
  std::vector<std::string> out;
  auto* cid = dynamic_cast<const TdxType1FontCompactCIDFontProgram*>(&program);
  int glyphs = program.GlyphCount();
  out.push_back("name: " + program.FFontName);
  out.push_back(std::string("cid: ") + (cid ? "1" : "0"));
  out.push_back("glyphs: " + std::to_string(glyphs));
  out.push_back("fontmatrix: " +
                Join(std::vector<double>(program.FFontMatrix.begin(), program.FFontMatrix.end())));
  const TdxRectF& box = program.FFontBBox;
  out.push_back("fontbbox: " + Join(std::vector<double>{box.Left, box.Bottom, box.Right, box.Top}));
  std::vector<uint16_t> sids = program.Charset()->GlyphSIDs();
  // The charset may be shorter or longer than the glyph list. It is cut or filled with SID 0 to
  // exactly one entry per glyph after .notdef, and the lower bound of 0 protects a program without
  // glyphs.
  sids.resize(static_cast<size_t>(std::max(glyphs - 1, 0)), 0);
  std::vector<std::string> names{".notdef"};
  for (uint16_t sid : sids) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "cid%05d", sid);
    // In a CID-keyed program the charset holds CIDs, not string numbers, so 34 becomes cid00034
    // instead of a lookup in the String INDEX.
    names.push_back(cid ? std::string(buffer) : program.StringIndex()->GetItem(sid));
  }
  // The list starts with .notdef unconditionally, which would be one name too many for an empty
  // program.
  if (glyphs == 0) names.clear();
  out.push_back("charset: " + Join(names));
  out.push_back("gsubrs: " + std::to_string(program.GlobalSubrs().size()));
  if (cid) {
    out.push_back("ros: " + cid->FRegistry + " " + cid->FOrdering + " " + Number(cid->FSupplement));
    out.push_back("fds: " + std::to_string(cid->GlyphGroupData().size()));
    // Without a selector every glyph belongs to Font DICT 0, and the line is written out in that
    // form.
    std::vector<uint8_t> indexes = cid->GlyphGroupSelector()
                                       ? cid->GlyphGroupSelector()->GlyphGroupIndexes(glyphs)
                                       : std::vector<uint8_t>(static_cast<size_t>(glyphs), 0);
    std::vector<std::string> texts;
    for (uint8_t index : indexes) texts.push_back(std::to_string(index));
    out.push_back("fdselect: " + Join(texts));
    for (size_t i = 0; i < cid->GlyphGroupData().size(); ++i) {
      const auto& data = *cid->GlyphGroupData()[i];
      std::string prefix = "fd" + std::to_string(i);
      out.push_back(prefix + " matrix: " +
                    (data.HasFontMatrix
                         ? Join(std::vector<double>(data.FontMatrix.begin(), data.FontMatrix.end()))
                         : std::string("none")));
      // A Font DICT without private data adds only its matrix line, so the number of lines varies
      // with the program.
      if (data.PrivateData) AddPrivateLines(out, prefix, *data.PrivateData);
    }
  } else {
    auto* predefined = dynamic_cast<const TdxType1FontPredefinedEncoding*>(program.Encoding());
    // For the predefined expert encoding the line is left out entirely, not written as empty.
    if (!predefined || predefined->ID() != peExpertEncoding) {
      TdxType1FontCodeToGIDMapping mapping =
          program.Encoding()->GetCodeToGIDMapping(*program.Charset());
      std::vector<std::string> codes;
      // Entries follow the codes from 0 upwards. Glyph 0 and glyph numbers beyond the name list
      // both become a dash, so the lookup stays within bounds.
      for (int16_t gid : mapping)
        codes.push_back(gid > 0 && gid < static_cast<int>(names.size())
                            ? names[static_cast<size_t>(gid)]
                            : "-");
      out.push_back("encoding: " + Join(codes));
    }
    if (program.PrivateData()) AddPrivateLines(out, "top", *program.PrivateData());
  }
  return out;
}

std::vector<std::vector<std::string>> TestFontFiles::DumpModelsWithFontTools(
    const std::vector<std::string>& files) {
  std::string command =
      "/usr/bin/python3 " +
      TestProcess::Quote(std::string(QV_SOURCE_DIR) + "/tests/fontfile/cff_model_dump.py");
  // All files go to a single run, so Python and fontTools start only once.
  for (const auto& file : files) command += " " + TestProcess::Quote(file);
  TestProcess::TResult run = TestProcess::Run(command);
  std::vector<std::vector<std::string>> result;
  std::istringstream lines(run.Out);
  std::string line;
  while (std::getline(lines, line)) {
    // A line starting with "== " opens the block of the next file. Anything printed before the
    // first such line is dropped, and a file without lines still gets an empty block, which keeps
    // the positions aligned.
    if (line.rfind("== ", 0) == 0)
      result.emplace_back();
    else if (!result.empty())
      result.back().push_back(line);
  }
  return result;
}

std::vector<std::string> TestFontFiles::GlyphOutlines(const TBytes& font) {
  std::vector<std::string> result;
  TFreeTypeFace face(font);
  if (!face.Loaded()) return result;
  // The position in the result is FreeType's glyph index, and each text joins advance and outline
  // with a colon, so a change in either makes the comparison fail.
  for (int glyph = 0; glyph < face.GlyphCount(); ++glyph)
    result.push_back(std::to_string(face.Advance(glyph)) + ":" + face.Outline(glyph));
  return result;
}
