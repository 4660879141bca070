/*
 * Loads a one-page PDF built in memory, whose page holds a widget, a link and a second widget, and
 * checks which of them a removal call takes off the page and what it returns.
 */
#include <gtest/gtest.h>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/model/widget_annotation_remover.h"
#include "tests/pdf/document/document_test_support.h"

namespace {

TEST(WidgetAnnotationRemover, RemovesOnlyTheGivenWidgets) {
  auto document = LoadDocument(MakeFile({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] >>"},
      {3, "<< /Type /Page /MediaBox [0 0 100 100] /Annots [4 0 R 5 0 R 6 0 R] >>"},
      {4, "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /T (a) >>"},
      {5, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>"},
      {6, "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /T (b) >>"},
  }));
  TdxPDFPage* page = document->Catalog()->Pages()->GetPage(0);
  RefPtr<TdxPDFPageData> data = page->GetPageData();
  // Plain auto copies the list, so these indexes still reach all three annotations after the
  // page's own list has shrunk.
  const auto annotations = data->Annotations();
  ASSERT_EQ(annotations.size(), 3u);

  TdxPDFWidgetAnnotationRemover remover(data.get());
  // A link is no widget: asked to remove it, nothing happens.
  EXPECT_FALSE(remover.Remove({annotations[1].get()}));
  EXPECT_TRUE(remover.Remove({annotations[0].get(), annotations[1].get(), annotations[2].get()}));
  ASSERT_EQ(data->Annotations().size(), 1u);
  EXPECT_EQ(data->Annotations()[0], annotations[1]);
  // The first widget already left the page in the previous call, so asking again removes nothing
  // and returns false.
  EXPECT_FALSE(remover.Remove({annotations[0].get()}));
}

}  // namespace
