/*
 * Runs the tool's form command as a separate process and checks its listing, the values it saves,
 * the changes it refuses, and reset and flatten. Most tests build one small form and then read the
 * tool's output back, either through the tool itself or through qpdf and pdftk. The two listing
 * parsers turn the tool's and pdftk's text into maps of the same type, keyed by field name, so
 * that the corpus test can compare them entry by entry. Tests that need a peer program skip, or
 * stop early, when it is not installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/corpus.h"
#include "tests/support/process.h"
#include "tests/tools/tool_test_support.h"

namespace {

using TestProcess::Quote;

// One field as either parser read it. Kind keeps the word of its own source ("checkbox" from the
// tool, "Button" from pdftk), so kinds must go through PdftkKind before they are compared.
// ParseOurs leaves First empty.
struct TListedField {
  std::string Kind, Value;
  // pdftk: the first FieldValue alone (a later one is a kid widget's own value).
  std::string First;
};

// Line breaks as one LF: the peers print CR, CR LF and LF alike.
std::string Lines(const std::string& text) {
  // Both sides of a comparison must pass through here. For example "a\r\nb\rc" becomes "a\nb\nc".
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      result += '\n';
      // The LF of a CR LF pair is skipped, or the pair would count as two breaks.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

// Undoes the backslash escapes of the tool's listing. Besides n, r and t, an escaped character
// stands for itself, so two backslashes give one. A lone backslash at the very end has nothing to
// escape and is kept.
std::string Unescape(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char c = text[++i];
      result += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    } else {
      result += text[i];
    }
  }
  return result;
}

// Our listing: name -> kind and value.
std::map<std::string, TListedField> ParseOurs(const std::string& out) {
  std::map<std::string, TListedField> result;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> parts;
    std::istringstream cells(line);
    // Cells are split before they are unescaped, so an escaped tab inside a name or value does not
    // start a new cell. An empty cell in the middle is kept: "color\tlistbox\t\t0\t1" gives five
    // parts with an empty third one, the value.
    for (std::string cell; std::getline(cells, cell, '\t');) parts.push_back(cell);
    // Lines with fewer than three cells are ignored. When a name comes twice, emplace keeps the
    // first line.
    if (parts.size() >= 3)
      result.emplace(Unescape(parts[0]), TListedField{parts[1], Unescape(parts[2]), {}});
  }
  return result;
}

// pdftk's dump_data_fields_utf8: name -> type ("Text", "Button", ...) and value
// (several FieldValue lines joined by CR LF).
std::map<std::string, TListedField> ParsePdftk(const std::string& out) {
  std::map<std::string, TListedField> result;
  std::string name, type, value;
  bool hasValue = false;
  std::string first;
  // Stores the record gathered so far and clears the state for the next one. A record without a
  // name is dropped, which also makes the call at the first "---" harmless, when nothing has been
  // read yet.
  auto flush = [&] {
    if (!name.empty()) result.emplace(name, TListedField{type, value, hasValue ? first : value});
    name.clear(), type.clear(), value.clear(), first.clear(), hasValue = false;
  };
  std::istringstream lines(out);
  bool inValue = false;
  for (std::string line; std::getline(lines, line);) {
    // Tells a new key from a further line of a value. Both the "Field" prefix and ": " are needed,
    // so a value line such as "Fields of wheat" still belongs to the value.
    const bool keyed = line.find(": ") != std::string::npos && line.rfind("Field", 0) == 0;
    if (line.rfind("---", 0) == 0) {
      flush();
      inValue = false;
    } else if (line.rfind("FieldName: ", 0) == 0) {
      name = line.substr(11);
    } else if (line.rfind("FieldType: ", 0) == 0) {
      type = line.substr(11);
    } else if (line.rfind("FieldValue: ", 0) == 0) {
      // When the second FieldValue arrives, value still holds just the first one, so it must be
      // saved before the join on the next line. Values "a" and "b" end as first "a" and value
      // "a\nb".
      if (hasValue && first.empty()) first = value;
      value += (hasValue ? "\n" : "") + line.substr(12);
      hasValue = inValue = true;
      continue;
    } else if (inValue && !keyed) {
      // A value of several lines goes on over the next lines.
      value += "\n" + line;
      // Leaves inValue set, so that the line after this one can go on with the same value. The
      // other keys fall through to the reset below.
      continue;
    }
    inValue = false;
  }
  // No "---" follows the last record, so it is stored here.
  flush();
  return result;
}

std::string PdftkKind(const std::string& kind) {
  // Maps the tool's kinds onto pdftk's coarser types. List and combo boxes both become "Choice";
  // check boxes, radio groups and whatever else is not named here become "Button".
  if (kind == "text") return "Text";
  if (kind == "listbox" || kind == "combobox") return "Choice";
  if (kind == "signature") return "Signature";
  return "Button";
}

// Runs the program to find out: the shell gives a status other than 0 when there is no such
// command.
bool PdftkAvailable() {
  return TestProcess::Run("pdftk --version").Status == 0;
}

// qpdf's full names of a file's fields, each once (ours number a repeated
// name "name (1)", "name (2)": taken without the number).
std::vector<std::string> QpdfNames(const std::string& file) {
  const std::string json =
      TestProcess::Run("qpdf --json --json-key=acroform " + Quote(file) + " 2>/dev/null").Out;
  std::vector<std::string> names;
  const std::string key = "\"fullname\": \"";
  // The search goes on from the closing quote of the name just read, so each key is met once.
  for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
    at += key.size();
    std::string name;
    while (at < json.size() && json[at] != '"') {
      // The backslash is dropped and the next character taken as it is, so an escaped quote does
      // not end the name.
      if (json[at] == '\\' && at + 1 < json.size()) ++at;
      name += json[at++];
    }
    if (!name.empty()) names.push_back(name);
  }
  // unique drops only neighbours that are equal, so the sort must come first. The caller compares
  // whole vectors and relies on this order too.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// Strips a final " (digits)". For "city (2)" open is 4, the length is 8, and the digits are the 8
// - 4 - 3 = 1 character "2", which leaves "city". "size (XL)" and "x ()" stay whole. An empty name
// returns at the npos test, before back() is called on it.
std::string WithoutRepeatNumber(const std::string& name) {
  const size_t open = name.rfind(" (");
  if (open == std::string::npos || name.back() != ')') return name;
  const std::string digits = name.substr(open + 2, name.size() - open - 3);
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), ::isdigit)
             ? name.substr(0, open)
             : name;
}

// A two-page document with a text field, a check box, a radio group of two
// buttons and a list, their widgets on page 1, and a text field on page 2.
std::string FormFixture(const std::string& name) {
  // Names, values, order and pages here are repeated in the tests' expected output, so a change
  // must be made in both places.
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R "
                    "15 0 R 16 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 30 0 R >> >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 300] >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /Annots [10 0 R 11 0 R 13 0 R 14 0 R 15 0 R] "
                    "/Contents 5 0 R >>");
  builder.AddObject(4, "<< /Type /Page /Parent 2 0 R /Annots [16 0 R] >>");
  // The page itself draws no text, so "Ann" found in the flattened page can only come from the
  // field's appearance.
  builder.AddStream(5, "", "BT /F1 1 Tf ET");
  const std::string widget = "/Type /Annot /Subtype /Widget /F 4 ";
  builder.AddObject(10, "<< " + widget +
                            "/FT /Tx /T (name) /V (Ann) /Rect [10 250 150 270] /P 3 0 R "
                            "/AP << /N 20 0 R >> >>");
  // The keys under /N are the states of the box; /Yes is the value that --set agree=Yes names.
  builder.AddObject(11, "<< " + widget +
                            "/FT /Btn /T (agree) /V /Off /AS /Off /Rect [10 220 24 234] "
                            "/P 3 0 R /AP << /N << /Yes 21 0 R /Off 22 0 R >> >> >>");
  // 49152 is 32768 + 16384, the Radio and NoToggleToOff flags, and the listing shows it as
  // hexadecimal c000. The group has no widget of its own: only its kids stand in the page's
  // /Annots.
  builder.AddObject(12, "<< /FT /Btn /Ff 49152 /T (size) /V /Off /Kids [13 0 R 14 0 R] >>");
  // The state name /S here and /L in the next kid are the values the group accepts, besides Off.
  builder.AddObject(13, "<< " + widget +
                            "/Parent 12 0 R /AS /Off /Rect [10 190 24 204] /P 3 0 R "
                            "/AP << /N << /S 21 0 R /Off 22 0 R >> >> >>");
  builder.AddObject(14, "<< " + widget +
                            "/Parent 12 0 R /AS /Off /Rect [40 190 54 204] /P 3 0 R "
                            "/AP << /N << /L 21 0 R /Off 22 0 R >> >> >>");
  // The last option is a pair of export value and shown text, so choosing "blue" stores "b". There
  // is no /V, so the list starts with an empty value.
  builder.AddObject(15, "<< " + widget +
                            "/FT /Ch /T (color) /Opt [(red) (green) [(b) (blue)]] "
                            "/Rect [10 100 150 160] /P 3 0 R >>");
  builder.AddObject(
      16, "<< " + widget + "/FT /Tx /T (second) /V (On two) /Rect [10 10 150 30] /P 4 0 R >>");
  builder.AddStream(
      20,
      "/Type /XObject /Subtype /Form /BBox [0 0 140 20] /Resources << /Font << /Helv 30 0 R >> >>",
      "BT /Helv 12 Tf 2 5 Td (Ann) Tj ET");
  // The filled square is the "on" look and the outlined one below it the "off" look, shared by the
  // check box and both radio buttons.
  builder.AddStream(21, "/Type /XObject /Subtype /Form /BBox [0 0 14 14]", "0 0 14 14 re f");
  builder.AddStream(22, "/Type /XObject /Subtype /Form /BBox [0 0 14 14]", "0 0 14 14 re S");
  builder.AddObject(
      30, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  return WriteFixture(builder, name);
}

}  // namespace

TEST(FormCommand, ListsTheFieldsWithKindsValuesAndPages) {
  const std::string path = FormFixture("form_list.pdf");
  TestProcess::TResult result = RunTool("form " + Quote(path));
  ASSERT_EQ(result.Status, 0) << result.Err;
  // The cells are name, kind, value, flags in hexadecimal and page counted from 1. The radio group
  // gets the page of its kids.
  EXPECT_EQ(result.Out,
            "name\ttext\tAnn\t0\t1\n"
            "agree\tcheckbox\tOff\t0\t1\n"
            "size\tradio\tOff\tc000\t1\n"
            "color\tlistbox\t\t0\t1\n"
            "second\ttext\tOn two\t0\t2\n");
}

TEST(FormCommand, SetValuesReadBackInThePeers) {
  if (!TestProcess::QpdfAvailable() || !PdftkAvailable()) GTEST_SKIP() << "qpdf or pdftk missing";
  const std::string path = FormFixture("form_set.pdf");
  const std::string out = testing::TempDir() + "/form_set_out.pdf";
  TestProcess::TResult result = RunTool(
      "form " + Quote(path) + " --set name=Zoe --set agree=Yes --set size=L --set color=blue " +
      "--out " + Quote(out));
  ASSERT_EQ(result.Status, 0) << result.Err;
  // qpdf also gives a status other than 0 for mere warnings, so these fail the test as well.
  EXPECT_EQ(TestProcess::Run("qpdf --check " + Quote(out)).Status, 0);
  std::map<std::string, TListedField> peers =
      ParsePdftk(TestProcess::Run("pdftk " + Quote(out) + " dump_data_fields_utf8").Out);
  // operator[] makes an empty entry for a missing name, so a field that is not listed fails the
  // comparison instead of crashing.
  EXPECT_EQ(peers["name"].Value, "Zoe");
  EXPECT_EQ(peers["agree"].Value, "Yes");
  EXPECT_EQ(peers["size"].Value, "L");
  // The option was set by its shown text "blue"; its export value is what gets saved.
  EXPECT_EQ(peers["color"].Value, "b");
  const std::string json = TestProcess::Run("qpdf --json --json-key=acroform " + Quote(out)).Out;
  // The appearance state must follow the value: a radio button whose /AS stayed /Off would still
  // be drawn as not chosen.
  for (const char* expected : {"\"value\": \"u:Zoe\"", "\"value\": \"/Yes\"", "\"value\": \"/L\"",
                               "\"value\": \"u:b\"", "\"appearancestate\": \"/L\""})
    EXPECT_NE(json.find(expected), std::string::npos) << expected;
  // And in our own reading of the saved file.
  std::map<std::string, TListedField> ours = ParseOurs(RunTool("form " + Quote(out)).Out);
  EXPECT_EQ(ours["name"].Value, "Zoe");
  EXPECT_EQ(ours["agree"].Value, "Yes");
  EXPECT_EQ(ours["size"].Value, "L");
  EXPECT_EQ(ours["color"].Value, "b");
}

TEST(FormCommand, RefusedChangesWriteNothing) {
  const std::string path = FormFixture("form_refused.pdf");
  const std::string out = testing::TempDir() + "/form_refused_out.pdf";
  // Arguments go into the command line as they stand, while the paths pass through Quote. That is
  // why the two-colour case brings its own single quotes, which keep its backslash from the shell.
  // In the last case the --set is valid by itself, yet the unknown name for --flatten must still
  // stop the whole save.
  struct TCase {
    const char* Arguments;
    const char* Message;
  } cases[] = {
      {"--set nobody=1", "nobody: Item not found"},
      {"--set agree=maybe", "a check box takes \"Yes\" or \"Off\""},
      {"--set size=XL", "a radio group takes one of \"S\", \"L\" or \"Off\""},
      {"--set color=purple", "\"purple\" is none of its options"},
      {"--set 'color=red\\ngreen'", "the list takes one option"},
      {"--set name=ok --flatten nobody", "Item not found"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments);
    // The output path is the same for every case and every run, so a file left from before would
    // look like one written now.
    std::remove(out.c_str());
    TestProcess::TResult result =
        RunTool("form " + Quote(path) + " " + c.Arguments + " --out " + Quote(out));
    EXPECT_EQ(result.Status, 1);
    EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
    EXPECT_TRUE(TestProcess::ReadFile(out).empty());
  }
}

TEST(FormCommand, ResetAndFlatten) {
  const std::string path = FormFixture("form_flatten.pdf");
  const std::string reset = testing::TempDir() + "/form_reset_out.pdf";
  ASSERT_EQ(
      RunTool("form " + Quote(path) + " --set agree=Yes --reset --out " + Quote(reset)).Status, 0);
  std::map<std::string, TListedField> fields = ParseOurs(RunTool("form " + Quote(reset)).Out);
  EXPECT_EQ(fields["agree"].Value, "Yes");  // the reset runs before the sets
  // The fixture gives the field no default value, so a reset empties it.
  EXPECT_EQ(fields["name"].Value, "");

  const std::string one = testing::TempDir() + "/form_flatten_one.pdf";
  ASSERT_EQ(RunTool("form " + Quote(path) + " --flatten name --out " + Quote(one)).Status, 0);
  fields = ParseOurs(RunTool("form " + Quote(one)).Out);
  EXPECT_EQ(fields.count("name"), 0u);
  // The other four of the five fields must survive, the radio group counting as one.
  EXPECT_EQ(fields.size(), 4u);

  const std::string all = testing::TempDir() + "/form_flatten_all.pdf";
  // Without a name, --flatten takes every field, and the listing of the result is empty.
  ASSERT_EQ(RunTool("form " + Quote(path) + " --flatten --out " + Quote(all)).Status, 0);
  EXPECT_EQ(RunTool("form " + Quote(all)).Out, "");
  // A plain return and not a skip, as the checks above have already run.
  if (!TestProcess::QpdfAvailable()) return;
  EXPECT_EQ(TestProcess::Run("qpdf --check " + Quote(all)).Status, 0);
  const std::string json = TestProcess::Run("qpdf --json --json-key=pages " + Quote(all)).Out;
  EXPECT_EQ(json.find("\"annotations\""), std::string::npos) << json;
  // The text field's appearance is in the page content now.
  TestProcess::TResult text = TestProcess::Run("pdftotext " + Quote(all) + " -");
  EXPECT_NE(text.Out.find("Ann"), std::string::npos) << text.Out;
}

// A sample of the corpus forms (every eighth file with a form, so make test
// stays quick; QV_CORPUS_FULL=1, as make bench sets it, every one): the same
// fields, kinds and text values as pdftk lists. bench/form_peers compares the
// whole corpus with qpdf and pdftk.
TEST(FormCommand, CorpusFormsListLikePdftk) {
  QV_REQUIRE_CORPUS();
  if (!PdftkAvailable()) GTEST_SKIP() << "pdftk missing";
  int withForm = 0, compared = 0;
  const int step = TestCorpus::FullSweep() ? 1 : 8;
  for (const std::string& file : TestCorpus::PdfFiles()) {
    const std::string data = TestProcess::ReadFile(file);
    // The counter moves only for files that hold /AcroForm, because the left side is tested first.
    // With a step of 8 the forms numbered 0, 8, 16 and so on are used. The search reads raw bytes,
    // so a form inside a compressed object stream is passed over.
    if (data.find("/AcroForm") == std::string::npos || withForm++ % step != 0) continue;
    TestProcess::TResult ours = RunTool("form " + Quote(file));
    TestProcess::TResult peer =
        TestProcess::Run("timeout 60 pdftk " + Quote(file) + " dump_data_fields_utf8 2>/dev/null");
    // A file that either program fails on, or that pdftk does not finish within 60 seconds, is
    // left out and not counted as compared.
    if (ours.Status != 0 || peer.Status != 0) continue;
    std::map<std::string, TListedField> mine = ParseOurs(ours.Out), theirs = ParsePdftk(peer.Out);
    if (theirs.empty() && mine.empty()) continue;
    // pdftk reads only what /Fields reaches; widgets outside it are fields
    // here as in qpdf (which names them), and bench/form_peers compares them.
    if (theirs.empty() &&
        TestProcess::Run("qpdf --json --json-key=acroform " + Quote(file) + " 2>&1 >/dev/null")
                .Out.find("not reachable from /AcroForm") != std::string::npos)
      continue;
    ++compared;
    SCOPED_TRACE(file);
    std::vector<std::string> names, peerNames;
    // A map iterates in key order, so both name lists come out sorted and can be compared
    // directly.
    for (const auto& [name, field] : mine) names.push_back(name);
    for (const auto& [name, field] : theirs) peerNames.push_back(name);
    if (names != peerNames && TestProcess::QpdfAvailable()) {
      // pdftk reads some forms otherwise (a radio group with a named kid, a
      // parent of widgets and fields, fields repeated in /Fields): then qpdf
      // reads the names as we do.
      std::vector<std::string> unnumbered;
      // "city (1)" and "city (2)" both become "city". QpdfNames gives each name once and sorted,
      // so this list needs the same treatment.
      for (const std::string& name : names) unnumbered.push_back(WithoutRepeatNumber(name));
      std::sort(unnumbered.begin(), unnumbered.end());
      unnumbered.erase(std::unique(unnumbered.begin(), unnumbered.end()), unnumbered.end());
      EXPECT_EQ(unnumbered, QpdfNames(file)) << "pdftk: " << testing::PrintToString(peerNames);
    } else {
      EXPECT_EQ(names, peerNames);
    }
    for (const auto& [name, field] : mine) {
      auto found = theirs.find(name);
      // Differences in the names were judged above; from here on, only fields that both programs
      // list are compared.
      if (found == theirs.end()) continue;
      EXPECT_EQ(PdftkKind(field.Kind), found->second.Kind) << name;
      if (field.Kind != "text") continue;
      // pdftk adds a kid widget's own value after the field's, and shows the
      // byte order mark of a UTF-8 text string as the Latin-1 letters of its bytes.
      std::string peer = Lines(found->second.Value), first = Lines(found->second.First);
      // Each of the three mark bytes EF BB BF was read as a Latin-1 letter and written as two
      // UTF-8 bytes, hence six bytes to remove.
      for (std::string* value : {&peer, &first})
        if (value->rfind("\xC3\xAF\xC2\xBB\xC2\xBF", 0) == 0) value->erase(0, 6);
      const std::string value = Lines(field.Value);
      EXPECT_TRUE(value == peer || value == first) << name << ": " << value << ", pdftk " << peer;
    }
  }
  // Guards against a run in which every file was skipped and nothing was tested.
  EXPECT_GT(compared, 0);
}
