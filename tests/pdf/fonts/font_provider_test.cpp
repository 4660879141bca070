// The editable-font cache (one data per family and style,
// safe to ask from several threads) and the font provider's fallbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unordered_map>

#include "pdf/content/content_commands.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/fonts/document_fonts.h"
#include "pdf/fonts/editable_font_data_cache.h"
#include "pdf/fonts/font_descriptors.h"
#include "pdf/fonts/font_provider.h"
#include "pdf/fonts/font_substitution_helper.h"
#include "platform/ft_face.h"
#include "tests/pdf/fonts/font_test_support.h"

namespace {

// Hands every cache below the same shared table of installed families. The expected names and
// captures therefore depend on the Liberation and DejaVu fonts being installed on the machine that
// runs the tests.
const TdxFontFamilyInfos& Installed() {
  return TdxPDFGDIFontSubstitutionHelper::Instance().FontFamilyInfos();
}

// Counts the captures the cache makes.
class TCountingCache : public TdxPDFGDIEditableFontDataCache {
 public:
  using TdxPDFGDIEditableFontDataCache::TdxPDFGDIEditableFontDataCache;
  // Atomic because one test asks the cache from eight threads, and a capture may run on any of
  // them.
  std::atomic<int> FCreated{0};

 protected:
  // Counts before deferring to the base class, so a capture that yields null is counted too. A
  // count of zero thus means the cache turned the name away before trying to capture it.
  std::unique_ptr<TdxPDFEditableFontData> CreateFontData(const std::string& family,
                                                         TdxPDFFontStyles style) override {
    ++FCreated;
    return TdxPDFGDIEditableFontDataCache::CreateFontData(family, style);
  }
};

TEST(EditableFontCacheTest, OneDataPerFamilyAndStyle) {
  TCountingCache cache(Installed());
  TdxPDFEditableFontData* bold = cache.SearchFontData("Liberation Serif", pfsBold);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(cache.SearchFontData("Liberation Serif", pfsBold), bold);
  TdxPDFEditableFontData* regular = cache.SearchFontData("Liberation Serif", 0);
  ASSERT_NE(regular, nullptr);
  EXPECT_NE(regular, bold);
  // Three searches so far but two captures: the repeated bold one was answered from the cache.
  EXPECT_EQ(cache.FCreated, 2);
  // Windows names stand for their metric-compatible installed families.
  TdxPDFEditableFontData* times = cache.SearchFontData("Times New Roman", 0);
  ASSERT_NE(times, nullptr);
  EXPECT_EQ(times->FontDataFacade().FontFamily(), "Liberation Serif");
  // The cache owns the data behind the plain pointers it returned, so none of them is used after
  // this.
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0u);
}

TEST(EditableFontCacheTest, NamesThatAreNoInstalledFamilyCaptureNothing) {
  TCountingCache cache(Installed());
  for (const char* name :
       {"No Such Family", "Liberation Sans:weight=200", "/etc/passwd", "sans-serif", ""})
    EXPECT_EQ(cache.SearchFontData(name, 0), nullptr) << name;
  EXPECT_EQ(cache.SearchFontData(std::string(1000, 'A'), 0), nullptr);
  // The explicit length of 17 keeps the zero byte and the X after the 15 characters of the family.
  // Without it the string would end at the zero byte and name an installed family.
  EXPECT_EQ(cache.SearchFontData(std::string("Liberation Sans\0X", 17), 0), nullptr);
  EXPECT_EQ(cache.FCreated, 0);
  // A refused name leaves no empty entry behind either.
  EXPECT_EQ(cache.Count(), 0u);
}

// Entries are keyed by family and style: families whose hashes are equal,
// and non-Latin families of one length (which once hashed alike through
// their Windows-1252 form), each get an entry of their own.
TEST(EditableFontCacheTest, FamiliesWithEqualHashesKeepTheirOwnEntries) {
  // Maps each hash to the first name that gave it. A 32-bit hash that spreads evenly repeats after
  // roughly a hundred thousand names, so the search for a colliding pair stays short.
  std::unordered_map<uint32_t, std::string> seen;
  std::string first, second;
  for (int i = 0; second.empty(); ++i) {
    std::string name = "F" + std::to_string(i);
    uint32_t hash = TdxPDFEditableFontDataCache::TCacheKey{name, 0}.GetHash();
    auto [it, added] = seen.emplace(hash, name);
    // When the hash is already present, emplace adds nothing and returns the earlier entry, which
    // supplies the other half of the pair. Setting second ends the loop.
    if (!added) first = it->second, second = name;
  }
  // Captures one installed family whatever name is asked, since the names in the pairs need not be
  // installed. Different pointers then come from different entries, not from different fonts.
  class TAnyFamilyCache : public TdxPDFGDIEditableFontDataCache {
   public:
    using TdxPDFGDIEditableFontDataCache::TdxPDFGDIEditableFontDataCache;

   protected:
    std::unique_ptr<TdxPDFEditableFontData> CreateFontData(const std::string&,
                                                           TdxPDFFontStyles style) override {
      return TdxPDFGDIEditableFontDataCache::CreateFontData("Liberation Sans", style);
    }
  };
  const std::pair<std::string, std::string> pairs[] = {
      {first, second},
      {"\xD0\xA8\xD1\x80\xD0\xB8\xD1\x84\xD1\x82", "\xD0\xA2\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82"},
      {"\xE5\xAE\x8B\xE4\xBD\x93", "\xE9\xBB\x91\xE4\xBD\x93"},
  };
  for (const auto& [one, other] : pairs) {
    TAnyFamilyCache cache(Installed());
    TdxPDFEditableFontData* data = cache.GetFontData(one, 0, true);
    ASSERT_NE(data, nullptr);
    TdxPDFEditableFontData* otherData = cache.GetFontData(other, 0, true);
    EXPECT_NE(otherData, data) << one << " / " << other;
    EXPECT_EQ(cache.GetFontData(one, 0, true), data);
    // A null result would pass this line as well; the count below shows that the bold entry was
    // really made.
    EXPECT_EQ(cache.GetFontData(one, pfsBold, true) == data, false);
    // One entry each for the first name regular, the other name regular and the first name bold;
    // the repeated request added none.
    EXPECT_EQ(cache.Count(), 3u);
    // The last argument matters to the lookup: with false the same family and style give null,
    // although the entry made with true is still held.
    EXPECT_EQ(cache.GetFontData(one, 0, false), nullptr);
  }
}

TEST(EditableFontCacheTest, ThreadsAskingAtOnceGetOneCapture) {
  TCountingCache cache(Installed());
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes its own element and the vector never
  // moves under them.
  std::vector<TdxPDFEditableFontData*> results(8);
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] {
      results[i] = cache.SearchFontData("DejaVu Sans", pfsBold);
      // All threads work on the same data at once, so ProcessString has to stand concurrent calls
      // as well as the cache.
      if (results[i]) results[i]->ProcessString(u"Threads", mfNone, true);
    });
  for (std::thread& thread : threads) thread.join();
  ASSERT_NE(results[0], nullptr);
  for (TdxPDFEditableFontData* result : results) EXPECT_EQ(result, results[0]);
  EXPECT_EQ(cache.FCreated, 1);
  results[0]->UpdateFont();
  EXPECT_NE(results[0]->Font()->CMap(), nullptr);
}

// Records the families the provider asks for; knows none of them.
class TRecordingCache : public TdxPDFGDIEditableFontDataCache {
 public:
  using TdxPDFGDIEditableFontDataCache::TdxPDFGDIEditableFontDataCache;
  // Replaces the lookup itself, so nothing is captured. Returning null each time drives the
  // provider through its whole list of fallbacks, recorded in order as family/style.
  TdxPDFEditableFontData* SearchFontData(const std::string& family,
                                         TdxPDFFontStyles style) override {
    FAsked.push_back(family + "/" + std::to_string(style));
    return nullptr;
  }
  std::vector<std::string> FAsked;
};

struct TFallbackCase {
  const char* FontName;
  std::vector<std::string> Asked;
};

TEST(FontProviderTest, FallbackFamiliesByName) {
  const TFallbackCase cases[] = {
      {"Courier Std", {"Courier Std/0", "Courier/0"}},
      {"Times New Roman Bold", {"Times New Roman Bold/0", "TimesNewRoman/0"}},
      {"TimesNewRomanPS", {"TimesNewRomanPS/0", "TimesNewRoman/0"}},
      {"Arial Narrow", {"Arial Narrow/0", "Arial/0"}},
      // Case counts: "courier" is no Courier.
      {"courier", {"courier/0", "Arial/0"}},
      // No name: the default family alone.
      {"", {"Times New Roman/0"}},
  };
  for (const TFallbackCase& c : cases) {
    auto cache = std::make_unique<TRecordingCache>(Installed());
    // The provider takes over the cache, so this pointer is good only while the provider of this
    // round lives.
    TRecordingCache* recording = cache.get();
    TdxPDFFontProvider provider(nullptr, nullptr, std::move(cache));
    auto command = MakeRef<TdxPDFSetTextFontCommand>(nullptr, nullptr, 12, c.FontName);
    EXPECT_EQ(provider.GetFontData(command.get()), nullptr);
    EXPECT_EQ(recording->FAsked, c.Asked) << c.FontName;
    TdxPDFFontProvider::TFontInfo info = provider.GetFontInfo(command.get());
    EXPECT_EQ(info.IsDefault, std::string(c.FontName).empty());
  }
}

// A suite of its own, because GoogleTest does not allow TEST and TEST_F under one suite name.
class FontProviderFontTest : public TFontTest {};

// A set-font command with a font: its substitute gives family and style.
TEST_F(FontProviderFontTest, FontOfTheCommandThroughItsSubstitute) {
  RefPtr<TdxPDFCustomFont> font =
      Font("<< /Type /Font /Subtype /TrueType /BaseFont /Helvetica-BoldOblique >>");
  ASSERT_NE(font, nullptr);
  TdxPDFFontProvider provider([] { return testing::TempDir() + "/"; });
  auto command = MakeRef<TdxPDFSetTextFontCommand>(font.get(), nullptr, 12);
  TdxPDFFontProvider::TFontInfo info = provider.GetFontInfo(command.get());
  EXPECT_EQ(info.FamilyName, "Arial");
  EXPECT_EQ(info.Style, pfsBold | pfsItalic);
  EXPECT_FALSE(info.IsDefault);
  TdxPDFEditableFontData* data = provider.GetFontData(command.get());
  ASSERT_NE(data, nullptr);
  // Two replacements in a row: Helvetica becomes Arial, and Arial is answered by the installed
  // Liberation Sans.
  EXPECT_EQ(data->FontDataFacade().FontFamily(), "Liberation Sans");
  // Six capitals and a plus sign are the PDF mark of a font subset. The family is written without
  // its space, and the style follows a comma.
  EXPECT_EQ(data->Font()->BaseFont(), "VEDIZA+LiberationSans,BoldItalic");
  EXPECT_FALSE(data->NeedEmulateBold());
  EXPECT_FALSE(data->NeedEmulateItalic());
}

TEST(FontProviderTest, FontsOfTheDocumentAndTheDefault) {
  auto repository = MakeRef<TdxPDFDocumentRepository>();
  TdxPDFFontProvider& provider = TdxPDFDocumentFonts::Of(repository.get())->Provider();
  TdxPDFEditableFontData* fallback = provider.GetFontData(nullptr);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->FontDataFacade().FontFamily(), "Liberation Serif");
  // "Courier Std" is installed nowhere; a Courier stands in (here Nimbus
  // Mono PS, whose file has CFF outlines: the subset goes under /FontFile3).
  auto courier = MakeRef<TdxPDFSetTextFontCommand>(nullptr, nullptr, 12, "Courier Std");
  TdxPDFEditableFontData* data = provider.GetFontData(courier.get());
  ASSERT_NE(data, nullptr);
  EXPECT_GT(data->FontDataFacade().Metrics().FAscent, 0);
  // The text is processed before UpdateFont so that the program built there covers its glyphs.
  std::unique_ptr<TdxPDFGlyphRun> run = data->ProcessString(u"Hi", mfNone, true);
  data->UpdateFont();
  auto* descriptor = static_cast<TdxPDFCIDType2FontDescriptor*>(data->Font()->FontDescriptor());
  const TBytes& program = descriptor->FontFileData().empty() ? descriptor->OpenTypeFontFileData()
                                                             : descriptor->FontFileData();
  std::shared_ptr<const TdxFTFace> face = TdxFTFace::CreateFromMemory(program);
  ASSERT_NE(face, nullptr);
  // Glyph indices start at 0, so the count must be greater than the index the run uses.
  EXPECT_GT(face->GlyphCount(), run->Glyphs()[0].FIndex);
  // Keyed by the name asked for, not by the family that answers it.
  EXPECT_EQ(provider.SearchFontData("Times New Roman", 0), fallback);
  // Clearing the repository frees the editable fonts.
  repository->Clear();
  // The provider outlives the clearing, but fallback and data do not and are not touched again.
  // This family and style were not asked for before, so a new capture has to succeed.
  TdxPDFEditableFontData* again = provider.SearchFontData("Liberation Serif", pfsItalic);
  ASSERT_NE(again, nullptr);
}

}  // namespace
