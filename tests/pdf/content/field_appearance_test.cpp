// Widget and field appearances built by the builders: the frame from /MK and
// /BS, text and comb fields, the hostile /MaxLen and sizes, and the saved
// file drawn and read by the peers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_stream.h"
#include "pdf/content/annotations/annotation_appearance_builder.h"
#include "pdf/content/annotations/text_field_appearance_builder.h"
#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/fonts/document_fonts.h"
#include "platform/bytes.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "tests/support/render_agreement.h"

namespace {

// A 300 x 200 page holding the widgets (objects 10, 11, ...) and a form
// whose /DR has /Helv.
TBytes WidgetFile(const std::vector<std::string>& widgets) {
  TPdfFileBuilder builder;
  std::string fields;
  // The same reference list serves as the form's /Fields and the page's /Annots, so each widget is
  // both a field and an annotation. Two widgets give "10 0 R 11 0 R ".
  for (size_t i = 0; i < widgets.size(); ++i) fields += std::to_string(10 + i) + " 0 R ";
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
                           "] /DR << /Font << /Helv 4 0 R >> >> /DA (/Helv 0 Tf 0 g) >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // At 72 dpi this box renders as 300 x 200 pixels, one per point; the pixel checks on the saved
  // file count on it.
  builder.AddObject(
      3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [" + fields + "] >>");
  builder.AddObject(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  // Widgets are numbered from 10 up in the order given, clear of the fixed objects 1 to 4.
  for (size_t i = 0; i < widgets.size(); ++i)
    builder.AddObject(static_cast<int>(10 + i), widgets[i]);
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  return builder.Bytes();
}

// A loaded document with its page's annotations. Members are destroyed in reverse order, so the
// widget references are released before the document goes.
struct TDocument {
  std::unique_ptr<TdxPDFDocument> Document;
  std::vector<RefPtr<TdxPDFCustomAnnotation>> Widgets;
};

// Parses the built file from memory and collects the annotations of its one page. The tests index
// Widgets by position and expect the order of the strings passed in.
TDocument Load(const std::vector<std::string>& widgets) {
  TDocument result;
  result.Document = std::make_unique<TdxPDFDocument>();
  result.Document->LoadFromBytes(WidgetFile(widgets));
  TdxPDFPage* page = result.Document->Catalog()->Pages()->GetPage(0);
  result.Widgets = page->GetPageData()->AnnotationObjects(page);
  return result;
}

// The form's operators as plain text, ready for substring checks. A null form or one without a
// stream gives an empty string, which fails a check for a present part but passes one for an
// absent part.
std::string Content(TdxPDFXForm* form) {
  return form && form->Stream() ? BytesToString(form->Stream()->UncompressedData()) : "";
}

// Counts occurrences of part, overlapping ones too, since the search resumes one character after
// each hit. The operators counted here cannot overlap themselves, so each is counted once.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The provider is borrowed from the font store tied to the document's repository, so the document
// must stay loaded while a builder uses it.
TdxPDFFontProvider* Provider(TdxPDFDocument& document) {
  return &TdxPDFDocumentFonts::Of(document.Repository())->Provider();
}

// A text field's appearance, built and kept as the widget's.
std::string BuildText(TDocument& document, size_t index, const TdxPDFFieldAppearanceData& data) {
  // The cast is unchecked: index must name a /Widget annotation. An index out of range throws from
  // at().
  auto* widget = static_cast<TdxPDFWidgetAnnotation*>(document.Widgets.at(index).get());
  TdxPDFTextFieldAppearanceBuilder builder(widget, Provider(*document.Document),
                                           TdxPDFARGBColor::Null(), &data);
  RefPtr<TdxPDFXForm> form = TdxPDFObject::Create<TdxPDFXForm>(widget);
  // The form is filled before the widget gets it, and the returned text is read from that same
  // form. Calling again for the same widget makes a new form, so nothing of the earlier content is
  // carried over.
  builder.RebuildAppearance(form.get());
  widget->SetGeneratedAppearance(form);
  return Content(form.get());
}

// Field data for the builder: text in UTF-8 and a text state parsed from a /DA string. The default
// /DA gives the font size 0, which in PDF asks for automatic sizing.
TdxPDFFieldAppearanceData TextData(TDocument& document, const std::string& text,
                                   const std::string& da = "/Helv 0 Tf 0 g") {
  TdxPDFFieldAppearanceData data;
  data.FText = text;
  (void)document;
  data.FTextState = TdxPDFFieldTextState::Parse(da, nullptr);
  return data;
}

TEST(WidgetAppearance, FrameFromAppearanceCharacteristics) {
  struct TCase {
    const char* Widget;
    // Parts are matched as case-sensitive substrings, so spaces and case matter: " s" closes and
    // strokes a path while "S" strokes an open one, and "RG" sets the stroke colour while "rg"
    // sets the fill.
    std::vector<std::string> Present;
    std::vector<std::string> Absent;
  };
  const TCase cases[] = {
      {"<< /Subtype /Widget /Rect [0 0 100 20] /MK << /BG [1 1 0] /BC [1 0 0] >> >>",
       {"1 1 0 rg", "0 0 100 20 re", "1 0 0 RG", "/Tx BMC", "EMC", "W n"},
       {}},
      // Underlined: only the line at half the border width.
      {"<< /Subtype /Widget /Rect [0 0 100 20] /MK << /BC [0 0 1] >> /BS << /W 2 /S /U >> >>",
       {"0 1 m", "100 1 l", "S"},
       {" s"}},
      // Beveled: the rectangle, then white and gray bands.
      {"<< /Subtype /Widget /Rect [0 0 100 20] /MK << /BC [0] >> /BS << /W 1 /S /B >> >>",
       {" s", "1 g", "0.5 g", "f"},
       {}},
      {"<< /Subtype /Widget /Rect [0 0 100 20] /MK << /BC [0] >> /BS << /W 1 /S /I >> >>",
       {"0.5 g", "0.75 g"},
       {}},
      // No border colour: no border, whatever the style.
      {"<< /Subtype /Widget /Rect [0 0 100 20] /MK << /BG [0.5] >> /BS << /W 3 /S /B >> >>",
       {"0.5 0.5 0.5 rg"},
       {" s", "RG", " w"}},
  };
  for (const TCase& c : cases) {
    TDocument document = Load({c.Widget});
    // These widgets have no /AP, so the form has to be generated from /MK and /BS.
    RefPtr<TdxPDFXForm> form =
        TdxPDFAnnotationAppearanceBuilder::EnsureAppearanceForm(document.Widgets.at(0).get());
    ASSERT_TRUE(form) << c.Widget;
    const std::string content = Content(form.get());
    for (const std::string& part : c.Present)
      EXPECT_NE(content.find(part), std::string::npos) << c.Widget << "\n" << content;
    for (const std::string& part : c.Absent)
      EXPECT_EQ(content.find(part), std::string::npos) << c.Widget << "\n" << content;
  }
}

TEST(WidgetAppearance, RotatedWidgetsTurnTheirBox) {
  TDocument document =
      Load({"<< /Subtype /Widget /Rect [0 0 100 20] /MK << /R 90 /BG [1 0 0] >> >>"});
  RefPtr<TdxPDFXForm> form =
      TdxPDFAnnotationAppearanceBuilder::EnsureAppearanceForm(document.Widgets.at(0).get());
  ASSERT_TRUE(form);
  // The 100 x 20 rectangle turned by 90 degrees needs a 20 x 100 box. A quarter turn with the
  // matrix [0 1 -1 0 100 0] maps (x, y) to (100 - y, x), which puts that box back on 0..100 by
  // 0..20. B and E are the two entries checked.
  EXPECT_EQ(form->BBox().Width(), 20);
  EXPECT_EQ(form->BBox().Height(), 100);
  EXPECT_EQ(form->Matrix().B(), 1);
  EXPECT_EQ(form->Matrix().E(), 100);
}

TEST(FieldAppearance, TextFieldContent) {
  TDocument document = Load({"<< /Subtype /Widget /Rect [10 10 210 40] /FT /Tx >>"});
  TdxPDFFieldAppearanceData data = TextData(document, "Hello");
  const std::string content = BuildText(document, 0, data);
  for (const char* part : {"/Tx BMC", "BT", "Tf", "Tj", "ET", "EMC", "0 g"})
    EXPECT_NE(content.find(part), std::string::npos) << part << "\n" << content;
  // An empty value draws no text.
  data.FText.clear();
  EXPECT_EQ(BuildText(document, 0, data).find("BT"), std::string::npos);
}

TEST(FieldAppearance, CombCellsAreBounded) {
  struct TCase {
    // The limit is 64-bit and comes from the file, so the work must not grow with it: the largest
    // case still shows three characters and no separators.
    int64_t MaxLen;
    const char* Text;
    size_t Separators;
    size_t Characters;
  };
  // Four cells have three lines between them. On a width of 200, a limit of 100 gives cells of 2
  // points and 99 lines, while 1000 gives 0.2 points and none.
  const TCase cases[] = {
      {4, "ab", 3, 2},
      // A MaxLen of 0 lays the text out as ordinary text: no cells.
      {0, "ab", 0, 1},
      // Cells narrower than half a point get no separators.
      {2147483647, "abc", 0, 3},
      {1000, "abc", 0, 3},
      {100, "abc", 99, 3},
  };
  for (const TCase& c : cases) {
    TDocument document =
        Load({"<< /Subtype /Widget /Rect [0 0 200 20] /FT /Tx /MK << /BC [0] >> >>"});
    TdxPDFFieldAppearanceData data = TextData(document, c.Text);
    data.FComb = true;
    data.FMaxLen = c.MaxLen;
    const std::string content = BuildText(document, 0, data);
    // A separator ends in " l S". The border around the field does not add to this count, as the
    // cases with 0 show. Comb text has one Tj per character, ordinary text one for the whole
    // string.
    EXPECT_EQ(Count(content, " l S"), c.Separators) << c.MaxLen;
    EXPECT_EQ(Count(content, "Tj"), c.Characters) << c.MaxLen;
  }
}

TEST(FieldAppearance, AutomaticSizeIsAlwaysDefined) {
  struct TCase {
    const char* Rect;
    const char* DA;
    const char* Text;
    bool MultiLine;
  };
  // The rectangles include empty, reversed, negative and huge ones, since the size is derived from
  // the box and must not become zero, negative or endless.
  const TCase cases[] = {
      {"[0 0 200 20]", "/Helv 0 Tf 0 g", "Hello", false},
      {"[0 0 200 60]", "/Helv 0 Tf 0 g", "Hello\rWorld", true},
      {"[0 0 0 0]", "/Helv 0 Tf 0 g", "Hello", false},
      {"[200 60 0 0]", "/Helv 0 Tf 0 g", "Hello", true},
      {"[0 0 -5 -5]", "/Helv 0 Tf 0 g", "Hello", false},
      // No font in /DA: the default family stands in.
      {"[0 0 200 20]", "0 g", "Hello", false},
      {"[0 0 200 20]", "", "Hello", false},
      {"[0 0 1e30 1e30]", "/Helv 0 Tf", "Hello", false},
  };
  for (const TCase& c : cases) {
    TDocument document = Load({std::string("<< /Subtype /Widget /FT /Tx /Rect ") + c.Rect + " >>"});
    TdxPDFFieldAppearanceData data = TextData(document, c.Text, c.DA);
    data.FMultiLine = c.MultiLine;
    const std::string content = BuildText(document, 0, data);
    // The size written with Tf lies within the automatic range.
    const size_t tf = content.find(" Tf");
    ASSERT_NE(tf, std::string::npos) << c.Rect << " " << c.DA << "\n" << content;
    // The number sits between the space before it and the one before Tf. In "/F 12 Tf" the latter
    // is at 5 and the former at 2, so two characters from 3 give "12".
    const size_t start = content.rfind(' ', tf - 1);
    const double size = std::stod(content.substr(start + 1, tf - start - 1));
    // std::stod also accepts "nan" and "inf"; NaN fails both comparisons and infinity fails the
    // upper one.
    EXPECT_GE(size, 4) << c.Rect;
    EXPECT_LE(size, c.MultiLine ? 12 : 148) << c.Rect;
  }
}

// The saved file with generated field appearances: both peers draw the
// values where the widgets are, and pdftotext reads them.
TEST(FieldAppearance, SavedValuesDrawAndReadInThePeers) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  // MuPDF draws a widget only as a field's: each has a name.
  TDocument document =
      Load({"<< /Subtype /Widget /FT /Tx /T (a) /Rect [10 150 290 190] /F 4 >>",
            "<< /Subtype /Widget /FT /Tx /T (b) /Rect [10 90 290 130] /F 4 >>",
            "<< /Subtype /Widget /FT /Tx /T (c) /Rect [10 10 290 70] /F 4 /MK << /BC "
            "[0] /BG [0.9] >> >>"});
  // Blue still counts as ink in the gray renders: at a weight of about 0.11 it becomes a gray near
  // 28, below the limit of 128.
  TdxPDFFieldAppearanceData single = TextData(document, "WWWWWW", "/Helv 24 Tf 0 0 1 rg");
  BuildText(document, 0, single);
  // A value the /DA font lacks: an installed font that has it is embedded.
  TdxPDFFieldAppearanceData cyrillic =
      TextData(document, "\xD0\x96\xD0\x96\xD0\x96\xD0\x96", "/Helv 24 Tf 0 g");
  BuildText(document, 1, cyrillic);
  TdxPDFFieldAppearanceData comb = TextData(document, "1234", "/Helv 20 Tf 0 g");
  comb.FComb = true;
  comb.FMaxLen = 4;
  // 2 is right justification. Four digits fill all four cells, so the "4" is in the last one.
  comb.FQuadding = 2;
  BuildText(document, 2, comb);
  const std::string folder = ::testing::TempDir();
  const std::string path = folder + "qv_field_appearances.pdf";
  // Saving comes after all three appearances are built, so the file holds them.
  document.Document->SaveToFile(path);
  if (TestProcess::QpdfAvailable()) {
    EXPECT_EQ(TestProcess::Run("qpdf --check " + TestProcess::Quote(path)).Status, 0);
  }
  // The saved file as our tool draws it against the peers' drawings.
  RenderAgreement::TPageResult agreement =
      RenderAgreement::ComparePage(QV_TOOL_PATH, path, 1, 72, folder);
  EXPECT_TRUE(agreement.Agrees()) << "mutool " << agreement.Mutool << ", pdftoppm "
                                  << agreement.Poppler;
  // The differences go into the test report even when the test passes.
  RecordProperty("MutoolDifference", std::to_string(agreement.Mutool));
  RecordProperty("PopplerDifference", std::to_string(agreement.Poppler));
  TestProcess::TResult text = TestProcess::Run("pdftotext " + TestProcess::Quote(path) + " -");
  EXPECT_NE(text.Out.find("WWWWWW"), std::string::npos) << text.Out;
  // The comb's digits are drawn one by one in cells 70 points wide, so the text tool need not join
  // them into "1234"; one digit is enough.
  EXPECT_NE(text.Out.find("1"), std::string::npos) << text.Out;
  struct TProbe {
    int X, Y;  // page points inside a glyph
  };
  for (const char* tool : {"mutool", "pdftoppm"}) {
    // Both tools must write this name. mutool takes it whole; pdftoppm adds ".pgm" itself, so the
    // last four characters are cut from its argument.
    const std::string image = folder + "qv_field_appearances_" + tool + ".pgm";
    if (std::string(tool) == "mutool")
      TestProcess::Run("mutool draw -q -r 72 -c gray -o " + TestProcess::Quote(image) + " " +
                       TestProcess::Quote(path) + " 1");
    else
      TestProcess::Run("pdftoppm -r 72 -gray -singlefile " + TestProcess::Quote(path) + " " +
                       TestProcess::Quote(image.substr(0, image.size() - 4)));
    RenderAgreement::TGrayImage gray = RenderAgreement::ReadPnm(image);
    ASSERT_EQ(gray.Width, 300) << tool;
    // Ink in each widget's band: the value was drawn.
    auto darkest = [&](int top, int bottom) {
      int result = 255;
      // Page y runs up and image rows run down, hence 200 minus y: the band from 190 to 150 is
      // rows 10 to 49. The first two widgets have no /MK, so dark pixels there come from the text.
      for (int y = 200 - top; y < 200 - bottom; ++y)
        for (int x = 10; x < 290; ++x) result = std::min<int>(result, gray.At(x, y));
      return result;
    };
    EXPECT_LT(darkest(190, 150), 128) << tool;
    EXPECT_LT(darkest(130, 90), 128) << tool;
    // The comb's last cell (right justified) holds the "4".
    int combInk = 255;
    // The widget spans x 10 to 290, so the last of four cells is 220 to 290. The probe stays 10
    // points inside the cell, away from border and separator, and the 0.9 background is about 230,
    // well above the limit.
    for (int y = 200 - 60; y < 200 - 20; ++y)
      for (int x = 230; x < 280; ++x) combInk = std::min<int>(combInk, gray.At(x, y));
    EXPECT_LT(combInk, 128) << tool;
    std::remove(image.c_str());
  }
  // After a failure the PDF stays in the temporary folder for inspection.
  if (!HasFailure()) std::remove(path.c_str());
}

}  // namespace
