/*
 * Checks the form model below a document's catalog: how the field tree is read, how values are
 * inherited and normalised, and what a change writes into the dictionaries. A test builds a
 * one-page PDF from object bodies, loads it through TFormFixture and finds fields by full name;
 * the field pointers are raw and belong to the loaded document. Expectations compare the model
 * with raw entries such as /V and /Fields, in places after a save and a reread. Two tests also
 * give the saved file to qpdf and pdftk where these can be run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/interactive_form.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/interactive/interactive_form_button_field.h"
#include "pdf/interactive/interactive_form_choice_field.h"
#include "pdf/interactive/interactive_form_text_field.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"

namespace {

// A one-page document whose form's /Fields is the value given; the objects
// are added as given; annots are the page's /Annots elements.
TBytes FormDocumentWithFields(const std::string& fieldsValue,
                              const std::vector<std::pair<int, std::string>>& objects,
                              const std::string& annots = {}, const std::string& formEntries = {}) {
  TPdfFileBuilder builder;
  // The value is inserted as it stands, without brackets, so that a test can make /Fields
  // something other than an array.
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields " + fieldsValue + " " +
                           formEntries + " >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [" + annots + "] >>");
  // Objects 1 to 3 are taken by the catalog, the page tree and the page, so callers number theirs
  // from 10 on.
  for (const auto& [number, body] : objects) builder.AddObject(number, body);
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  return builder.Bytes();
}

// The same with /Fields an array of the top-level fields given.
TBytes FormDocument(const std::string& fields,
                    const std::vector<std::pair<int, std::string>>& objects,
                    const std::string& annots = {}, const std::string& formEntries = {}) {
  return FormDocumentWithFields("[" + fields + "]", objects, annots, formEntries);
}

// Keeps a document together with a pointer to its form. Form belongs to the document's catalog:
// after ResetInteractiveForm it has to be fetched again, and field pointers from before must not
// be used.
struct TFormFixture {
  TdxPDFDocument Document;
  TdxPDFInteractiveForm* Form = nullptr;

  void Load(const TBytes& bytes) {
    Document.LoadFromBytes(bytes);
    Form = Document.Catalog()->InteractiveForm();
  }
  // Returns the first field with this full name, or null, which the tests check before use. Fields
  // without a name of their own are passed over because they answer with their parent's full name:
  // an unnamed kid of "person" is also called "person".
  TdxPDFInteractiveFormField* Find(const std::string& fullName) const {
    for (TdxPDFInteractiveFormField* field : Form->AllFields())
      if (field->FullName() == fullName && !field->Name().empty()) return field;
    return nullptr;
  }
};

// A widget dictionary on the page that is object 3. The entries come last and add what makes it a
// field, or a /Parent that does.
std::string Widget(const std::string& entries) {
  return "<< /Type /Annot /Subtype /Widget /Rect [10 10 100 30] /P 3 0 R " + entries + " >>";
}

// Both states share object 90, so a document using this must define that object.
const char* const kCheckAppearance = "/AP << /N << /Yes 90 0 R /Off 90 0 R >> >>";

// The saved bytes as a file for the peers; its path.
std::string WriteForPeers(const TBytes& saved, const std::string& name) {
  const std::string file = ::testing::TempDir() + name;
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before its path is handed to another process. A later call with the same name replaces
  // the file.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(saved.data()),
             static_cast<std::streamsize>(saved.size()));
  return file;
}

// qpdf's view of the saved form's fields (their full names in Out, warnings in Err).
TestProcess::TResult QpdfFields(const std::string& file) {
  return TestProcess::Run("qpdf --json=2 --json-key=acroform " + TestProcess::Quote(file));
}

}  // namespace

// One parent holds the type, flags, value, alignment and default appearance. Kid 11 has a name and
// a value of its own, while kid 12 has neither and must show what the parent has.
TEST(InteractiveFormTest, NamesFlagsAndValuesAreInheritedThroughTheTree) {
  TFormFixture fixture;
  fixture.Load(FormDocument(
      "10 0 R",
      {{10,
        "<< /FT /Tx /T (person) /Ff 1 /V (Ann) /Q 2 /DA (/Helv 0 Tf 0 g) /Kids [11 0 R 12 0 R] >>"},
       {11, Widget("/Parent 10 0 R /T (name) /V (Bob)")},
       {12, Widget("/Parent 10 0 R")}},
      "11 0 R 12 0 R"));
  TdxPDFInteractiveFormField* person = fixture.Find("person");
  TdxPDFInteractiveFormField* name = fixture.Find("person.name");
  ASSERT_NE(person, nullptr);
  ASSERT_NE(name, nullptr);
  ASSERT_EQ(person->Kids().size(), 2u);
  // Taken through Kids because Find passes over fields without a name. Having no /T, it adds
  // nothing to the full name, which stays "person".
  TdxPDFInteractiveFormField* unnamed = person->Kids()[1].get();
  EXPECT_EQ(unnamed->FullName(), "person");
  EXPECT_EQ(unnamed->EditValueText(), "Ann");
  EXPECT_EQ(name->EditValueText(), "Bob");
  // /Ff 1 is the read-only flag and is set on the parent alone.
  EXPECT_TRUE(name->ReadOnly());
  EXPECT_EQ(name->TextJustify(), tjRightJustified);
  EXPECT_EQ(name->FieldType(), ftText);
  EXPECT_EQ(name->TextState().FontName(), "Helv");
  // The /DA gives the size 0, which in PDF asks for an automatic size; the text state answers 12
  // for it.
  EXPECT_EQ(name->TextState().FontSize(), 12);
  ASSERT_NE(unnamed->Widget(), nullptr);
  EXPECT_NE(unnamed->WidgetPage(), nullptr);
  // Its own flag written as its own Ff; the parent keeps its read-only.
  name->SetReadOnly(false);
  EXPECT_FALSE(name->ReadOnly());
  EXPECT_TRUE(person->ReadOnly());
  // The 0 must be written out. If the entry were just removed, the default of -1 would come back
  // here, and the field would inherit the parent's 1 and be read-only again.
  EXPECT_EQ(name->Dictionary()->GetInteger("Ff", -1), 0);
}

TEST(InteractiveFormTest, HostileTreesLoadWhatTheyCan) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, std::string>> Objects;
    // The number of fields that must survive, counted over the whole tree and not just at its top.
    size_t Fields;
  };
  std::vector<std::pair<int, std::string>> deep;
  // A chain of 391 levels, n10 down to n399 with the leaf as object 400, which is cut at the depth
  // limit. The field at depth 0 counts as well, hence MaxFieldDepth + 1 fields.
  for (int i = 10; i < 400; ++i)
    deep.push_back(
        {i, "<< /T (n" + std::to_string(i) + ") /Kids [" + std::to_string(i + 1) + " 0 R] >>"});
  deep.push_back({400, "<< /FT /Tx /T (leaf) >>"});
  // In "cycle" the second field lists the first as its kid again. That link is dropped, but the
  // kid after it is still read, which makes a, b and c. In "parent cycle" the /Parent entries form
  // a ring as well, so climbing upwards has to end too.
  const TCase cases[] = {
      {"cycle",
       {{10, "<< /T (a) /Kids [11 0 R] >>"},
        {11, "<< /T (b) /Kids [10 0 R 12 0 R] >>"},
        {12, "<< /FT /Tx /T (c) >>"}},
       3},
      {"self", {{10, "<< /FT /Tx /T (a) /Kids [10 0 R] >>"}}, 1},
      {"parent cycle",
       {{10, "<< /FT /Tx /T (a) /Parent 11 0 R /Kids [11 0 R] >>"},
        {11, "<< /T (b) /Parent 10 0 R /Kids [10 0 R] >>"}},
       2},
      {"deep", deep, TdxPDFDocumentLimits::MaxFieldDepth + 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormFixture fixture;
    fixture.Load(FormDocument("10 0 R", c.Objects));
    EXPECT_EQ(fixture.Form->AllFields().size(), c.Fields);
    // Each case has at least one kid that is refused, and the form must count it and not drop it
    // silently.
    EXPECT_GT(fixture.Form->SkippedFieldCount(), 0);
    EXPECT_LE(fixture.Form->AllFields().size(), size_t(TdxPDFDocumentLimits::MaxFieldDepth + 1));
    // The names are not compared. The call matters because it needs a field's ancestors, and it
    // must come back even where the file's /Parent entries form a ring.
    for (TdxPDFInteractiveFormField* field : fixture.Form->AllFields()) field->FullName();
  }
}

TEST(InteractiveFormTest, TextValuesFollowMaxLenAndTrimming) {
  // A MaxLen of 0 sets no limit. Trimming comes before cutting: "  ab  " with a limit of 3 gives
  // "ab", whereas cutting first would leave "  a" and then "a". The last case has three characters
  // of two bytes each, of which two characters, four bytes, remain.
  struct TCase {
    int MaxLen;
    const char* Set;
    const char* Expected;
  } cases[] = {
      {5, "abcdefgh", "abcde"},
      {0, "abcdefgh", "abcdefgh"},
      {3, "  ab  ", "ab"},
      {2, "\xC3\xA9\xC3\xA8\xC3\xA0", "\xC3\xA9\xC3\xA8"},  // characters, not bytes
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Set);
    TFormFixture fixture;
    fixture.Load(FormDocument(
        "10 0 R", {{10, Widget("/FT /Tx /T (t) /MaxLen " + std::to_string(c.MaxLen))}}, "10 0 R"));
    auto* field = dynamic_cast<TdxPDFInteractiveFormTextField*>(fixture.Find("t"));
    ASSERT_NE(field, nullptr);
    field->SetText(c.Set);
    EXPECT_EQ(field->Text(), c.Expected);
    // The dictionary must hold the shortened text as well, since a save writes the dictionary.
    EXPECT_EQ(field->Dictionary()->GetTextString("V"), c.Expected);
  }
}

TEST(InteractiveFormTest, TextFieldEdits) {
  TFormFixture fixture;
  // 8192 is the Password flag. The value stays readable through Text, while the appearance gets
  // one asterisk for each of its six characters.
  fixture.Load(FormDocument(
      "10 0 R", {{10, Widget("/FT /Tx /T (t) /MaxLen 10 /Ff 8192 /V (abcdef)")}}, "10 0 R"));
  auto* field = dynamic_cast<TdxPDFInteractiveFormTextField*>(fixture.Find("t"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->InputType(), itPassword);
  EXPECT_EQ(field->AppearanceText(), "******");
  int changed = 0;
  field->OnEditValueChanged = [&](TdxPDFInteractiveFormField*) { ++changed; };
  // Setting the value the field already has is no change and raises no event.
  field->SetText("abcdef");
  EXPECT_EQ(changed, 0);
  // A smaller limit shortens the present value at once, "abcdef" to "abc", and that counts as a
  // change. With the set to "xy" below, the counter reaches 2.
  field->SetMaxLen(3);
  EXPECT_EQ(field->Text(), "abc");
  field->SetText("xy");
  EXPECT_EQ(changed, 2);
  bool refused = false;
  // The handler is asked before the value is stored and sees the old and the new text. Returning
  // false keeps the old one. The flag shows that it was called with the right pair, not merely
  // that nothing changed.
  field->OnEditValueChanging = [&](TdxPDFInteractiveFormField*, const std::string& oldText,
                                   const std::string& newText) {
    refused = oldText == "xy" && newText == "zz";
    return false;
  };
  field->SetText("zz");
  EXPECT_TRUE(refused);
  EXPECT_EQ(field->Text(), "xy");
  field->SetInputType(itPlainText);
  // Multi-line and password exclude each other, so choosing the password type below has to clear
  // the multi-line flag.
  field->SetMultiLine(true);
  field->SetInputType(itPassword);
  EXPECT_FALSE(field->MultiLine());
  // Read-only: a set is ignored, a reset (import) is not.
  field->OnEditValueChanging = nullptr;
  // The refusing handler has been removed just before, so from here on the read-only flag alone
  // decides whether a value is taken.
  field->SetReadOnly(true);
  field->SetText("no");
  EXPECT_EQ(field->Text(), "xy");
  field->SetExportEditValue("ok");
  EXPECT_EQ(field->Text(), "ok");
}

// What a choice field selects on loading depends on its flags: 2097152 is MultiSelect, 131072 is
// Combo, and 393216 is Combo with Edit (131072 + 262144). Two values in a single-select field are
// both dropped; the first is not kept. An editable combo box is the one case here that keeps a
// value outside its options.
TEST(InteractiveFormTest, ChoiceValuesAreNormalisedAgainstTheOptions) {
  struct TCase {
    const char* Name;
    const char* Entries;
    std::vector<std::string> Values;
  } cases[] = {
      {"single select with two values", "/Ff 0 /V [(a) (b)]", {}},
      {"multi select", "/Ff 2097152 /V [(a) (b)]", {"a", "b"}},
      {"value naming no option", "/Ff 0 /V (zz)", {}},
      {"case ignored", "/Ff 0 /V (A)", {"A"}},
      {"export value", "/Ff 0 /V (cx)", {"cx"}},
      {"editable combo keeps typed text", "/Ff 393216 /V (typed)", {"typed"}},
      {"combo without edit drops it", "/Ff 131072 /V (typed)", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormFixture fixture;
    // The third option is a pair: cx is the export value, which /V holds, and Cee is the text
    // shown to the user.
    fixture.Load(FormDocument(
        "10 0 R",
        {{10, Widget(std::string("/FT /Ch /T (c) /Opt [(a) (b) [(cx) (Cee)]] ") + c.Entries)}},
        "10 0 R"));
    auto* field = dynamic_cast<TdxPDFInteractiveFormChoiceField*>(fixture.Find("c"));
    ASSERT_NE(field, nullptr);
    // Matching ignores case, but the value keeps the spelling of the file: /V (A) selects option a
    // and is still returned as "A".
    EXPECT_EQ(field->SelectedValues(), c.Values);
    ASSERT_EQ(field->Items().size(), 3u);
    EXPECT_EQ(field->Items()[2].FValue, "Cee");
    // The lookup goes by the export value, also without regard to case, so "CX" finds the third
    // option, index 2.
    EXPECT_EQ(field->IndexOfExportValue("CX"), 2);
  }
}

TEST(InteractiveFormTest, ChoiceValuesAreWrittenWithTheirIndexes) {
  TFormFixture fixture;
  fixture.Load(FormDocument(
      "10 0 R", {{10, Widget("/FT /Ch /T (c) /Ff 2097152 /Opt [(a) (b) (c)]")}}, "10 0 R"));
  auto* field = dynamic_cast<TdxPDFInteractiveFormChoiceField*>(fixture.Find("c"));
  ASSERT_NE(field, nullptr);
  // Several values are passed as one string with line breaks between them. Here a and c are chosen
  // and b is skipped, so the indexes are 0 and 2.
  field->SetEditValue("a\r\nc");
  EXPECT_EQ(field->SelectedIndexes(), (std::vector<int>{0, 2}));
  TdxPDFArray* v = field->Dictionary()->GetArray("V");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Count(), 2);
  // /I holds the selected indexes and has to agree with /V, so it gets two elements as well.
  EXPECT_EQ(field->Dictionary()->GetArray("I")->Count(), 2);
  // The form of /V follows the mode: an array for the two values above, a plain string once the
  // field takes a single value.
  field->SetMultiSelect(false);
  field->SetEditValue("b");
  EXPECT_EQ(field->Dictionary()->GetTextString("V"), "b");
}

TEST(InteractiveFormTest, ButtonStates) {
  TFormFixture fixture;
  // The check box is field and widget in one dictionary, whereas the radio group keeps the value
  // in object 20 and has one widget for each kid. The "on" state of a button is named by its /AP
  // /N entries: Yes, One and Two.
  fixture.Load(FormDocument(
      "10 0 R 20 0 R",
      {{10, Widget(std::string("/FT /Btn /T (check) /V /Yes /AS /Yes ") + kCheckAppearance)},
       {20, "<< /FT /Btn /T (radio) /Ff 49152 /V /One /Kids [21 0 R 22 0 R] >>"},
       {21, Widget("/Parent 20 0 R /AS /One /AP << /N << /One 90 0 R /Off 90 0 R >> >>")},
       {22, Widget("/Parent 20 0 R /AS /Off /AP << /N << /Two 90 0 R /Off 90 0 R >> >>")},
       {90, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >> stream\n\nendstream"}},
      "10 0 R 21 0 R 22 0 R"));
  auto* check = dynamic_cast<TdxPDFInteractiveFormButtonField*>(fixture.Find("check"));
  auto* radio = dynamic_cast<TdxPDFInteractiveFormButtonField*>(fixture.Find("radio"));
  ASSERT_NE(check, nullptr);
  ASSERT_NE(radio, nullptr);
  EXPECT_EQ(check->FieldType(), ftCheckBox);
  EXPECT_EQ(radio->FieldType(), ftRadioGroup);
  EXPECT_EQ(check->OnStateName(), "Yes");
  EXPECT_EQ(radio->OnStateName(), "One");
  int changed = 0;
  check->OnEditValueChanged = [&](TdxPDFInteractiveFormField*) { ++changed; };
  // State names are compared without regard to case, so "yes" is the present state "Yes" and no
  // event is raised.
  check->SetState("yes");
  EXPECT_EQ(changed, 0);
  // An empty state means off. The model, the widget's shown appearance and /V must then all say
  // "Off", or readers would disagree about the box.
  check->SetState("");
  EXPECT_EQ(check->State(), "Off");
  EXPECT_EQ(check->Widget()->AppearanceName(), "Off");
  EXPECT_EQ(check->Dictionary()->GetString("V"), "Off");

  // Choosing one button must switch the other off, so both widgets are checked: the first goes
  // from One to Off.
  radio->SetState("Two");
  EXPECT_EQ(radio->State(), "Two");
  EXPECT_EQ(radio->Kids()[0]->Widget()->AppearanceName(), "Off");
  EXPECT_EQ(radio->Kids()[1]->Widget()->AppearanceName(), "Two");
  // No kid has a state "Nine" and the group is showing "Two", so the set turns the whole group off
  // and "Nine" is not stored.
  radio->SetState("Nine");
  EXPECT_EQ(radio->State(), "Off");
  EXPECT_EQ(radio->Kids()[1]->Widget()->AppearanceName(), "Off");
  EXPECT_EQ(radio->Value(), "Off");
}

// /Fields names the two buttons and not their parent, object 10. Both lead up to the same parent,
// which must be read once and hold them both; as separate top-level fields they would have neither
// the name nor the value.
TEST(InteractiveFormTest, AKidListedInFieldsIsReadWithItsParent) {
  TFormFixture fixture;
  fixture.Load(FormDocument(
      "11 0 R 12 0 R",
      {{10, "<< /FT /Btn /Ff 49152 /T (veg) /V /B /Kids [11 0 R 12 0 R] >>"},
       {11, Widget("/Parent 10 0 R /AS /Off /AP << /N << /A 90 0 R /Off 90 0 R >> >>")},
       {12, Widget("/Parent 10 0 R /AS /B /AP << /N << /B 90 0 R /Off 90 0 R >> >>")},
       {90, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >> stream\n\nendstream"}},
      "11 0 R 12 0 R"));
  ASSERT_EQ(fixture.Form->Fields().size(), 1u);
  EXPECT_EQ(fixture.Form->Fields()[0]->FullName(), "veg");
  EXPECT_EQ(fixture.Form->Fields()[0]->Kids().size(), 2u);
  EXPECT_EQ(fixture.Form->Fields()[0]->EditValueText(), "B");
}

TEST(InteractiveFormTest, TextValuesAreOneStringWithTheirLineBreaks) {
  TFormFixture fixture;
  // The hexadecimal string is EF BB BF, the UTF-8 byte order mark, followed by 61 62 63, which is
  // "abc". The mark must not become part of the text. 4096 is the Multiline flag.
  fixture.Load(FormDocument("10 0 R", {{10, Widget("/FT /Tx /T (t) /Ff 4096 /V <EFBBBF616263>")}},
                            "10 0 R"));
  auto* field = dynamic_cast<TdxPDFInteractiveFormTextField*>(fixture.Find("t"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Text(), "abc");  // UTF-8 after its byte order mark
  field->SetText("one\ntwo");
  EXPECT_EQ(field->Text(), "one\ntwo");
  EXPECT_EQ(field->Dictionary()->GetTextString("V"), "one\ntwo");
}

TEST(InteractiveFormTest, XFAPacketsAreKeptAsOneText) {
  TFormFixture fixture;
  // /XFA is an array of pairs, a packet name followed by its stream. The streams' contents are put
  // together in array order, and the names (a) and (b) do not appear in the result.
  fixture.Load(FormDocument("10 0 R",
                            {{10, Widget("/FT /Tx /T (t)")},
                             {40, "<< /Length 3 >> stream\nabc\nendstream"},
                             {41, "<< /Length 3 >> stream\ndef\nendstream"}},
                            "10 0 R", "/XFA [(a) 40 0 R (b) 41 0 R]"));
  EXPECT_EQ(fixture.Form->XFAForm().Content, "abc\\ndef");
}

// Fields /Fields does not lead to are read as other readers take them: kids
// whose parent lacks /Kids under that parent, widgets only the pages list
// (also when /Fields is no array) with the tree above them.
TEST(InteractiveFormTest, FieldsOutsideTheFieldsArrayAreFound) {
  // Object 10 has no /Kids, so its buttons are tied to it by their /Parent alone. Object 30 lists
  // its kid, and object 40 has a name but no /FT, neither its own nor inherited.
  const std::vector<std::pair<int, std::string>> objects = {
      {10, "<< /FT /Btn /Ff 49152 /T (veg) /V /B >>"},
      {11, Widget("/Parent 10 0 R /AS /Off /AP << /N << /A 90 0 R /Off 90 0 R >> >>")},
      {12, Widget("/Parent 10 0 R /AS /B /AP << /N << /B 90 0 R /Off 90 0 R >> >>")},
      {20, Widget("/FT /Tx /T (text) /V (hi)")},
      {30, "<< /T (group) /Kids [31 0 R] >>"},
      {31, Widget("/FT /Tx /T (inner) /Parent 30 0 R /V (x)")},
      {40, Widget("/T (untyped)")},
      {90, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >> stream\n\nendstream"}};
  // The page lists the five widgets, which is the last way to reach them when /Fields leads
  // nowhere.
  const std::string annots = "11 0 R 12 0 R 20 0 R 31 0 R 40 0 R";
  struct TCase {
    const char* Name;
    const char* Fields;
  };
  // The four cases differ in how much /Fields reveals, from nearly everything to nothing, and the
  // same fields must come out of each. "[12 0 R]" reaches the second button alone; its sibling 11
  // has to be found through the page.
  const TCase cases[] = {{"kids listed, parent without kids", "[11 0 R 12 0 R 20 0 R 30 0 R]"},
                         {"fields no array", "/potato"},
                         {"empty fields", "[]"},
                         {"only one listed", "[12 0 R]"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormFixture fixture;
    fixture.Load(FormDocumentWithFields(c.Fields, objects, annots));
    auto* veg = fixture.Find("veg");
    ASSERT_NE(veg, nullptr);
    EXPECT_EQ(veg->FieldType(), ftRadioGroup);
    ASSERT_EQ(veg->Kids().size(), 2u);
    EXPECT_EQ(veg->EditValueText(), "B");
    // A kid found by way of its parent still has to be matched with the page that shows it.
    for (const auto& kid : veg->Kids()) EXPECT_NE(kid->WidgetPage(), nullptr);
    ASSERT_NE(fixture.Find("text"), nullptr);
    EXPECT_EQ(fixture.Find("text")->EditValueText(), "hi");
    ASSERT_NE(fixture.Find("group.inner"), nullptr);
    EXPECT_EQ(fixture.Find("untyped"), nullptr);  // no kind: no field
    // Fields recovered from outside /Fields are not counted as skipped.
    EXPECT_EQ(fixture.Form->SkippedFieldCount(), 0);
  }
  // A kid deleted from a parent that does not list its kids: the other stays.
  TFormFixture fixture;
  fixture.Load(FormDocumentWithFields(cases[0].Fields, objects, annots));
  auto* veg = fixture.Find("veg");
  ASSERT_NE(veg, nullptr);
  // The parent has no /Kids from which the kid could be taken out, so the deletion has to cut the
  // other links to it.
  fixture.Form->Delete(veg->Kids()[0].get(), false);
  // Drops the model so that the form is read again from the dictionaries. If the page or /Fields
  // still led to the deleted button, it would be recovered here and the group would have two kids
  // again. The pointers taken before, veg among them, are not used after this.
  fixture.Document.Catalog()->ResetInteractiveForm();
  fixture.Form = fixture.Document.Catalog()->InteractiveForm();
  ASSERT_NE(fixture.Find("veg"), nullptr);
  EXPECT_EQ(fixture.Find("veg")->Kids().size(), 1u);
}

// A field read from a widget /Fields does not reach goes into /Fields (its
// top-most field; /Fields made anew when it is no array) once its value
// changes, so that readers following /Fields alone (qpdf, pdftk) find it in
// the saved file; a save without changes leaves /Fields as it was, and so
// does a recovered field that keeps its value ("veg" unless listed).
TEST(InteractiveFormTest, AChangedFieldOutsideTheFieldsArrayIsListedWhenSaved) {
  // Unlike in the test before, object 10 lists its kid, so the cases differ only in what /Fields
  // lists.
  const std::vector<std::pair<int, std::string>> objects = {
      {10, "<< /FT /Btn /Ff 49152 /T (veg) /V /B /Kids [11 0 R] >>"},
      {11, Widget("/Parent 10 0 R /AS /B /AP << /N << /B 90 0 R /Off 90 0 R >> >>")},
      {20, Widget("/FT /Tx /T (text) /V (hi)")},
      {30, "<< /T (group) /Kids [31 0 R] >>"},
      {31, Widget("/FT /Tx /T (inner) /Parent 30 0 R /V (x)")},
      {90, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >> stream\n\nendstream"}};
  const std::string annots = "11 0 R 20 0 R 31 0 R";
  auto save = [](TdxPDFDocument& document) {
    TMemoryStream stream;
    document.SaveToStream(stream);
    return stream.Bytes();
  };
  // The names of the saved form's /Fields elements.
  auto listed = [](const TBytes& bytes) {
    // Looks at the elements of /Fields themselves and not at the form model, which would also
    // return the fields recovered from the page and so hide the difference being tested.
    TdxPDFDocument document;
    document.LoadFromBytes(bytes);
    std::vector<std::string> names;
    for (TdxPDFDictionary* field : document.Catalog()->GetFields())
      names.push_back(TdxPDFNavigationUtils::GetText(document.Repository(), field, "T"));
    return names;
  };
  struct TCase {
    const char* Fields;
    // The names expected in /Fields after a save without a change and after both fields were
    // changed.
    std::vector<std::string> Unchanged, Changed;
  };
  // A change to "group.inner" lists "group", the top of its tree, not the inner field. In the last
  // case "text" is listed already and must not be added a second time.
  const TCase cases[] = {{"[10 0 R]", {"veg"}, {"veg", "text", "group"}},
                         {"[]", {}, {"text", "group"}},
                         {"/potato", {}, {"text", "group"}},
                         {"[10 0 R 20 0 R]", {"veg", "text"}, {"veg", "text", "group"}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fields);
    TFormFixture fixture;
    fixture.Load(FormDocumentWithFields(c.Fields, objects, annots));
    EXPECT_EQ(listed(save(fixture.Document)), c.Unchanged);
    // A value set to what it is already changes nothing.
    fixture.Find("text")->SetEditValue("hi");
    EXPECT_EQ(listed(save(fixture.Document)), c.Unchanged);
    fixture.Find("text")->SetEditValue("changed");
    fixture.Find("group.inner")->SetEditValue("y");
    const TBytes saved = save(fixture.Document);
    EXPECT_EQ(listed(saved), c.Changed);
    // Read again, each field once, with its new value.
    TFormFixture reread;
    reread.Load(saved);
    // The three are veg, text and group. Where veg is not in /Fields it is recovered from the page
    // again; a field both listed and recovered would raise the count.
    ASSERT_EQ(reread.Form->Fields().size(), 3u);
    ASSERT_NE(reread.Find("text"), nullptr);
    EXPECT_EQ(reread.Find("text")->EditValueText(), "changed");
    ASSERT_NE(reread.Find("group.inner"), nullptr);
    EXPECT_EQ(reread.Find("group.inner")->EditValueText(), "y");
    // The peers that read /Fields alone see the fields.
    const std::string file = WriteForPeers(saved, "qv_listed_fields.pdf");
    if (TestProcess::QpdfAvailable()) {
      // qpdf reports fields that /Fields does not lead to as not reachable. The warning is
      // therefore expected in just those cases where the unchanged "veg" is still unlisted.
      TestProcess::TResult qpdf = QpdfFields(file);
      EXPECT_NE(qpdf.Out.find("\"fullname\": \"text\""), std::string::npos) << qpdf.Out;
      EXPECT_NE(qpdf.Out.find("\"fullname\": \"group.inner\""), std::string::npos);
      // Only "veg" stays outside /Fields when it was.
      const bool vegListed =
          std::find(c.Changed.begin(), c.Changed.end(), "veg") != c.Changed.end();
      EXPECT_EQ(qpdf.Err.find("not reachable") == std::string::npos, vegListed) << qpdf.Err;
    }
    TestProcess::TResult pdftk =
        TestProcess::Run("pdftk " + TestProcess::Quote(file) + " dump_data_fields 2>/dev/null");
    // A status other than 0, as when pdftk is not installed, skips these checks and does not fail
    // the test.
    if (pdftk.Status == 0) {
      EXPECT_NE(pdftk.Out.find("FieldName: text\n"), std::string::npos) << pdftk.Out;
      EXPECT_NE(pdftk.Out.find("FieldName: group.inner\n"), std::string::npos);
      EXPECT_NE(pdftk.Out.find("FieldValue: changed\n"), std::string::npos);
    }
  }
}

// Kids that name a parent without /Kids are read under it; once one of them
// changes, the parent lists them in a /Kids of its own, so that readers going
// down from /Fields (qpdf, pdftk) reach the kids and their widgets in the
// saved file; a save without changes leaves the parent as it was.
TEST(InteractiveFormTest, AParentWithoutKidsListsThemWhenOneChanges) {
  // The parent has the type and the value but no /Kids. Both widgets name it as their /Parent and
  // inherit "hello" from it.
  const std::vector<std::pair<int, std::string>> objects = {
      {10, "<< /FT /Tx /T (group) /V (hello) >>"},
      {11, Widget("/Parent 10 0 R /T (a)")},
      {12, Widget("/Parent 10 0 R /T (b)")}};
  auto save = [](TdxPDFDocument& document) {
    TMemoryStream stream;
    document.SaveToStream(stream);
    return stream.Bytes();
  };
  // True when the group can be found and its dictionary holds a real /Kids array. The model alone
  // would not tell, as it has kids in either case.
  auto hasKids = [](const TBytes& bytes) {
    TFormFixture reread;
    reread.Load(bytes);
    return reread.Find("group") && reread.Find("group")->Dictionary()->GetArray("Kids");
  };
  // With "[10 0 R]" the parent is listed and lacks only its /Kids; with "[]" the change has to add
  // the parent to /Fields as well.
  for (const char* fields : {"[10 0 R]", "[]"}) {
    SCOPED_TRACE(fields);
    TFormFixture fixture;
    fixture.Load(FormDocumentWithFields(fields, objects, "11 0 R 12 0 R"));
    ASSERT_NE(fixture.Find("group.a"), nullptr);
    EXPECT_FALSE(hasKids(save(fixture.Document)));
    fixture.Find("group.a")->SetEditValue("X");
    const TBytes saved = save(fixture.Document);
    EXPECT_TRUE(hasKids(saved));
    TFormFixture reread;
    reread.Load(saved);
    ASSERT_EQ(reread.Form->Fields().size(), 1u);
    // Both kids must be listed although just one was changed. With "a" alone in the new /Kids, "b"
    // would be lost to readers that go down from /Fields.
    ASSERT_EQ(reread.Form->Fields()[0]->Kids().size(), 2u);
    ASSERT_NE(reread.Find("group.a"), nullptr);
    EXPECT_EQ(reread.Find("group.a")->EditValueText(), "X");
    ASSERT_NE(reread.Find("group.b"), nullptr);
    // "b" still inherits the parent's value, so the "X" must have been written to "a" itself and
    // not to the parent.
    EXPECT_EQ(reread.Find("group.b")->EditValueText(), "hello");
    for (const auto& kid : reread.Form->Fields()[0]->Kids()) EXPECT_NE(kid->WidgetPage(), nullptr);
    const std::string file = WriteForPeers(saved, "qv_parent_without_kids.pdf");
    if (TestProcess::QpdfAvailable()) {
      TestProcess::TResult qpdf = QpdfFields(file);
      EXPECT_NE(qpdf.Out.find("\"fullname\": \"group.a\""), std::string::npos) << qpdf.Out;
      EXPECT_NE(qpdf.Out.find("\"fullname\": \"group.b\""), std::string::npos);
      EXPECT_EQ(qpdf.Err.find("not reachable"), std::string::npos) << qpdf.Err;
      // qpdf ends with 0 only if it finds neither errors nor warnings in the file.
      EXPECT_EQ(TestProcess::Run("qpdf --check " + TestProcess::Quote(file)).Status, 0);
    }
    TestProcess::TResult pdftk =
        TestProcess::Run("pdftk " + TestProcess::Quote(file) + " dump_data_fields 2>/dev/null");
    if (pdftk.Status == 0) {
      EXPECT_NE(pdftk.Out.find("FieldName: group.a\n"), std::string::npos) << pdftk.Out;
      EXPECT_NE(pdftk.Out.find("FieldValue: X\n"), std::string::npos);
      EXPECT_NE(pdftk.Out.find("FieldName: group.b\n"), std::string::npos);
    }
  }
}

// A radio group shows what its kids show when /V is missing or names no
// kid's state; nothing is written until the value is set.
TEST(InteractiveFormTest, RadioValueFollowsTheKidsWhenTheValueNamesNoState) {
  // Value is the group's /V, empty for none, and the two states are the /AS of the kids. Repaired
  // marks the cases where the state shown comes from a kid and differs from what /V holds.
  struct TCase {
    const char* Value;
    const char* FirstState;
    const char* SecondState;
    const char* Expected;
    bool Repaired;
  };
  // The first kid has an appearance for One and the second for Two. If /V names a state of the
  // group or Off, it wins over what the kids show. With no /V and the kids at Three and Two, the
  // result is Two, because Three has no appearance. "/Nine" with both kids off stays Nine, as
  // there is nothing to replace it.
  const TCase cases[] = {
      {"", "/Off", "/Two", "Two", true},
      {"/Nine", "/One", "/Off", "One", true},
      {"/Nine", "/Off", "/Off", "Nine", false},
      {"/One", "/Off", "/Two", "One", false},
      {"/Off", "/Off", "/Two", "Off", false},
      {"", "/Three", "/Two", "Two", true},
      {"/Three", "/Three", "/Two", "Three", false},
      {"", "/Off", "/Off", "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Value) + c.FirstState + c.SecondState);
    // An empty value leaves the /V entry out altogether; it does not write an empty name.
    const std::string value = *c.Value ? std::string("/V ") + c.Value : std::string();
    TFormFixture fixture;
    fixture.Load(FormDocument(
        "20 0 R",
        {{20, "<< /FT /Btn /T (radio) /Ff 49152 " + value + " /Kids [21 0 R 22 0 R] >>"},
         {21, Widget(std::string("/Parent 20 0 R /AS ") + c.FirstState +
                     " /AP << /N << /One 90 0 R /Off 90 0 R >> >>")},
         {22, Widget(std::string("/Parent 20 0 R /AS ") + c.SecondState +
                     " /AP << /N << /Two 90 0 R /Off 90 0 R >> >>")},
         {90,
          "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >> stream\n\nendstream"}},
        "21 0 R 22 0 R"));
    auto* radio = dynamic_cast<TdxPDFInteractiveFormButtonField*>(fixture.Find("radio"));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->State(), c.Expected);
    // Reading must not repair the file: /V is still what was loaded, even where State answers
    // differently. Adding 1 to the pointer skips the slash of the name.
    EXPECT_EQ(radio->Dictionary()->GetString("V"), *c.Value ? std::string(c.Value + 1) : "");
    // Setting the value shown writes it when it was taken from the kids.
    if (*c.Expected) radio->SetState(c.Expected);
    // With /V /Nine and the first kid at One, State was already "One", yet the set has to write
    // it, so /V goes from Nine to One. Where nothing was repaired, setting the value shown leaves
    // /V as it was.
    EXPECT_EQ(radio->Dictionary()->GetString("V"),
              c.Repaired ? std::string(c.Expected) : std::string(*c.Value ? c.Value + 1 : ""));
    // Picks a state that differs from the present one, so that the set below is a real change. The
    // std::string makes the comparison one of characters and not of pointers.
    const std::string other = c.Expected == std::string("One") ? "Two" : "One";
    radio->SetState(other);
    EXPECT_EQ(radio->State(), other);
    EXPECT_EQ(radio->Dictionary()->GetString("V"), other);
    // Whatever the file said at first, after a real change exactly one kid shows its own state and
    // the other is off.
    EXPECT_EQ(radio->Kids()[0]->Widget()->AppearanceName(), other == "One" ? "One" : "Off");
    EXPECT_EQ(radio->Kids()[1]->Widget()->AppearanceName(), other == "Two" ? "Two" : "Off");
  }
}

// A state a kid shows without an appearance for it is still a state of the
// group: resetting to it must not turn the group off.
TEST(InteractiveFormTest, RadioResetsToADefaultAKidShowsWithoutAnAppearance) {
  TFormFixture fixture;
  // The first kid is at /AS /Three but has appearances for One and Off alone, and /DV names that
  // same Three.
  fixture.Load(FormDocument(
      "20 0 R",
      {{20, "<< /FT /Btn /T (radio) /Ff 49152 /V /Two /DV /Three /Kids [21 0 R 22 0 R] >>"},
       {21, Widget("/Parent 20 0 R /AS /Three /AP << /N << /One 90 0 R /Off 90 0 R >> >>")},
       {22, Widget("/Parent 20 0 R /AS /Two /AP << /N << /Two 90 0 R /Off 90 0 R >> >>")},
       {90, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >> stream\n\nendstream"}},
      "21 0 R 22 0 R"));
  auto* radio = dynamic_cast<TdxPDFInteractiveFormButtonField*>(fixture.Find("radio"));
  ASSERT_NE(radio, nullptr);
  EXPECT_EQ(radio->State(), "Two");
  // The reset has to recognise Three as a state of the group while the kid's /AS still shows it.
  // Taken for an unknown name, it would turn the group off, as setting "Nine" does in
  // ButtonStates.
  radio->ResetEditValue();
  EXPECT_EQ(radio->State(), "Three");
  EXPECT_EQ(radio->Dictionary()->GetString("V"), "Three");
}

// A generated appearance names only what its own resources hold, and holds
// the DA's font under the DA's name, also when that font is only in /DR.
TEST(InteractiveFormTest, GeneratedAppearancesHoldWhatTheirContentNames) {
  struct TCase {
    const char* Field;
    const char* Set;
  };
  // One field for each kind of generated appearance. The /DA strings differ on purpose: "text"
  // also selects a colour space, "list" a graphics state, "combo" a font written directly into
  // /DR, and "radio" the ZapfDingbats font.
  const TCase cases[] = {{"text", "Hello"}, {"combo", "b"}, {"list", "a"}, {"radio", "On"}};
  TFormFixture fixture;
  fixture.Load(FormDocument(
      "10 0 R 11 0 R 12 0 R 13 0 R",
      {{10, Widget("/FT /Tx /T (text) /DA (/Helv 12 Tf /CS0 cs 0 0 1 sc)")},
       {11, Widget("/FT /Ch /Ff 131072 /T (combo) /Opt [(a) (b)] /DA (/F1 0 Tf 0 g)")},
       {12, Widget("/FT /Ch /T (list) /Opt [(a) (b)] /DA (/Helv 9 Tf /GS0 gs 0 g)")},
       {13, Widget("/FT /Btn /Ff 49152 /T (radio) /AS /Off /DA (/ZaDb 0 Tf 0 g) "
                   "/AP << /N << /On 90 0 R /Off 90 0 R >> >>")},
       {20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
       {90, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >> stream\n\nendstream"}},
      "10 0 R 11 0 R 12 0 R 13 0 R",
      "/DR << /Font << /Helv 20 0 R /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> "
      "/ZaDb << /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >> >> "
      "/ColorSpace << /CS0 /DeviceRGB >> /ExtGState << /GS0 << /CA 0.5 >> >> >>"));
  // Content operators that take a resource name, with the category of /Resources in which that
  // name has to be found.
  const std::vector<std::pair<std::string, std::string>> categories = {
      {"Tf", "Font"},      {"cs", "ColorSpace"}, {"CS", "ColorSpace"},
      {"gs", "ExtGState"}, {"Do", "XObject"},    {"sh", "Shading"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Field);
    TdxPDFInteractiveFormField* field = fixture.Find(c.Field);
    ASSERT_NE(field, nullptr);
    field->SetEditValue(c.Set);
    // Radio buttons keep the file's states unless asked to draw their own.
    if (field->FieldType() == ftRadioGroup) {
      ASSERT_TRUE(field->UpdateAppearance(true));
    }
    TdxPDFDocumentRepository* repository = field->GetRepository();
    // An entry may hold the object itself or a reference to it, so it is resolved before the type
    // is tested.
    auto resolve = [&](TdxPDFDictionary* dictionary, const char* key) {
      return TdxPDFNavigationUtils::Resolve(repository, dictionary->GetValue(key));
    };
    auto* appearance = PDFCast<TdxPDFDictionary>(resolve(field->Widget()->Dictionary(), "AP"));
    ASSERT_NE(appearance, nullptr);
    // /N is a single stream for the text and choice fields, but a dictionary with one stream for
    // each state for the button. Both shapes are gathered here so that the same checks run on
    // them.
    std::vector<TdxPDFStream*> forms;
    TdxPDFBase* normal = resolve(appearance, "N");
    if (auto* form = PDFCast<TdxPDFStream>(normal))
      forms.push_back(form);
    else if (auto* states = PDFCast<TdxPDFDictionary>(normal))
      for (const char* state : {"On", "Off"})
        if (auto* stateForm = PDFCast<TdxPDFStream>(resolve(states, state)))
          forms.push_back(stateForm);
    ASSERT_FALSE(forms.empty());
    for (TdxPDFStream* form : forms) {
      auto* resources = PDFCast<TdxPDFDictionary>(resolve(form->Dictionary(), "Resources"));
      ASSERT_NE(resources, nullptr);
      const std::string daFont = field->TextState().FontName();
      auto* fonts = PDFCast<TdxPDFDictionary>(resolve(resources, "Font"));
      ASSERT_NE(fonts, nullptr);
      // The font must be found under the very name the /DA uses, since the generated content
      // refers to it by that name.
      EXPECT_TRUE(fonts->Contains(daFont)) << daFont;
      // Every name operand of a resource operator is in its category.
      const TBytes data = form->UncompressedData();
      const std::string content(data.begin(), data.end());
      std::vector<std::string> tokens;
      for (size_t i = 0; i < content.size();) {
        if (std::isspace(static_cast<unsigned char>(content[i]))) {
          ++i;
          continue;
        }
        // Starting one past i gives a token at least one character and keeps its own leading slash
        // from ending it. A later slash does end it, so "/A/B" becomes two tokens.
        size_t end = i + 1;
        while (end < content.size() && !std::isspace(static_cast<unsigned char>(content[end])) &&
               content[end] != '/')
          ++end;
        tokens.push_back(content.substr(i, end - i));
        i = end;
      }
      // Writing i + 1 < size and not i < size - 1 keeps the condition right for an empty list,
      // where the unsigned subtraction would wrap around.
      for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i][0] != '/') continue;
        for (const auto& [op, category] : categories) {
          // The operator follows the name directly, except for Tf, where the size stands between
          // them. For "/Helv 12 Tf" next moves from 12 to Tf, and the bound i + 2 allows no more
          // than that one step.
          size_t next = i + 1;
          while (op == "Tf" && next < tokens.size() && tokens[next][0] != '/' &&
                 tokens[next] != "Tf" && next < i + 2)
            ++next;
          if (next >= tokens.size() || tokens[next] != op) continue;
          // A missing category gives null and fails the check just as a missing name does. The
          // resource keys are without the slash, hence substr(1).
          auto* list = PDFCast<TdxPDFDictionary>(resolve(resources, category.c_str()));
          EXPECT_TRUE(list && list->Contains(tokens[i].substr(1)))
              << tokens[i] << " " << op << " in\n"
              << content;
        }
      }
    }
  }
}
