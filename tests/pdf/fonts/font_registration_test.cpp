// Programs prepared for the glyph layer: the OpenType wrapping of a bare CFF
// program read by FreeType and fontTools, the PFM and PFB pair of a Type 1
// program, private registration, and the font storage's leases and eviction.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "fontfile/sfnt/font_file.h"
#include "fontfile/type1_eexec_cipher.h"
#include "pdf/fonts/font_data_storage.h"
#include "pdf/fonts/font_facade.h"
#include "pdf/fonts/font_file_helper.h"
#include "pdf/fonts/font_limits.h"
#include "pdf/fonts/font_program_facade.h"
#include "pdf/fonts/type1_font_file_creator.h"
#include "platform/stream.h"
#include "platform/temporary_folder.h"
#include "tests/pdf/fonts/font_test_support.h"
#include "tests/support/process.h"

namespace {

const std::string kOtf = "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf";
const std::string kPfb = "/usr/share/fonts/X11/Type1/StandardSymbolsPS.pfb";

std::string FontRegistrationStreamObject(const std::string& entries, const TBytes& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
         std::string(data.begin(), data.end()) + "\nendstream";
}

class TRegistrationTest : public TFontTest {
 protected:
  // A simple font with the program under the key; descriptor 10, program 11.
  RefPtr<TdxPDFCustomFont> FontWith(const std::string& subtype, const std::string& key,
                                    const std::string& entries, const TBytes& program,
                                    int base = 10, const std::string& descriptorEntries = "",
                                    const std::string& fontEntries = "") {
    Add(base,
        "<< /Type /FontDescriptor /FontName /S /Flags 4 /FontBBox [0 -200 1000 900] "
        "/Ascent 900 /Descent -200 /CapHeight 700 /" +
            key + " " + std::to_string(base + 1) + " 0 R " + descriptorEntries + " >>");
    Add(base + 1, FontRegistrationStreamObject(entries, program));
    return Font("<< /Type /Font /Subtype /" + subtype +
                " /BaseFont /S /FirstChar 32 /LastChar 34 /Widths [250 500 0] /FontDescriptor " +
                std::to_string(base) + " 0 R " + fontEntries + " >>");
  }
};

TEST_F(TRegistrationTest, BareCFFWrappedAsOpenTypeReadsInFreeTypeAndFontTools) {
  TBytes cff = TdxFontFileHelper::GetCFFData(ReadFileBytes(kOtf));
  ASSERT_FALSE(cff.empty());
  RefPtr<TdxPDFCustomFont> font = FontWith("Type1", "FontFile3", "/Subtype /Type1C", cff);
  ASSERT_NE(font, nullptr);
  std::shared_ptr<const TdxPDFFontFacade> facade = TdxPDFFontFacade::Get(font.get());
  ASSERT_NE(facade, nullptr);
  auto* program = dynamic_cast<const TdxPDFCFFFontProgramFacade*>(facade->Program());
  ASSERT_NE(program, nullptr);
  std::unique_ptr<TdxFontFile> file = TdxFontFileHelper::CreateOpenTypeFile(*program, *font);
  TBytes data = file->GetData();
  ASSERT_TRUE(TdxFontFileHelper::IsOpenType(data));
  EXPECT_EQ(program->FontFileData(), cff);
  std::shared_ptr<const TdxFTFace> face = TdxFTFace::CreateFromMemory(data);
  ASSERT_NE(face, nullptr);
  std::shared_ptr<const TdxFTFace> bare = TdxFTFace::CreateFromMemory(cff);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(face->GlyphCount(), bare->GlyphCount());
  EXPECT_EQ(face->FamilyName(), font->UniqueName());
  // fontTools reads every table and the values the wrapping made.
  TTemporaryFolder folder("qvpdf-test-");
  std::string path = folder.Path() + "wrapped.otf";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
  }
  const std::string script =
      "import sys\nfrom fontTools.ttLib import TTFont\nf=TTFont(sys.argv[1])\n"
      "print(sorted(f.keys()))\nh=f['head']\nprint(h.unitsPerEm,h.yMin,h.yMax)\n"
      "o=f['OS/2']\nprint(o.achVendID,o.usWeightClass,o.usWidthClass,o.sTypoAscender,"
      "o.sTypoDescender)\nprint(f['name'].getDebugName(1))\nprint(f['maxp'].numGlyphs)\n"
      "f['CFF '].cff[0].CharStrings\n";
  TestProcess::TResult result = TestProcess::Run(
      "/usr/bin/python3 -c " + TestProcess::Quote(script) + " " + TestProcess::Quote(path));
  ASSERT_EQ(result.Status, 0) << result.Err;
  const std::string& out = result.Out;
  EXPECT_NE(out.find("'CFF ', 'GlyphOrder', 'OS/2', 'cmap', 'head', 'hhea', 'hmtx', 'maxp', "
                     "'name', 'post'"),
            std::string::npos)
      << out;
  // The box spans the program's (-181 -294 1090 1010) and the descriptor's.
  EXPECT_NE(out.find("1000 -294 1010"), std::string::npos) << out;
  EXPECT_NE(out.find("DX   400 5 1010 -294"), std::string::npos) << out;
  EXPECT_NE(out.find(font->UniqueName()), std::string::npos) << out;
}

// Boxes the wrapping makes of the program's and the descriptor's.
TEST_F(TRegistrationTest, WrappingBoxesFromTheDescriptor) {
  TBytes cff = TdxFontFileHelper::GetCFFData(ReadFileBytes(kOtf));
  ASSERT_FALSE(cff.empty());
  RefPtr<TdxPDFCustomFont> font = FontWith("Type1", "FontFile3", "", cff);
  ASSERT_NE(font, nullptr);
  auto facade = TdxPDFFontFacade::Get(font.get());
  auto* program = dynamic_cast<const TdxPDFCFFFontProgramFacade*>(facade->Program());
  ASSERT_NE(program, nullptr);
  EXPECT_GT(program->GlyphCount(), 1);
  std::unique_ptr<TdxFontFile> file = TdxFontFileHelper::CreateOpenTypeFile(*program, *font);
  // The program's own box reaches beyond the descriptor's.
  EXPECT_EQ(file->HeadTable()->FYMin, -294);
  EXPECT_EQ(file->HeadTable()->FYMax, 1010);
  EXPECT_EQ(file->HheaTable()->FAscender, 1010);
  EXPECT_EQ(file->HheaTable()->FDescender, -294);
  EXPECT_EQ(file->HeadTable()->FUnitsPerEm, 1000);
  EXPECT_EQ(file->OS2Table()->FWeightClass, 400);
  EXPECT_EQ(file->OS2Table()->FVendor, "DX  ");
  EXPECT_EQ(file->MaxpTable()->NumGlyphs(), program->GlyphCount());
}

TEST(Type1FileCreatorTest, PfmLayoutForAThirtyOneCharacterName) {
  std::string name(31, 'A');
  // Without a descriptor: weight 400, pitch and family 0x30, no metrics.
  class TNoDescriptorFont : public TdxPDFCustomFont {
   public:
    using TdxPDFCustomFont::TdxPDFCustomFont;
    double GetCharacterWidth(int32_t) const override { return 0; }
  };
  RefPtr<TNoDescriptorFont> font = TdxPDFObject::Create<TNoDescriptorFont>(nullptr);
  font->SetFontDescriptor(nullptr);
  TBytes pfm = TdxPDFType1FontFileCreator::CreatePfmData(*font, name);
  ASSERT_EQ(pfm.size(), 276u);
  auto le16 = [&](size_t at) { return pfm[at] | pfm[at + 1] << 8; };
  auto le32 = [&](size_t at) { return le16(at) | le16(at + 2) << 16; };
  EXPECT_EQ(le32(2), 276);
  EXPECT_EQ(le32(139), 242);
  EXPECT_EQ(le32(123), 274);
  EXPECT_EQ(le16(83), 400);
  EXPECT_EQ(pfm[90], 0x30);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pfm[210])), name);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pfm[242])), name);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pfm[199])), "PostScript");
}

// The encrypted part as hexadecimal text becomes a binary segment that
// decrypts to the same bytes; a missing trailer becomes 512 zeros.
TEST(Type1FileCreatorTest, PfbSegmentsFromHexadecimalCipherAndNoTrailer) {
  TBytes plain = ToBytes("%!FontType1\n/FontName /X def currentfile eexec\n");
  TBytes secret = ToBytes("abcd dup /Private 8 dict dup begin end");
  TdxPDFType1FontEexecBinaryCipher cipher(secret);
  TBytes binary = cipher.Encrypt();
  static const char* kHex = "0123456789ABCDEF";
  TBytes data = plain;
  for (uint8_t b : binary) {
    data.push_back(static_cast<uint8_t>(kHex[b >> 4]));
    data.push_back(static_cast<uint8_t>(kHex[b & 15]));
  }
  TdxPDFType1FontFileData program;
  program.FIsNull = false;
  program.FPlainTextLength = static_cast<int32_t>(plain.size());
  program.FCipherTextLength = static_cast<int32_t>(data.size() - plain.size());
  program.FNullSegmentLength = 0;
  program.FData = std::make_shared<const TBytes>(data);
  TBytes pfb = TdxPDFType1FontFileCreator::CreatePfbData(program);
  auto length = [&](size_t at) {
    return static_cast<size_t>(pfb[at] | pfb[at + 1] << 8 | pfb[at + 2] << 16 | pfb[at + 3] << 24);
  };
  ASSERT_EQ(pfb[0], 0x80);
  ASSERT_EQ(pfb[1], 1);
  size_t l1 = length(2);
  EXPECT_EQ(l1, plain.size());
  size_t second = 6 + l1;
  ASSERT_EQ(pfb[second + 1], 2);
  size_t l2 = length(second + 2);
  EXPECT_EQ(l2, binary.size());
  TBytes segment(pfb.begin() + static_cast<long>(second + 6),
                 pfb.begin() + static_cast<long>(second + 6 + l2));
  TdxPDFType1FontEexecBinaryCipher decrypt(segment);
  TBytes decrypted = decrypt.Decrypt();
  TdxPDFType1FontEexecBinaryCipher original(binary);
  EXPECT_EQ(decrypted, original.Decrypt());
  size_t third = second + 6 + l2;
  ASSERT_EQ(pfb[third + 1], 1);
  EXPECT_EQ(length(third + 2), 526u);
  EXPECT_EQ(pfb[pfb.size() - 2], 0x80);
  EXPECT_EQ(pfb.back(), 3);
}

// A Type 1 program is registered from memory: nothing of it is written into
// the document's folder (the folder is not even asked for), and a folder that
// cannot be made (a temporary folder on a full or read-only disk) does not
// fail the registration. The registration goes with the storage.
TEST_F(TRegistrationTest, Type1RegisteredFromMemoryWritingNothing) {
  TBytes pfb = ReadFileBytes(kPfb);
  TdxPDFType1FontFileData split =
      TdxPDFType1FontFileData::Create(pfb, static_cast<int64_t>(pfb.size()), 0, 0);
  TBytes program = split.Data();
  RefPtr<TdxPDFCustomFont> font =
      FontWith("Type1", "FontFile",
               "/Length1 " + std::to_string(split.FPlainTextLength) + " /Length2 " +
                   std::to_string(split.FCipherTextLength) + " /Length3 " +
                   std::to_string(split.FNullSegmentLength),
               program);
  ASSERT_NE(font, nullptr);
  auto facade = TdxPDFFontFacade::Get(font.get());
  ASSERT_NE(dynamic_cast<const TdxPDFType1FontProgramFacade*>(facade->Program()), nullptr);
  TTemporaryFolder folder("qvpdf-test-");
  const std::string writable = folder.Path();
  const std::string unwritable = "/proc/self/qvpdf-no-folder/";
  for (const std::string& path : {writable, unwritable}) {
    SCOPED_TRACE(path);
    bool asked = false;
    {
      TdxPDFFontDataStorage storage([&] {
        asked = true;
        return path;
      });
      TdxPDFFontDataStorage::TLease lease = storage.Add(*font);
      ASSERT_TRUE(lease);
      ASSERT_NE(lease.Face(), nullptr);
      EXPECT_EQ(lease.Face(), facade->Face());
      EXPECT_EQ(lease.Data()->Name, font->UniqueName());
      EXPECT_TRUE(lease.Data()->UseEmbeddedEncoding);
      EXPECT_EQ(TdxFTFaceRegistry::Instance().FindRegistered(font->UniqueName()), lease.Face());
      EXPECT_TRUE(std::filesystem::is_empty(writable));
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(TdxFTFaceRegistry::Instance().FindRegistered(font->UniqueName()), nullptr);
  }
}

// The programs' code point mappings give the glyphs of the faces they are
// registered as: a Type 1 program whose ".notdef" is not its first glyph
// (the registered face numbers it 0) and a bare CFF one (wrapped).
TEST_F(TRegistrationTest, ProgramMappingsGiveTheRegisteredFacesGlyphs) {
  TBytes pfb = ReadFileBytes(kPfb);
  TdxPDFType1FontFileData split =
      TdxPDFType1FontFileData::Create(pfb, static_cast<int64_t>(pfb.size()), 0, 0);
  TBytes cff = TdxFontFileHelper::GetCFFData(ReadFileBytes(kOtf));
  ASSERT_FALSE(cff.empty());
  // The program's own encoding, Differences over it (the CFF program's own is empty).
  const std::string encoding =
      "/Encoding << /Differences [32 /space 34 /universal 65 /Alpha 97 /alpha] >>";
  struct TCase {
    const char* Name;
    RefPtr<TdxPDFCustomFont> Font;
  } cases[] = {
      {"type1", FontWith("Type1", "FontFile",
                         "/Length1 " + std::to_string(split.FPlainTextLength) + " /Length2 " +
                             std::to_string(split.FCipherTextLength) + " /Length3 " +
                             std::to_string(split.FNullSegmentLength),
                         split.Data())},
      {"cff", FontWith("Type1", "FontFile3", "/Subtype /Type1C", cff, 20, "", encoding)},
  };
  TTemporaryFolder folder("qvpdf-test-");
  std::string path = folder.Path();
  TdxPDFFontDataStorage storage([&] { return path; });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_NE(c.Font, nullptr);
    auto facade = TdxPDFFontFacade::Get(c.Font.get());
    ASSERT_NE(facade->Program(), nullptr);
    TdxPDFFontDataStorage::TLease lease = storage.Add(*c.Font);
    ASSERT_NE(lease.Face(), nullptr);
    std::vector<int16_t> codes{0x20, 0x22, 0x41, 0x61};
    ASSERT_TRUE(facade->Program()->UpdateCodePoints(codes, true));
    const char* names[] = {"space", "universal", "Alpha", "alpha"};
    for (size_t i = 0; i < codes.size(); ++i) {
      EXPECT_NE(codes[i], 0) << names[i];
      EXPECT_EQ(static_cast<uint32_t>(codes[i]), lease.Face()->GetGlyphIndexByName(names[i]))
          << names[i];
    }
  }
}

// Registrations held by runs on two threads stay while more than the idle
// limit of other fonts come and go; unheld ones are evicted oldest first.
TEST_F(TRegistrationTest, StorageKeepsHeldRegistrationsAndEvictsIdleOnes) {
  TBytes cff = TdxFontFileHelper::GetCFFData(ReadFileBytes(kOtf));
  ASSERT_FALSE(cff.empty());
  constexpr int kFonts = 48;
  std::vector<RefPtr<TdxPDFCustomFont>> fonts;
  for (int i = 0; i < kFonts; ++i) {
    fonts.push_back(FontWith("Type1", "FontFile3", "/Subtype /Type1C", cff, 100 + 2 * i));
    ASSERT_NE(fonts.back(), nullptr);
  }
  TdxPDFFontDataStorage storage([] { return std::string(); });
  auto draw = [&](int first) {
    // Each thread holds its first font's registration throughout.
    TdxPDFFontDataStorage::TLease held = storage.Add(*fonts[first]);
    for (int round = 0; round < 3; ++round)
      for (int i = 0; i < kFonts; ++i) {
        TdxPDFFontDataStorage::TLease lease = storage.Add(*fonts[i]);
        ASSERT_NE(lease.Face(), nullptr);
        ASSERT_NE(TdxFTFaceRegistry::Instance().FindRegistered(fonts[first]->UniqueName()),
                  nullptr);
        ASSERT_NE(TdxFTFaceRegistry::Instance().FindRegistered(fonts[i]->UniqueName()), nullptr);
      }
  };
  std::thread a(draw, 0), b(draw, 1);
  a.join();
  b.join();
  // Beyond the idle limit only what was held at the last eviction: two
  // threads with two leases each.
  EXPECT_LE(storage.Count(), TdxPDFFontLimits::MaxIdleFontRegistrations + 4);
  EXPECT_GE(storage.Count(), TdxPDFFontLimits::MaxIdleFontRegistrations);
  size_t registered = 0;
  for (const auto& font : fonts)
    if (TdxFTFaceRegistry::Instance().FindRegistered(font->UniqueName())) ++registered;
  EXPECT_EQ(registered, storage.Count());
  storage.Clear();
  for (const auto& font : fonts)
    EXPECT_EQ(TdxFTFaceRegistry::Instance().FindRegistered(font->UniqueName()), nullptr);
}

}  // namespace
