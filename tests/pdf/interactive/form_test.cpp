/*
 * Loads small PDFs built in memory and checks the form that TdxPDFForm::Of returns for a document:
 * lookup by name and kind, value changes, flattening, page deletion, adding and deleting fields,
 * and two large inputs. Fields and widgets are held as shared pointers, which stay valid objects
 * after a rebuild of the form but are then detached, so a field is looked up again by name after a
 * structural change. Where the written file matters, the document is saved to a memory stream and
 * loaded into a second document.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/interactive_form.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/interactive/form.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"

namespace {

// Two pages: a text field and a check box on page 1, a radio group with a
// button on each page, a text field whose only widget is on page 2, and two
// top-level fields that share the name "dup".
TBytes FormDocument() {
  TPdfFileBuilder builder;
  // The order of /Fields is the order FieldNames must return. Object 12 stands for the whole radio
  // group; its buttons 13 and 14 are reached through /Kids and are not listed here.
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R "
                    "15 0 R 16 0 R 17 0 R] >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200] >>");
  // Object 12 is missing from both pages' /Annots because it has no widget of its own; its kids 13
  // and 14 are the annotations, one on each page.
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /Annots [10 0 R 11 0 R 13 0 R 16 0 R 17 0 R] >>");
  builder.AddObject(4, "<< /Type /Page /Parent 2 0 R /Annots [14 0 R 15 0 R] >>");
  const std::string widget = "/Type /Annot /Subtype /Widget /Rect [10 10 50 30] ";
  builder.AddObject(10, "<< " + widget + "/FT /Tx /T (text) /V (one) /DV (def) >>");
  builder.AddObject(11, "<< " + widget +
                            "/FT /Btn /T (check) /V /Off /AS /Off "
                            "/AP << /N << /On 90 0 R /Off 90 0 R >> >> >>");
  // 49152 is 32768 + 16384, the Radio and NoToggleToOff flags of a button field. Without the Radio
  // flag the group would be read as a check box.
  builder.AddObject(12, "<< /FT /Btn /Ff 49152 /T (radio) /V /A /Kids [13 0 R 14 0 R] >>");
  builder.AddObject(
      13, "<< " + widget + "/Parent 12 0 R /AS /A /AP << /N << /A 90 0 R /Off 90 0 R >> >> >>");
  builder.AddObject(
      14, "<< " + widget + "/Parent 12 0 R /AS /Off /AP << /N << /B 90 0 R /Off 90 0 R >> >> >>");
  builder.AddObject(15, "<< " + widget + "/FT /Tx /T (later) /V (two) >>");
  builder.AddObject(16, "<< " + widget + "/FT /Tx /T (dup) /V (first) >>");
  // A choice field without the combo flag is a list box, so the tests fetch this one with
  // GetListBoxField. Its name repeats that of object 16 and is therefore numbered to "dup (1)".
  builder.AddObject(17, "<< " + widget + "/FT /Ch /T (dup) /Opt [(x) (y)] /V (y) >>");
  builder.AddStream(90, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re f");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  return builder.Bytes();
}

}  // namespace

TEST(FormTest, FieldsByNameAndKind) {
  TdxPDFDocument document;
  document.LoadFromBytes(FormDocument());
  TdxPDFForm& form = TdxPDFForm::Of(document);
  EXPECT_EQ(form.FieldNames(),
            (std::vector<std::string>{"text", "check", "radio", "later", "dup", "dup (1)"}));
  EXPECT_EQ(form.GetTextField("text")->Text(), "one");
  EXPECT_EQ(form.GetTextField("dup")->Text(), "first");
  // The options are x and y and /V is y, so the zero-based index is 1.
  EXPECT_EQ(form.GetListBoxField("dup (1)")->ItemIndex(), 1);
  struct TCase {
    const char* Name;
    const char* Message;
  } errors[] = {{"nothing", "Item not found"}, {"check", "Invalid class typecast"}};
  // A missing name and a name of another kind must be told apart by the message: "check" exists,
  // but it is no text field.
  for (const TCase& c : errors) {
    try {
      form.GetTextField(c.Name);
      // Reached only when GetTextField did not throw, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << c.Name;
    } catch (const EdxPDFException& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  // The Try form reports a field of the wrong kind by returning false and leaving the pointer
  // null, where GetTextField throws.
  std::shared_ptr<TdxPDFTextField> none;
  EXPECT_FALSE(form.TryGetTypedField("check", none));
  EXPECT_EQ(none, nullptr);

  std::shared_ptr<TdxPDFRadioGroupField> radio = form.GetRadioGroupField("radio");
  ASSERT_EQ(radio->ItemCount(), 2);
  EXPECT_EQ(radio->ItemIndex(), 0);
  // An index past the end is clamped to the last item: the group has A and B, so 99 becomes 1 and
  // the state is "B".
  radio->SetItemIndex(99);
  EXPECT_EQ(radio->State(), "B");
  EXPECT_EQ(radio->ItemIndex(), 1);
  // A negative index is not clamped to 0 but means no selection, read back as -1.
  radio->SetItemIndex(-5);
  EXPECT_EQ(radio->ItemIndex(), -1);

  std::shared_ptr<TdxPDFCheckBoxField> check = form.GetCheckBoxField("check");
  EXPECT_FALSE(check->Checked());
  int changed = 0;
  form.OnFieldEditValueChanged = [&](TdxPDFCustomField*) { ++changed; };
  check->SetChecked(true);
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(changed, 1);
  // Reset goes back to /DV. The text field has (def) there; the check box has no /DV and ends up
  // unchecked.
  form.Reset();
  EXPECT_FALSE(check->Checked());
  EXPECT_EQ(form.GetTextField("text")->Text(), "def");
  // ClearValues passes over the defaults: the text becomes empty although /DV is (def), and the
  // list box loses its selection.
  form.ClearValues();
  EXPECT_EQ(form.GetTextField("text")->Text(), "");
  EXPECT_EQ(form.GetListBoxField("dup (1)")->ItemIndex(), -1);
}

TEST(FormTest, HeldFieldsAndWidgetsAreDetachedByARebuild) {
  TdxPDFDocument document;
  document.LoadFromBytes(FormDocument());
  TdxPDFForm& form = TdxPDFForm::Of(document);
  std::shared_ptr<TdxPDFTextField> text = form.GetTextField("text");
  std::shared_ptr<TdxPDFCustomWidget> widget = text->Widgets().at(0);
  std::shared_ptr<TdxPDFTextField> later = form.GetTextField("later");
  // Flattening one field rebuilds the whole form, so "later" is detached too, although it is on
  // the other page and was not flattened.
  form.Flatten(text);
  std::shared_ptr<TdxPDFCustomField> found;
  EXPECT_FALSE(form.TryGetField("text", found));
  EXPECT_TRUE(text->IsDetached());
  // The objects held before answer "no field" and refuse changes.
  std::shared_ptr<TdxPDFCustomField> held = later;
  EXPECT_TRUE(held->IsDetached());
  EXPECT_EQ(held->InteractiveField(), nullptr);
  EXPECT_EQ(held->ValueText(), "");
  EXPECT_THROW(held->SetValueText("x"), EdxPDFException);
  EXPECT_TRUE(widget->IsDetached());
  EXPECT_EQ(widget->Annotation(), nullptr);
  EXPECT_FALSE(widget->Bounds().IsValid());
  // The form itself is read anew.
  EXPECT_EQ(form.GetTextField("later")->Text(), "two");
  // Six fields were loaded and "text" is gone.
  EXPECT_EQ(form.FieldCount(), 5);
}

TEST(FormTest, DeletingAPageDeletesTheFieldsOnlyOnIt) {
  TdxPDFDocument document;
  document.LoadFromBytes(FormDocument());
  TdxPDFForm& form = TdxPDFForm::Of(document);
  std::shared_ptr<TdxPDFCustomWidget> onSecondPage = form.GetField("later")->Widgets().at(0);
  ASSERT_EQ(onSecondPage->Bounds().FPageIndex, 1);
  // Pages are counted from 0, so this removes page 2 with the widgets 14 and 15. "later" has no
  // other widget and goes with its page.
  document.Pages().Delete(1);
  EXPECT_TRUE(onSecondPage->IsDetached());
  EXPECT_EQ(form.FieldNames(),
            (std::vector<std::string>{"text", "check", "radio", "dup", "dup (1)"}));
  // The radio group keeps its button on page 1 only.
  EXPECT_EQ(form.GetRadioGroupField("radio")->ItemCount(), 1);
  // Saved and read again, the same.
  TBytes saved;
  {
    TMemoryStream stream;
    document.SaveToStream(stream);
    saved = stream.Bytes();
  }
  TdxPDFDocument reread;
  // Reading the saved bytes shows that the deletion reached the file's own form entries; leftovers
  // of "later" would make the count 6.
  reread.LoadFromBytes(saved);
  EXPECT_EQ(TdxPDFForm::Of(reread).FieldCount(), 5);
}

TEST(FormTest, AddedAndDeletedFields) {
  TdxPDFDocument document;
  document.LoadFromBytes(FormDocument());
  TdxPDFForm& form = TdxPDFForm::Of(document);
  std::shared_ptr<TdxPDFTextField> added =
      form.AddTextField("added", TdxPDFPageRect::Create(0, TdxRectF(20, 180, 120, 160)));
  ASSERT_NE(added, nullptr);
  // Set before the save so that the reread document has to show both the new field and its value.
  added->SetText("hello");
  EXPECT_EQ(added->Widgets().at(0)->Bounds().FPageIndex, 0);
  // The document has pages 0 and 1, so page index 5 must be refused with an exception and not
  // return a null field.
  EXPECT_THROW(form.AddTextField("bad", TdxPDFPageRect::Create(5, TdxRectF(0, 10, 10, 0))),
               EdxPDFException);
  form.Delete(form.GetField("check"));
  TBytes saved;
  {
    TMemoryStream stream;
    document.SaveToStream(stream);
    saved = stream.Bytes();
  }
  TdxPDFDocument reread;
  reread.LoadFromBytes(saved);
  TdxPDFForm& again = TdxPDFForm::Of(reread);
  EXPECT_EQ(again.GetTextField("added")->Text(), "hello");
  std::shared_ptr<TdxPDFCustomField> gone;
  EXPECT_FALSE(again.TryGetField("check", gone));
}

// 10,000 fields on one page, half of them of one name: each is listed once in
// field order, the copies numbered on ("same (1)" to "same (4999)"), and each
// widget finds its annotation on the page and its shared field. Looked up
// through the page's whole list each time, this was quadratic.
TEST(FormTest, AFormOfTenThousandFieldsIsReadWhole) {
  constexpr int kCount = 10000;
  TPdfFileBuilder builder;
  std::string fields;
  // The same list of references serves as /Fields and as the page's /Annots, so each field is its
  // own widget.
  for (int i = 0; i < kCount; ++i) fields += std::to_string(10 + i) + " 0 R ";
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 600 800] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [" + fields + "] >>");
  for (int i = 0; i < kCount; ++i) {
    // Even numbers get a name of their own and odd ones share "same". Field 1 keeps the plain
    // name, field 3 becomes "same (1)", and field 9999 becomes "same (4999)", as (9999 - 1) / 2 =
    // 4999.
    const std::string name = i % 2 ? "same" : "f" + std::to_string(i);
    builder.AddObject(10 + i, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /V (v" +
                                  std::to_string(i) + ") /Rect [" + std::to_string(i % 50 * 12) +
                                  " 10 " + std::to_string(i % 50 * 12 + 10) + " 20] >>");
  }
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  TdxPDFDocument document;
  document.LoadFromBytes(builder.Bytes());
  TdxPDFForm& form = TdxPDFForm::Of(document);
  const std::vector<std::string> names = form.FieldNames();
  ASSERT_EQ(names.size(), static_cast<size_t>(kCount));
  EXPECT_EQ(names[0], "f0");
  EXPECT_EQ(names[1], "same");
  EXPECT_EQ(names[3], "same (1)");
  EXPECT_EQ(names[kCount - 1], "same (4999)");
  EXPECT_EQ(form.GetTextField("same (4999)")->Text(), "v9999");
  TdxPDFPage* page = document.Catalog()->Pages()->GetPage(0);
  int found = 0;
  for (const auto& annotation : page->GetPageData()->Annotations()) {
    // Goes from annotation to widget to field and back. An annotation counts only if its widget
    // points to this very dictionary and SharedField returns the same object as the widget's raw
    // field pointer, so a mix-up among the equal names would lower the count.
    std::shared_ptr<TdxPDFCustomWidget> widget = form.FindWidget(annotation.get());
    if (!widget || !widget->Annotation() || widget->Annotation()->Dictionary() != annotation)
      continue;
    std::shared_ptr<TdxPDFCustomField> field = form.SharedField(widget->Field());
    if (field && field.get() == widget->Field()) ++found;
  }
  EXPECT_EQ(found, kCount);
}

// A value of 4 MB in a comb field of /MaxLen 2^31 - 1: the appearance lays
// out the capped number of cells, one character each, not the whole value.
TEST(FormTest, ACombFieldsAppearanceIsBuiltFromWhatItShows) {
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] /DR << /Font << "
                    "/Helv 4 0 R >> >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 600 100] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [10 0 R] >>");
  builder.AddObject(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  // 16777216 is 2^24, the Comb flag, which divides the field into /MaxLen equal cells.
  builder.AddObject(10,
                    "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 16777216 /MaxLen 2147483647 /T "
                    "(comb) /Rect [0 0 600 20] /DA (/Helv 10 Tf 0 g) >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  TdxPDFDocument document;
  document.LoadFromBytes(builder.Bytes());
  TdxPDFForm& form = TdxPDFForm::Of(document);
  // 4 << 20 is 4,194,304 characters, far below /MaxLen, so the length limit does not shorten the
  // value; the cap on cells has to.
  form.GetTextField("comb")->SetText(std::string(4 << 20, 'x'));
  TMemoryStream saved;
  document.SaveToStream(saved);
  TdxPDFDocument reloaded;
  reloaded.LoadFromStream(saved);
  TdxPDFDictionary* widget =
      reloaded.Catalog()->Pages()->GetPage(0)->GetPageData()->Annotations().at(0).get();
  TdxPDFDictionary* appearance = widget->GetDictionary("AP");
  ASSERT_NE(appearance, nullptr);
  TdxPDFStream* normal = appearance->GetStream("N");
  ASSERT_NE(normal, nullptr);
  const std::string content = BytesToString(normal->UncompressedData());
  size_t shows = 0;
  // Counts the text-showing operators. The shown text consists of x characters, so it cannot
  // itself contain "Tj"; stepping on by 2 moves past the match just found.
  for (size_t at = content.find("Tj"); at != std::string::npos; at = content.find("Tj", at + 2))
    ++shows;
  // One operator for each cell: 10,000 is the cap, against more than four million characters in
  // the value.
  EXPECT_EQ(shows, 10000u);
  EXPECT_EQ(reloaded.Catalog()->InteractiveForm()->Fields().size(), 1u);
}
