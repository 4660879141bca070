// Values set through the form show in the saved file: the updaters draw each
// field kind's appearance with the builders, and the peers draw and read it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/content/recognized_content.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/interactive/form.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "tests/support/render_agreement.h"

namespace {

// A 300 x 200 page: a text field (top), a list box (middle), a combo box.
std::string FormFile() {
  // Only the widgets can put text on this page: it has no content stream, and the fields have
  // neither values nor appearances yet. That makes whatever shows up later the work of the code
  // that sets the values.
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R] "
                    "/DR << /Font << /Helv 4 0 R >> >> /DA (/Helv 0 Tf 0 g) >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [10 0 R 11 0 R "
                    "12 0 R] >>");
  builder.AddObject(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  builder.AddObject(10,
                    "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [10 150 290 190] "
                    "/F 4 /DA (/Helv 20 Tf 0 g) >>");
  builder.AddObject(11,
                    "<< /Type /Annot /Subtype /Widget /FT /Ch /T (list) /Rect [10 80 290 140] "
                    "/F 4 /Opt [(one) (two) (three)] /DA (/Helv 14 Tf 0 g) >>");
  // The flag 131072 is bit 18, which makes the choice field a combo box. Its one option pairs the
  // export value x with the display text Shown, so a test sets x and looks for Shown.
  builder.AddObject(12,
                    "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (combo) /Rect [10 "
                    "10 290 50] /F 4 /Opt [[(x) (Shown)]] /DA (/Helv 20 Tf 0 g) >>");
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  const std::string path = ::testing::TempDir() + "qv_form_values.pdf";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // another process opens the path. Each call writes the same path, and the tests remove the file
  // when they are done.
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

// Sets the values through the command line tool, then checks the saved file in three ways:
// pdftotext must find the texts, both peers must draw something dark in each field, and the tool's
// own rendering must agree with theirs.
TEST(FieldAppearanceBuilders, SetValuesDrawAndReadInThePeers) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  const std::string source = FormFile();
  const std::string out = ::testing::TempDir() + "qv_form_values_set.pdf";
  TestProcess::TResult set = TestProcess::Run(
      std::string(QV_TOOL_PATH) + " form " + TestProcess::Quote(source) +
      " --set name=Hello --set list=two --set combo=x --out " + TestProcess::Quote(out));
  ASSERT_EQ(set.Status, 0) << set.Err;
  TestProcess::TResult text = TestProcess::Run("pdftotext " + TestProcess::Quote(out) + " -");
  for (const char* value : {"Hello", "two", "Shown"})
    EXPECT_NE(text.Out.find(value), std::string::npos) << value << "\n" << text.Out;
  for (const char* peer : {"mutool", "pdftoppm"}) {
    RenderAgreement::TGrayImage gray =
        RenderAgreement::RenderWithPeer(peer, out, 1, 72, ::testing::TempDir());
    ASSERT_EQ(gray.Width, 300) << peer;
    // At 72 dpi a pixel is one point, and rows count from the top while /Rect counts from the
    // bottom. The text field at 150 to 190 on the 200 point page is therefore rows 10 to 50, the
    // list box rows 60 to 120 and the combo box rows 150 to 190.
    for (const auto& [top, bottom] : {std::pair(10, 50), std::pair(60, 120), std::pair(150, 190)}) {
      // Starts at white; one pixel darker than mid-gray in the field's rows is enough to show that
      // something was drawn.
      int darkest = 255;
      for (int y = top; y < bottom; ++y)
        for (int x = 10; x < 290; ++x) darkest = std::min<int>(darkest, gray.At(x, y));
      EXPECT_LT(darkest, 128) << peer << " rows " << top;
    }
  }
  RenderAgreement::TPageResult agreement =
      RenderAgreement::ComparePage(QV_TOOL_PATH, out, 1, 72, ::testing::TempDir());
  EXPECT_TRUE(agreement.Agrees()) << "mutool " << agreement.Mutool << ", pdftoppm "
                                  << agreement.Poppler;
  std::remove(source.c_str());
  std::remove(out.c_str());
}

}  // namespace

namespace {

// AES can be read but not written: a value set in such a form is drawn from
// an appearance kept in the clear in memory (it was refused with "Not
// implemented" and the value dropped), and the document still says it cannot
// be saved.
TEST(FieldAppearanceBuilders, AnAesFormTakesValuesThoughItCannotBeSaved) {
  if (!TestProcess::QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  const std::string source = FormFile();
  // Each string is pasted into the qpdf command: 128-bit encryption uses AES only when asked,
  // while 256-bit encryption is AES by itself.
  for (const char* bits : {"128 --use-aes=y", "256"}) {
    SCOPED_TRACE(bits);
    const std::string locked = ::testing::TempDir() + "qv_form_values_aes.pdf";
    ASSERT_EQ(
        TestProcess::Run("qpdf --allow-weak-crypto --encrypt '' owner " + std::string(bits) +
                         " -- " + TestProcess::Quote(source) + " " + TestProcess::Quote(locked))
            .Status,
        0);
    TdxPDFDocument document;
    document.LoadFromFile(locked);
    // Without this check the test could pass on a file with another cipher and prove nothing about
    // AES.
    ASSERT_EQ(document.SecurityOptions().Algorithm, eatAES);
    TdxPDFForm& form = TdxPDFForm::Of(document);
    ASSERT_NO_THROW(form.GetTextField("name")->SetText("Hello"));
    EXPECT_EQ(form.GetTextField("name")->Text(), "Hello");
    // The field's Text() reads the stored value, while this reads what is drawn. Annotations must
    // be among the recognized parts, since the value appears in a widget and not in page content.
    const std::u16string text =
        TdxPDFRecognizedContent::Create(document.Catalog()->Pages()->GetPage(0),
                                        {rmText, rmAnnotations})
            ->Text();
    EXPECT_NE(text.find(u"Hello"), std::u16string::npos);
    TMemoryStream saved;
    // Setting the value must not hide the limit: saving still has to throw, not write a file.
    EXPECT_THROW(document.SaveToStream(saved), EdxPDFException);
    std::remove(locked.c_str());
  }
  std::remove(source.c_str());
}

}  // namespace
