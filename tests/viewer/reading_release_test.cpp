// What a reading of many pages for itself gives back at its end: the
// forms it parsed (those the view had parsed keep their commands).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/content/content_reader.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/selection_controller.h"
#include "viewer/viewer_controller.h"
#include "viewer/viewer_text_search.h"

namespace {

// Pages of 600 x 800 whose text is drawn by a form of each page's own
// ("Fm", object 200 + index) under a header form all pages share ("Hd").
std::string WriteTextInForms(const QTemporaryDir& folder, int pageCount) {
  TPdfFileBuilder builder;
  std::string kids;
  for (int i = 0; i < pageCount; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) +
                           " /MediaBox [0 0 600 800] >>");
  builder.AddObject(
      3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const std::string formDictionary =
      "/Type /XObject /Subtype /Form /BBox [0 0 600 800] /Resources << /Font << /F1 3 0 R >> >>";
  builder.AddStream(4, formDictionary, "BT /F1 10 Tf 20 790 Td (header) Tj ET");
  for (int i = 0; i < pageCount; ++i) {
    std::string content = "BT /F1 8 Tf 20 770 Td 9 TL ";
    for (int line = 0; line < 40; ++line)
      content += "(p" + std::to_string(i + 1) + "l" + std::to_string(line) + " in a form) ' ";
    builder.AddStream(200 + i, formDictionary, content + "ET");
    builder.AddObject(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /Contents " +
                                      std::to_string(11 + 2 * i) +
                                      " 0 R /Resources << /XObject << /Hd 4 0 R /Fm " +
                                      std::to_string(200 + i) + " 0 R >> >> >>");
    builder.AddStream(11 + 2 * i, "", "/Hd Do /Fm Do");
  }
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.filePath("forms.pdf").toStdString();
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

TdxPDFXForm* PageForm(TdxPDFPage* page, const std::string& name) {
  RefPtr<TdxPDFResources> resources =
      TdxPDFRepositoryObjects::CreateResources(page->GetRepository(), page->GetResourcesOwner());
  return resources ? dynamic_cast<TdxPDFXForm*>(resources->GetXObject(name)) : nullptr;
}

// The forms the gathering parsed for the text alone give their commands
// back once it is read; those parsed before it (the view's) keep theirs.
TEST(ReadingRelease, TheFormsALongSelectionsTextParsedGoOnceItIsRead) {
  QTemporaryDir folder;
  TdxPDFViewer viewer;
  ShowViewer(viewer, 600, 500);
  viewer.LoadFromFile(WriteTextInForms(folder, 30));
  QCoreApplication::processEvents();
  TdxPDFPageList* pages = viewer.Document()->Catalog()->Pages();
  TdxPDFXForm* header = PageForm(pages->GetPage(0), "Hd");
  TdxPDFXForm* first = PageForm(pages->GetPage(0), "Fm");
  ASSERT_TRUE(header && first);
  // As the view's drawing of the first page parses them.
  ASSERT_TRUE(TdxPDFContentReader::GetFormCommands(header, nullptr));
  ASSERT_TRUE(TdxPDFContentReader::GetFormCommands(first, nullptr));
  auto& controller = *viewer.Controller()->SelectionController();
  viewer.SelectAll();
  QGuiApplication::clipboard()->setText("before");
  controller.CopyToClipboard();
  ASSERT_TRUE(controller.IsCopying());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.IsCopying(); }, 60000));
  const QString text = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(text.contains("p20l39 in a form")) << text.left(200).toStdString();
  EXPECT_TRUE(text.contains("header"));
  for (int page : {10, 20, 29}) {
    TdxPDFXForm* form = PageForm(pages->GetPage(page), "Fm");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Commands(), nullptr) << page;
  }
  EXPECT_NE(header->Commands(), nullptr);
  EXPECT_NE(first->Commands(), nullptr);
}

// A search through the book for a word it does not hold: the forms of the
// pages it read go at its end; the view's stay.
TEST(ReadingRelease, TheFormsASearchParsedGoAtItsEnd) {
  QTemporaryDir folder;
  TdxPDFViewer viewer;
  ShowViewer(viewer, 600, 500);
  viewer.LoadFromFile(WriteTextInForms(folder, 30));
  QCoreApplication::processEvents();
  std::vector<std::string> messages;
  viewer.TextSearch()->OnShowMessage = [&](const QString& message) {
    messages.push_back(message.toStdString());
  };
  TdxPDFPageList* pages = viewer.Document()->Catalog()->Pages();
  TdxPDFXForm* header = PageForm(pages->GetPage(0), "Hd");
  TdxPDFXForm* first = PageForm(pages->GetPage(0), "Fm");
  ASSERT_TRUE(header && first);
  ASSERT_TRUE(TdxPDFContentReader::GetFormCommands(header, nullptr));
  ASSERT_TRUE(TdxPDFContentReader::GetFormCommands(first, nullptr));
  TdxPDFDocumentTextSearchResult result;
  viewer.TextSearch()->Find(u"absent", result);
  EXPECT_EQ(result.Status, tssNotFound);
  EXPECT_EQ(messages.size(), 1u);
  for (int page : {10, 20, 29}) {
    TdxPDFXForm* form = PageForm(pages->GetPage(page), "Fm");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Commands(), nullptr) << page;
  }
  EXPECT_NE(header->Commands(), nullptr);
  EXPECT_NE(first->Commands(), nullptr);
  // Read again, the forms give the same words.
  viewer.TextSearch()->ResetSearch();
  viewer.TextSearch()->Find(u"p20l39", result);
  EXPECT_EQ(result.Status, tssFound);
  EXPECT_EQ(result.Range.PageIndex, 19);
}

}  // namespace
