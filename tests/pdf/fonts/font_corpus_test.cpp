// Every font dictionary of every corpus file that loads: the font is made
// through the repository, every code is measured and mapped to a glyph name
// and to text, its strings are cut into codes, its text-extraction data is
// made, its facade is built and its program registered, and it is written
// back; none of it may fault (the sanitizers watch).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/document/document.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/character_mapping.h"
#include "pdf/fonts/document_fonts.h"
#include "pdf/fonts/font_data.h"
#include "pdf/fonts/font_data_storage.h"
#include "pdf/fonts/font_facade.h"
#include "pdf/fonts/font_program_facade.h"
#include "pdf/fonts/simple_font.h"
#include "pdf/fonts/simple_font_encoding.h"
#include "pdf/fonts/type0_font.h"
#include "tests/pdf/document/model/model_test_support.h"
#include "tests/support/corpus.h"

namespace {

// Enough for every real file; a file with more repeats the same work.
constexpr int kMaxFontsPerFile = 200;

// Counts for one shard. Composite, WithToUnicode and Embedded are subsets of Fonts, and Registered
// is a subset of Embedded.
struct TTotals {
  int Files = 0;
  int Fonts = 0;
  int Composite = 0;
  int WithToUnicode = 0;
  int Embedded = 0;
  int Registered = 0;
};

// Returns null when loading throws, and the caller then passes over the file without a failure.
std::unique_ptr<TdxPDFDocument> Load(const std::string& path) {
  static const char* const kPasswords[] = {"user", "owner",  "u",          "z",    "asdfqwer",
                                           "view", "master", "attachment", "wwwww"};
  auto document = std::make_unique<TdxPDFDocument>();
  size_t attempt = 0;
  document->SetPasswordAttemptsLimit(0);
  // Each request gets the next password in the list, and false once the list is used up. The
  // lambda holds attempt by reference.
  document->OnGetPassword = [&](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
    if (attempt >= std::size(kPasswords)) return false;
    text = kPasswords[attempt++];
    return true;
  };
  try {
    document->LoadFromFile(path);
  } catch (const std::exception&) {
    return nullptr;
  }
  // The document outlives this function but attempt does not, so the callback must be dropped
  // before the document is returned.
  document->OnGetPassword = nullptr;
  return document;
}

// Takes one font through every operation. A failed ASSERT leaves only this function, so the caller
// goes on with the file's next font.
void Exercise(TdxPDFCustomFont* font, TTotals& totals) {
  ++totals.Fonts;
  if (font->CMap()) ++totals.WithToUnicode;
  std::unique_ptr<TdxPDFFontData> data = TdxPDFFontData::CreateFontData(font);
  // One string holding every byte value once. A font with one-byte codes sees all 256 codes; cut
  // two by two, the same bytes make 128 codes, from 00 01 to FE FF.
  TBytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  TdxPDFStringCommandData codes = font->GetStringData(all, {});
  // The three arrays run in parallel, with one more offset than there are codes. The loop below
  // indexes by FStr, so these sizes are asserted first.
  ASSERT_EQ(codes.FOffsets.size(), codes.FStr.size() + 1);
  ASSERT_EQ(codes.FCharCodes.size(), codes.FStr.size());
  for (size_t i = 0; i < codes.FStr.size(); ++i) {
    EXPECT_TRUE(std::isfinite(font->GetCharacterWidth(codes.FStr[i])));
    data->GetText(codes.FCharCodes[i], codes.FStr[i]);
  }
  if (auto* simple = dynamic_cast<TdxPDFSimpleFont*>(font)) {
    EXPECT_LE(simple->Widths().size(), 1u << 20);
    if (TdxPDFSimpleFontEncoding* encoding = simple->SimpleEncoding())
      for (int code = 0; code < 256; ++code) TdxPDFUnicodeConverter::GetGlyphCode(*encoding, code);
  } else {
    ++totals.Composite;
    // 65536 is the number of different two-byte codes.
    EXPECT_LE(font->Widths().size(), 65536u);
  }
  // The facade stays in a local because program is a raw pointer obtained from it.
  std::shared_ptr<const TdxPDFFontFacade> facade = TdxPDFFontFacade::Get(font);
  const TdxPDFFontProgramFacade* program = facade ? facade->Program() : nullptr;
  if (program && !dynamic_cast<const TdxPDFNonEmbeddedFontProgramFacade*>(program)) {
    ++totals.Embedded;
    TdxPDFFontDataStorage::TLease lease =
        TdxPDFDocumentFonts::Of(font->GetRepository())->DataStorage().Add(*font);
    // A lease is required of every embedded program, but its face may be null. Missing faces are
    // only counted here and judged as a share at the end of the test.
    EXPECT_TRUE(lease);
    if (lease.Face()) ++totals.Registered;
  }
  TNumberingContext context;
  TdxPDFWriterHelper helper(&context, nullptr);
  RefPtr<TdxPDFBase> written = font->CreateWriterObject(helper);
  EXPECT_NE(written, nullptr);
  font->Metrics();
}

// Object numbers are walked directly rather than through pages, so fonts that no page uses are
// exercised too.
void CheckFile(const std::string& path, TTotals& totals) {
  std::unique_ptr<TdxPDFDocument> document = Load(path);
  if (!document) return;
  ++totals.Files;
  TdxPDFDocumentRepository* repository = document->Repository();
  int fonts = 0;
  for (int32_t number : repository->ObjectNumbers()) {
    if (fonts >= kMaxFontsPerFile) break;
    TdxPDFReaderDictionary* dictionary = nullptr;
    // A dictionary that cannot be read skips that object only. Font creation stands outside the
    // try, so an exception thrown there fails the test.
    try {
      if (!repository->TryGetDictionary(number, dictionary) || !dictionary) continue;
    } catch (const std::exception&) {
      continue;
    }
    std::string subtype = dictionary->GetString("Subtype");
    bool fontSubtype = subtype == "Type1" || subtype == "TrueType" || subtype == "Type3" ||
                       subtype == "Type0" || subtype == "MMType1";
    // Fonts without /Type count too; descendants are read with their Type 0 font.
    if (dictionary->GetString("Type") != "Font" && !fontSubtype) continue;
    if (subtype == "CIDFontType0" || subtype == "CIDFontType2") continue;
    SCOPED_TRACE("object " + std::to_string(number));
    RefPtr<TdxPDFCustomFont> font = TdxPDFRepositoryObjects::CreateFont(repository, dictionary);
    if (!font) continue;
    ++fonts;
    Exercise(font.get(), totals);
  }
  // By now the last RefPtr to a font has gone out of scope, while the document and its repository
  // are still alive.
  TdxPDFRepositoryObjects::ReleaseResolvedObjects(repository);
}

// Sharded like the other corpus tests, so the shards run side by side.
constexpr int kShards = 8;

class FontCorpus : public testing::TestWithParam<int> {};

TEST_P(FontCorpus, EveryFontIsMadeMappedAndWritten) {
  QV_REQUIRE_CORPUS();
  int64_t savedLimit = TdxPDFBaseLimits::MaxDecodedSize;
  // The limit is static and so shared by the whole process: it is set to 64 MiB, 67108864 bytes,
  // for this run and put back after the loop.
  TdxPDFBaseLimits::MaxDecodedSize = int64_t(64) << 20;
  TTotals totals;
  std::vector<std::string> files = TestCorpus::PdfFiles();
  // Shard 3 takes files 3, 11, 19 and so on. Stepping by kShards from each start gives every file
  // to exactly one shard.
  for (size_t i = static_cast<size_t>(GetParam()); i < files.size(); i += kShards) {
    SCOPED_TRACE(files[i]);
    CheckFile(files[i], totals);
  }
  TdxPDFBaseLimits::MaxDecodedSize = savedLimit;
  RecordProperty("files", totals.Files);
  RecordProperty("fonts", totals.Fonts);
  RecordProperty("composite", totals.Composite);
  RecordProperty("tounicode", totals.WithToUnicode);
  RecordProperty("embedded", totals.Embedded);
  RecordProperty("registered", totals.Registered);
  // Without this check a shard that found no fonts would pass, since the ratio below also holds as
  // 0 >= 0. With 200 embedded programs the ratio needs at least 190 registered.
  EXPECT_GT(totals.Fonts, 0);
  // Programs FreeType cannot read even as embedded are rare.
  EXPECT_GE(totals.Registered * 100, totals.Embedded * 95)
      << totals.Registered << " of " << totals.Embedded << " embedded programs registered";
}

// Range leaves out its end, so the parameters are 0 to 7, matching the step in the loop.
INSTANTIATE_TEST_SUITE_P(Shards, FontCorpus, testing::Range(0, kShards));

}  // namespace
