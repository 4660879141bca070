/*
 * Checks the language table loader against the table embedded in the resources, small tables
 * written inline and a file on disk. A loader takes the table's bytes by pointer, Open reads them
 * for the LanguageCode set, and Texts and GetText then answer from that load. The tests therefore
 * call Open again after changing the code or the file, and keep the bytes alive meanwhile.
 */
#include <gtest/gtest.h>
#include <QFile>

#include "shell/language_loader.h"
#include "tests/shell/expected_language_table.h"
#include "tests/shell/shell_test_support.h"

namespace {

// The open is checked with EXPECT because ASSERT macros need a void function. If it fails, the
// test goes on with an empty table.
TBytes EmbeddedTable() {
  EnsureApplication();
  QFile file(":/qvpdf/lang.xml");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  return TBytes(bytes.begin(), bytes.end());
}

std::vector<TqvLanguageLoaderRecord> Load(const std::string& code, const TBytes& table) {
  TqvLanguageLoader loader;
  loader.LanguageCode = code;
  loader.FileStreamXML = &table;
  loader.Open();
  return loader.Texts();
}

TEST(LanguageTable, EveryTextOfEveryLanguageInTableOrder) {
  TBytes table = EmbeddedTable();
  const std::vector<TExpectedText>& expected = ExpectedLanguageTable();
  // Pairs a code with a pointer to the member holding its text, so one loop can check three
  // columns of the expected rows.
  struct TLanguage {
    const char* Code;
    std::string TExpectedText::*Text;
  };
  for (TLanguage language :
       {TLanguage{"eng", &TExpectedText::Eng}, TLanguage{"srb_lat", &TExpectedText::SrbLat},
        TLanguage{"srb_cyr", &TExpectedText::SrbCyr}}) {
    SCOPED_TRACE(language.Code);
    std::vector<TqvLanguageLoaderRecord> texts = Load(language.Code, table);
    // Stops here on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].Code, expected[i].Code);
      EXPECT_EQ(texts[i].Text, expected[i].*language.Text) << expected[i].Code;
    }
  }
}

TEST(LanguageTable, EmbeddedTableIsUtf8WithMarkAndDeclaration) {
  TBytes table = EmbeddedTable();
  // The UTF-8 byte order mark comes first. The comparison ends after the root tag, so the items
  // are not looked at.
  std::string expected = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lang>";
  EXPECT_EQ(std::string(table.begin(), table.begin() + expected.size()), expected);
}

TEST(LanguageLoader, LookupsAndFallbacks) {
  TBytes table = EmbeddedTable();
  TqvLanguageLoader loader;
  loader.FileStreamXML = &table;
  loader.Open();  // an empty code loads English
  EXPECT_EQ(loader.LanguageCode, "eng");
  EXPECT_EQ(loader.GetText("txt_open"), "Open");
  EXPECT_EQ(loader.GetText("TXT_OPEN"), "Open");
  EXPECT_EQ(loader.GetText("TXT_MISSING"), "TXT_MISSING (NO TEXT)");

  // Open writes the code back in lower case.
  loader.LanguageCode = "SRB_CYR";
  loader.Open();
  EXPECT_EQ(loader.LanguageCode, "srb_cyr");
  EXPECT_EQ(loader.GetText("TXT_APP_TITLE"), "ПДФ Прегледач");

  // A language the table does not hold loads nothing.
  loader.LanguageCode = "deu";
  // The Serbian texts of the load before must go too, so TXT_OPEN gets the marker.
  loader.Open();
  EXPECT_TRUE(loader.Texts().empty());
  EXPECT_EQ(loader.GetText("TXT_OPEN"), "TXT_OPEN (NO TEXT)");
}

TEST(LanguageLoader, ItemsWithoutTheLanguageAndBrokenTables) {
  // For "eng", item B gives no record at all and item C gives its first text, so three items
  // become two records, "a" and "c1".
  std::string xml =
      "<lang><item><code>A</code><eng>a</eng></item>"
      "<item><code>B</code><srb_lat>b</srb_lat></item>"
      "<item><code>C</code><eng>c1</eng><eng>c2</eng></item></lang>";
  TBytes table(xml.begin(), xml.end());
  std::vector<TqvLanguageLoaderRecord> texts = Load("eng", table);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Text, "a");
  EXPECT_EQ(texts[1].Text, "c1");

  // The eng element is still open when the item closes.
  std::string broken = "<lang><item><code>A</code><eng>a</item>";
  TBytes brokenTable(broken.begin(), broken.end());
  TqvLanguageLoader loader;
  loader.FileStreamXML = &brokenTable;
  EXPECT_THROW(loader.Open(), std::runtime_error);
}

TEST(LanguageLoader, AnExternalFileWinsWhenItExists) {
  TShellSandbox sandbox;
  std::string file = sandbox.Write(
      "data/lang.xml", "<lang><item><code>TXT_OPEN</code><eng>Open it</eng></item></lang>");
  TBytes table = EmbeddedTable();
  TqvLanguageLoader loader;
  loader.FileStreamXML = &table;
  loader.FileXML = file;
  loader.Open();
  EXPECT_EQ(loader.GetText("TXT_OPEN"), "Open it");
  // With no file at that path, Open falls back to the embedded table, and "Open it" becomes "Open"
  // again.
  loader.FileXML = file + ".missing";
  loader.Open();
  EXPECT_EQ(loader.GetText("TXT_OPEN"), "Open");
}

TEST(LanguageList, CaptionsAndCodesInTheirOrder) {
  const std::vector<TqvLanguages::TEntry>& entries = TqvLanguages::Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_STREQ(entries[0].Caption, "English");
  EXPECT_STREQ(entries[0].Code, "eng");
  EXPECT_STREQ(entries[1].Caption, "Srpski (latinica)");
  EXPECT_STREQ(entries[1].Code, "srb_lat");
  EXPECT_STREQ(entries[2].Caption, "Српски (ћирилица)");
  EXPECT_STREQ(entries[2].Code, "srb_cyr");
}

}  // namespace
