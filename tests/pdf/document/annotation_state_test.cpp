// The document state's page states and their annotation states: one per
// annotation in page order, made once, with what each annotation answers.
#include <gtest/gtest.h>

#include <stdexcept>

#include "pdf/document/annotation_state.h"
#include "pdf/document/document_state.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/markup_annotation.h"
#include "tests/pdf/document/model/navigation_test_support.h"

namespace {

// Builds an in-memory PDF whose first page lists five annotations that differ in flags, names and
// reply links, and loads it, with room for extra catalog entries. One test walks from the document
// state through the page state to the annotation states and checks them against a table in /Annots
// order, so the file and the table must change together. The other reaches the form and the data
// storages, from loaded documents and from one that never loaded.
std::unique_ptr<TdxPDFDocument> Annotated(const std::string& catalogEntries = {}) {
  return LoadDocument(NavigationFile(
      catalogEntries,
      {{10, "<< /Type /Page /Parent 2 0 R /Annots [20 0 R 21 0 R 22 0 R 23 0 R 24 0 R] >>"},
       {20, "<< /Subtype /Text /Rect [10 20 30 40] /NM (note) /F 64 >>"},
       {21, "<< /Subtype /Text /Rect [10 20 30 40] /NM (reply) /IRT 20 0 R >>"},
       {22, "<< /Subtype /Link /Rect [0 0 5 5] /F 2 >>"},
       {23, "<< /Subtype /Square /Rect [0 0 5 5] /IRT 99 0 R >>"},
       {24, "<< /Subtype /Popup /Rect [0 0 0 5] /IRT 20 0 R >>"}}));
}

TEST(AnnotationStates, OnePerAnnotationInPageOrderMadeOnce) {
  auto document = Annotated();
  TdxPDFDocumentState* state = document->State();
  TdxPDFPageState* page = state->GetPageState(0);
  EXPECT_EQ(state->GetPageState(0), page);
  EXPECT_THROW(state->GetPageState(3), std::out_of_range);

  const auto& states = page->AnnotationStateList();
  EXPECT_EQ(&page->AnnotationStateList(), &states);
  // The loop below indexes the five-row table by the state count, so a different count must stop
  // the test here.
  ASSERT_EQ(states.size(), 5u);
  // /F 64 is the read-only bit, set on row 0, and /F 2 the hidden bit, set on row 2, whose
  // annotation is therefore not visible.
  struct TCase {
    const char* Name;
    bool ReadOnly, Visible, NotReply;
  } cases[] = {
      {"note", true, true, true},
      {"reply", false, true, false},
      {"", false, false, true},
      // A reply to an annotation the page does not have replies to none.
      {"", false, true, true},
      // Only markup annotations reply.
      {"", false, false, true},
  };
  for (size_t i = 0; i < states.size(); ++i) {
    SCOPED_TRACE(i);
    IdxPDFAnnotationState& annotation = *states[i];
    EXPECT_EQ(annotation.Name(), cases[i].Name);
    EXPECT_EQ(annotation.IsReadOnly(), cases[i].ReadOnly);
    EXPECT_EQ(annotation.IsVisible(), cases[i].Visible);
    EXPECT_FALSE(annotation.CanEdit());
    EXPECT_FALSE(annotation.IsSelected());
    ASSERT_EQ(annotation.GetObject(), &annotation);
    EXPECT_EQ(annotation.GetObject()->PageState(), page);
    EXPECT_EQ(TdxPDFAnnotationStateFactory::IsNotReply(annotation.GetObject()->Annotation()),
              cases[i].NotReply);
  }
  // The /Rect [10 20 30 40] comes back as left 10, top 40, right 30, bottom 20: y grows upwards,
  // so the top is the larger value.
  const TdxPDFPageRect rect = states[0]->PageRect();
  EXPECT_EQ(rect.FPageIndex, 0);
  EXPECT_EQ(
      (std::vector<float>{rect.FRect.Left, rect.FRect.Top, rect.FRect.Right, rect.FRect.Bottom}),
      (std::vector<float>{10, 40, 30, 20}));
  // The reply knows what it replies to.
  auto* reply = dynamic_cast<TdxPDFMarkupAnnotation*>(states[1]->GetObject()->Annotation());
  ASSERT_NE(reply, nullptr);
  ASSERT_NE(reply->InReplyTo(), nullptr);
  EXPECT_EQ(reply->InReplyTo()->Name(), "note");

  // A page without annotations has no states.
  EXPECT_TRUE(state->GetPageState(1)->AnnotationStateList().empty());
}

TEST(AnnotationStates, TheDocumentStateReachesTheFormAndTheStorages) {
  auto plain = Annotated();
  EXPECT_FALSE(plain->State()->IsEmpty());
  EXPECT_EQ(plain->State()->AcroForm(), nullptr);
  EXPECT_NE(plain->State()->ImageDataStorage(), nullptr);
  EXPECT_NE(plain->State()->FontDataStorage(), nullptr);
  // An empty /Fields array is enough for the form to exist.
  auto form = Annotated("/AcroForm << /Fields [] >>");
  EXPECT_NE(form->State()->AcroForm(), nullptr);
  // Without a load there is still a state to ask, so callers need no null check before IsEmpty.
  TdxPDFDocument empty;
  EXPECT_TRUE(empty.State()->IsEmpty());
  EXPECT_EQ(empty.State()->AcroForm(), nullptr);
}

}  // namespace
