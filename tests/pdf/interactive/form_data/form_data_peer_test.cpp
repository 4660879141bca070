// Form data files against pdftk: what pdftk writes reads here with the values
// pdftk reports, and what is written here fills the form through pdftk.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pdf/interactive/form_data/form_data_test_support.h"
#include "tests/support/corpus.h"
#include "tests/support/process.h"

namespace {

using TestProcess::Quote;

// The exit status of a harmless call tells whether the tool can be run; without it the tests skip
// instead of failing.
bool PdftkAvailable() {
  return TestProcess::Run("pdftk --version").Status == 0;
}

// The names are fixed, so each form's files replace those of the form before.
std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/formdata_peer_" + name;
}

// One record of the dump. Flags stays 0 and the lists stay empty when the record has no such
// lines.
struct TPeerField {
  std::string Type;
  uint32_t Flags = 0;
  std::vector<std::string> Values;
  std::vector<std::string> Options;
};

// pdftk's fields by full name: type, values (its empty value lines left out), options.
std::map<std::string, TPeerField> DumpFields(const std::string& fileName) {
  TestProcess::TResult result =
      TestProcess::Run("pdftk " + Quote(fileName) + " dump_data_fields_utf8");
  EXPECT_EQ(result.Status, 0) << result.Err;
  std::map<std::string, TPeerField> fields;
  std::istringstream lines(result.Out);
  std::string line;
  TPeerField current;
  std::string name;
  // Stores the record read so far and starts a new one. A record without a name is dropped, which
  // covers the "---" that comes before the first field.
  auto flush = [&] {
    if (!name.empty()) fields[name] = current;
    current = TPeerField();
    name.clear();
  };
  while (std::getline(lines, line)) {
    if (line == "---") {
      flush();
      continue;
    }
    // The split is at the first ": ", so "FieldValue: a: b" gives the value "a: b". On a line
    // without it, colon is npos and substr takes the whole line as the key.
    const size_t colon = line.find(": ");
    const std::string key = line.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
    if (key == "FieldName") name = value;
    if (key == "FieldType") current.Type = value;
    if (key == "FieldFlags") current.Flags = static_cast<uint32_t>(std::stoul(value));
    // The key may repeat within a record, one line per value, so values are appended and not
    // overwritten.
    if (key == "FieldValue" && !value.empty()) current.Values.push_back(value);
    if (key == "FieldStateOption") current.Options.push_back(value);
  }
  // No "---" follows the last record; without this call its field would be lost.
  flush();
  return fields;
}

const char* const kForms[] = {"pdfjs/annotation-tx.pdf", "pdfjs/annotation-choice-widget.pdf",
                              "pdfjs/form_two_pages.pdf"};

TEST(FormDataPeer, PdftksFdfReadsWithTheValuesPdftkReports) {
  QV_REQUIRE_CORPUS();
  if (!PdftkAvailable()) GTEST_SKIP() << "pdftk not installed";
  for (const char* form : kForms) {
    const std::string file = TestCorpus::Root() + "/" + form;
    const std::string fdf = TempPath("generated.fdf");
    // The same form goes through pdftk twice, once as FDF read by our reader and once as the dump
    // that gives the expected values.
    ASSERT_EQ(
        TestProcess::Run("pdftk " + Quote(file) + " generate_fdf output " + Quote(fdf)).Status, 0);
    TdxPDFFormData root;
    root.LoadFromFile(fdf);
    const std::map<std::string, TPeerField> peer = DumpFields(file);
    int compared = 0;
    for (const auto& [name, field] : peer) {
      if (field.Type == "Button" && field.Options.empty()) continue;  // push buttons
      // pdftk's own FDF leaves a multi-select list's values out (/V ()).
      if (field.Values.size() > 1) continue;
      // Full names are dotted paths of the tree.
      TdxPDFFormData* node = root.GetItem(name);
      // GetItem makes a node that is missing, so a field absent from the FDF appears here without
      // values, not as a null pointer. Empty values are dropped because DumpFields drops them on
      // the other side too.
      std::vector<std::string> values;
      for (const std::string& value : node->Values())
        if (!value.empty()) values.push_back(value);
      std::vector<std::string> expected = field.Values;
      // pdftk reports an unchecked box without a value.
      if (expected.empty() && values == std::vector<std::string>{"Off"}) values.clear();
      EXPECT_EQ(values, expected) << form << " " << name;
      ++compared;
    }
    // With every field skipped the loop would pass without checking anything.
    EXPECT_GT(compared, 0) << form;
  }
}

TEST(FormDataPeer, OurFdfAndXfdfFillTheFormThroughPdftk) {
  QV_REQUIRE_CORPUS();
  if (!PdftkAvailable()) GTEST_SKIP() << "pdftk not installed";
  for (const char* form : kForms) {
    const std::string file = TestCorpus::Root() + "/" + form;
    const std::map<std::string, TPeerField> peer = DumpFields(file);
    // New values: a text for every text field, the last option for every
    // choice, the last two for a multi-select list.
    constexpr uint32_t kMultiSelect = 0x200000;
    TdxPDFFormData root;
    std::map<std::string, std::vector<std::string>> expected;
    int n = 0;
    for (const auto& [name, field] : peer) {
      std::vector<std::string> values;
      // The counter makes each text different, so a value that lands in the wrong field is
      // noticed. The two letters outside ASCII test the encoding.
      if (field.Type == "Text") values = {"QV \xC5\xBD\xC3\xA9 " + std::to_string(++n)};
      if (field.Type == "Choice" && !field.Options.empty()) {
        values = {field.Options.back()};
        // Inserted in front to keep the order of the options: a, b, c gives {b, c}. The comparison
        // below depends on that order.
        if ((field.Flags & kMultiSelect) != 0 && field.Options.size() > 1)
          values.insert(values.begin(), field.Options[field.Options.size() - 2]);
      }
      // Buttons and choices without options get no new value and stay out of both the data and the
      // comparison.
      if (values.empty()) continue;
      root.GetItem(name)->ValueHolder().SetValues(values);
      expected[name] = values;
    }
    ASSERT_FALSE(expected.empty()) << form;
    // The extension picks the format of the save. XFDF needs "xfd" here, since "xfdf" would be
    // saved as text.
    for (const char* extension : {"fdf", "xfd"}) {
      const std::string data = TempPath(std::string("ours.") + extension);
      const std::string out = TempPath("filled.pdf");
      root.SaveToFile(data);
      // Each fill starts from the original file and not from the last output, so the XFDF round
      // cannot pass on values the FDF round left behind.
      TestProcess::TResult fill = TestProcess::Run("pdftk " + Quote(file) + " fill_form " +
                                                   Quote(data) + " output " + Quote(out));
      ASSERT_EQ(fill.Status, 0) << form << " " << extension << ": " << fill.Err;
      const std::map<std::string, TPeerField> filled = DumpFields(out);
      for (const auto& [name, values] : expected) {
        auto found = filled.find(name);
        ASSERT_NE(found, filled.end()) << name;
        EXPECT_EQ(found->second.Values, values) << form << " " << extension << " " << name;
      }
    }
  }
}

}  // namespace
