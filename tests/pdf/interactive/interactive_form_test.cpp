#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_limits.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/interactive_form.h"
#include "pdf/interactive/interactive_form_button_field.h"
#include "pdf/interactive/interactive_form_choice_field.h"
#include "pdf/interactive/interactive_form_field_kinds.h"
#include "pdf/interactive/interactive_form_text_field.h"
#include "tests/support/pdf_file_builder.h"

namespace {

// A one-page document whose form lists the top-level fields given; the
// objects are added as given; annots are the page's /Annots elements.
TBytes FormDocument(const std::string& fields,
                    const std::vector<std::pair<int, std::string>>& objects,
                    const std::string& annots = {}, const std::string& formEntries = {}) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] " +
                           formEntries + " >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [" + annots + "] >>");
  for (const auto& [number, body] : objects) builder.AddObject(number, body);
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  return builder.Bytes();
}

struct TFormFixture {
  TdxPDFDocument Document;
  TdxPDFInteractiveForm* Form = nullptr;

  void Load(const TBytes& bytes) {
    TdxPDFInteractiveFormFieldKinds::Register();
    Document.LoadFromBytes(bytes);
    Form = Document.Catalog()->InteractiveForm();
  }
  TdxPDFInteractiveFormField* Find(const std::string& fullName) const {
    for (TdxPDFInteractiveFormField* field : Form->AllFields())
      if (field->FullName() == fullName && !field->Name().empty()) return field;
    return nullptr;
  }
};

std::string Widget(const std::string& entries) {
  return "<< /Type /Annot /Subtype /Widget /Rect [10 10 100 30] /P 3 0 R " + entries + " >>";
}

const char* const kCheckAppearance = "/AP << /N << /Yes 90 0 R /Off 90 0 R >> >>";

}  // namespace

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
  TdxPDFInteractiveFormField* unnamed = person->Kids()[1].get();
  EXPECT_EQ(unnamed->FullName(), "person");
  EXPECT_EQ(unnamed->EditValueText(), "Ann");
  EXPECT_EQ(name->EditValueText(), "Bob");
  EXPECT_TRUE(name->ReadOnly());
  EXPECT_EQ(name->TextJustify(), tjRightJustified);
  EXPECT_EQ(name->FieldType(), ftText);
  EXPECT_EQ(name->TextState().FontName(), "Helv");
  EXPECT_EQ(name->TextState().FontSize(), 12);
  ASSERT_NE(unnamed->Widget(), nullptr);
  EXPECT_NE(unnamed->WidgetPage(), nullptr);
  // Its own flag written as its own Ff; the parent keeps its read-only.
  name->SetReadOnly(false);
  EXPECT_FALSE(name->ReadOnly());
  EXPECT_TRUE(person->ReadOnly());
  EXPECT_EQ(name->Dictionary()->GetInteger("Ff", -1), 0);
}

TEST(InteractiveFormTest, HostileTreesLoadWhatTheyCan) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, std::string>> Objects;
    size_t Fields;
  };
  std::vector<std::pair<int, std::string>> deep;
  for (int i = 10; i < 400; ++i)
    deep.push_back(
        {i, "<< /T (n" + std::to_string(i) + ") /Kids [" + std::to_string(i + 1) + " 0 R] >>"});
  deep.push_back({400, "<< /FT /Tx /T (leaf) >>"});
  const TCase cases[] = {
      {"cycle",
       {{10, "<< /T (a) /Kids [11 0 R] >>"},
        {11, "<< /T (b) /Kids [10 0 R 12 0 R] >>"},
        {12, "<< /FT /Tx /T (c) >>"}},
       3},
      {"self", {{10, "<< /FT /Tx /T (a) /Kids [10 0 R] >>"}}, 1},
      {"deep", deep, TdxPDFLimits::MaxFieldDepth + 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormFixture fixture;
    fixture.Load(FormDocument("10 0 R", c.Objects));
    EXPECT_EQ(fixture.Form->AllFields().size(), c.Fields);
    EXPECT_GT(fixture.Form->SkippedFieldCount(), 0);
    for (TdxPDFInteractiveFormField* field : fixture.Form->AllFields()) field->FullName();
  }
}

TEST(InteractiveFormTest, TextValuesFollowMaxLenAndTrimming) {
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
    EXPECT_EQ(field->Dictionary()->GetTextString("V"), c.Expected);
  }
}

TEST(InteractiveFormTest, TextFieldEdits) {
  TFormFixture fixture;
  fixture.Load(FormDocument(
      "10 0 R", {{10, Widget("/FT /Tx /T (t) /MaxLen 10 /Ff 8192 /V (abcdef)")}}, "10 0 R"));
  auto* field = dynamic_cast<TdxPDFInteractiveFormTextField*>(fixture.Find("t"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->InputType(), itPassword);
  EXPECT_EQ(field->AppearanceText(), "******");
  int changed = 0;
  field->OnEditValueChanged = [&](TdxPDFInteractiveFormField*) { ++changed; };
  field->SetText("abcdef");
  EXPECT_EQ(changed, 0);
  field->SetMaxLen(3);
  EXPECT_EQ(field->Text(), "abc");
  field->SetText("xy");
  EXPECT_EQ(changed, 2);
  bool refused = false;
  field->OnEditValueChanging = [&](TdxPDFInteractiveFormField*, const std::string& oldText,
                                   const std::string& newText) {
    refused = oldText == "xy" && newText == "zz";
    return false;
  };
  field->SetText("zz");
  EXPECT_TRUE(refused);
  EXPECT_EQ(field->Text(), "xy");
  field->SetInputType(itPlainText);
  field->SetMultiLine(true);
  field->SetInputType(itPassword);
  EXPECT_FALSE(field->MultiLine());
  // Read-only: a set is ignored, a reset (import) is not.
  field->OnEditValueChanging = nullptr;
  field->SetReadOnly(true);
  field->SetText("no");
  EXPECT_EQ(field->Text(), "xy");
  field->SetExportEditValue("ok");
  EXPECT_EQ(field->Text(), "ok");
}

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
    fixture.Load(FormDocument(
        "10 0 R",
        {{10, Widget(std::string("/FT /Ch /T (c) /Opt [(a) (b) [(cx) (Cee)]] ") + c.Entries)}},
        "10 0 R"));
    auto* field = dynamic_cast<TdxPDFInteractiveFormChoiceField*>(fixture.Find("c"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->SelectedValues(), c.Values);
    ASSERT_EQ(field->Items().size(), 3u);
    EXPECT_EQ(field->Items()[2].FValue, "Cee");
    EXPECT_EQ(field->IndexOfExportValue("CX"), 2);
  }
}

TEST(InteractiveFormTest, ChoiceValuesAreWrittenWithTheirIndexes) {
  TFormFixture fixture;
  fixture.Load(FormDocument(
      "10 0 R", {{10, Widget("/FT /Ch /T (c) /Ff 2097152 /Opt [(a) (b) (c)]")}}, "10 0 R"));
  auto* field = dynamic_cast<TdxPDFInteractiveFormChoiceField*>(fixture.Find("c"));
  ASSERT_NE(field, nullptr);
  field->SetEditValue("a\r\nc");
  EXPECT_EQ(field->SelectedIndexes(), (std::vector<int>{0, 2}));
  TdxPDFArray* v = field->Dictionary()->GetArray("V");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Count(), 2);
  EXPECT_EQ(field->Dictionary()->GetArray("I")->Count(), 2);
  field->SetMultiSelect(false);
  field->SetEditValue("b");
  EXPECT_EQ(field->Dictionary()->GetTextString("V"), "b");
}

TEST(InteractiveFormTest, ButtonStates) {
  TFormFixture fixture;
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
  check->SetState("yes");
  EXPECT_EQ(changed, 0);
  check->SetState("");
  EXPECT_EQ(check->State(), "Off");
  EXPECT_EQ(check->Widget()->AppearanceName(), "Off");
  EXPECT_EQ(check->Dictionary()->GetString("V"), "Off");

  radio->SetState("Two");
  EXPECT_EQ(radio->State(), "Two");
  EXPECT_EQ(radio->Kids()[0]->Widget()->AppearanceName(), "Off");
  EXPECT_EQ(radio->Kids()[1]->Widget()->AppearanceName(), "Two");
  radio->SetState("Nine");
  EXPECT_EQ(radio->State(), "Off");
  EXPECT_EQ(radio->Kids()[1]->Widget()->AppearanceName(), "Off");
  EXPECT_EQ(radio->Value(), "Off");
}

TEST(InteractiveFormTest, XFAPacketsAreKeptAsOneText) {
  TFormFixture fixture;
  fixture.Load(FormDocument("10 0 R",
                            {{10, Widget("/FT /Tx /T (t)")},
                             {40, "<< /Length 3 >> stream\nabc\nendstream"},
                             {41, "<< /Length 3 >> stream\ndef\nendstream"}},
                            "10 0 R", "/XFA [(a) 40 0 R (b) 41 0 R]"));
  EXPECT_EQ(fixture.Form->XFAForm().Content, "abc\\ndef");
}
