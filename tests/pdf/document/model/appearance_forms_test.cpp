// An annotation's appearance states as forms by state name: what an entry of
// states gives, and what adding, extracting and deleting do to the forms held.
#include <gtest/gtest.h>

#include <algorithm>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/custom_annotation.h"
#include "pdf/document/resources/xobject.h"
#include "tests/pdf/document/model/navigation_test_support.h"

namespace {

// Checks the dictionary of appearance forms that an annotation hands out for one appearance state:
// which names it contains, and who owns the forms in it. AppearanceFormsRead builds a small
// document around a given /AP value and returns it with the first annotation of its first page;
// both tests start from that pair. The document is declared before the annotation, so the
// annotation's reference is released first.
struct TAppearanceFormsAnnotated {
  std::unique_ptr<TdxPDFDocument> Document;
  RefPtr<TdxPDFCustomAnnotation> Annotation;
};

TAppearanceFormsAnnotated AppearanceFormsRead(const std::string& appearance) {
  TAppearanceFormsAnnotated result;
  result.Document = LoadDocument(NavigationFile(
      "", {{10, "<< /Type /Page /Parent 2 0 R /Annots [20 0 R] >>"},
           {20, "<< /Subtype /Widget /Rect [0 0 10 10] /AS /Off /AP " + appearance + " >>"},
           {21, "stream:0 0 5 5 re f"},
           {22, "stream:"}}));
  TdxPDFPage* page = result.Document->Catalog()->Pages()->GetPage(0);
  result.Annotation = page->GetPageData()->AnnotationObjects(page).at(0);
  return result;
}

TEST(AppearanceForms, StatesGiveTheirFormsByName) {
  struct TCase {
    const char* Appearance;
    TdxPDFAnnotationAppearanceState State;
    std::vector<std::string> Names;
  } cases[] = {
      {"<< /N << /Yes 21 0 R /Off 22 0 R >> >>", asNormal, {"Yes", "Off"}},
      {"<< /N << /Yes 21 0 R /Off 22 0 R >> /D << /Yes 22 0 R >> >>", asDown, {"Yes"}},
      // One stream is no entry of states; a state that is no stream has no form.
      {"<< /N 21 0 R >>", asNormal, {}},
      {"<< /N << /Yes 21 0 R /Off 5 >> >>", asNormal, {"Yes"}},
      {"<< /N << /Yes 21 0 R >> >>", asRollover, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Appearance);
    TAppearanceFormsAnnotated annotated = AppearanceFormsRead(c.Appearance);
    TdxPDFStringFormDictionary forms = annotated.Annotation->GetAppearanceForms(c.State);
    std::vector<std::string> names = forms.Names();
    std::vector<std::string> expected = c.Names;
    // The order of the names is not part of what is checked, so both lists are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    for (const std::string& name : c.Names) {
      ASSERT_NE(forms.Find(name), nullptr) << name;
      // Pointer equality: the dictionary holds the same form object that a lookup by state and
      // name returns, not a second one built from the stream.
      EXPECT_EQ(forms.Find(name), annotated.Annotation->GetAppearanceForm(c.State, name).get());
    }
  }
}

TEST(AppearanceForms, AddingExtractingAndDeletingHoldAndLetGo) {
  TAppearanceFormsAnnotated annotated =
      AppearanceFormsRead("<< /N << /Yes 21 0 R /Off 22 0 R >> >>");
  TdxPDFStringFormDictionary forms = annotated.Annotation->GetAppearanceForms(asNormal);
  RefPtr<TdxPDFXForm> yes(forms.Find("Yes"));
  ASSERT_TRUE(yes);
  // The baseline already includes the local yes and the dictionary's entry under Yes.
  const int held = yes->GetReferenceCount();
  // A taken name is refused rather than replaced, and the refused call leaves no reference behind:
  // after the next Add the count is held + 1, not held + 2.
  EXPECT_THROW(forms.Add("Yes", yes), EdxPDFException);
  forms.Add("On", yes);
  EXPECT_EQ(yes->GetReferenceCount(), held + 1);

  // Extracted forms pass to the caller with their references.
  RefPtr<TdxPDFXForm> extracted = forms.Extract("On");
  EXPECT_EQ(extracted, yes);
  EXPECT_EQ(yes->GetReferenceCount(), held + 1);
  EXPECT_EQ(forms.Extract("Missing"), nullptr);
  extracted = nullptr;
  EXPECT_EQ(yes->GetReferenceCount(), held);

  forms.Add("Again", yes);
  std::vector<TdxPDFStringFormDictionary::TEntry> pairs = forms.Extract(yes.get());
  ASSERT_EQ(pairs.size(), 2u);
  // Both entries, Yes and Again, moved into pairs with their references, so the count stays at
  // held + 1; clearing pairs then drops it by two, to held - 1.
  EXPECT_EQ(yes->GetReferenceCount(), held + 1);
  EXPECT_EQ(forms.Names(), std::vector<std::string>{"Off"});
  pairs.clear();

  // Deleting lets the form go.
  forms.Add("Yes", yes);
  EXPECT_TRUE(forms.Delete(yes.get()));
  EXPECT_FALSE(forms.Delete(yes.get()));
  EXPECT_EQ(yes->GetReferenceCount(), held - 1);
  EXPECT_EQ(forms.Count(), 1u);
}

}  // namespace
