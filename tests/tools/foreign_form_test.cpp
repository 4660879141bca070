// Forms as other programs leave them: widgets without appearances, forms that
// ask readers to build them, check boxes without states, borders given only
// by /Border. What we draw, extract, flatten and save is checked against the
// peers (mutool, pdftoppm, pdftotext, qpdf).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/render_agreement.h"
#include "tests/tools/tool_test_support.h"

namespace {

using TestProcess::Quote;

// The kind sets two switches in WriteForeignForm: asked adds /NeedAppearances for the last two
// kinds, stale adds the empty /AP for faStaleAsked. The tests run the same checks over each kind.
enum TForeignAppearance {
  faNone,        // no /AP anywhere
  faNoneAsked,   // no /AP, /NeedAppearances true
  faStaleAsked,  // every widget an empty /AP, /NeedAppearances true
};

// Text a reader should see, looked up as substrings. Some of it differs from /V: Green is the
// label of the combo's option g, and Press me is the button's caption. The two-line field gives
// two entries because its value has a line break in the middle.
const char* const kShownValues[] = {"Hello World", "Line one", "Line two",
                                    "Gamma",       "Green",    "Press me"};

// One widget of each kind, values set as another program sets them.
std::string WriteForeignForm(TForeignAppearance kind, const std::string& name) {
  // Objects 1 to 6 are the document, form and fonts, 10 to 17 the widgets, and 20 the empty
  // appearance they share in the stale kind. A new widget needs an object and an entry in the
  // widgets list, which goes into both /Annots and /Fields.
  TPdfFileBuilder builder;
  const bool asked = kind != faNone;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const std::string widgets = "[10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R]";
  builder.AddObject(
      3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Annots " + widgets + " >>");
  builder.AddObject(4, "<< /Fields " + widgets +
                           " /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R /ZaDb 6 0 R >> >>" +
                           (asked ? " /NeedAppearances true" : "") + " >>");
  builder.AddObject(5,
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                    "/WinAnsiEncoding >>");
  builder.AddObject(6, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  const std::string stale = kind == faStaleAsked ? " /AP << /N 20 0 R >>" : "";
  auto widget = [&](const std::string& caption, const std::string& entries) {
    return "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /MK << " + caption +
           "/BC [0 0 1] /BG [1 1 0.8] >> /BS << /W 1 /S /S >>" + stale + " " + entries + " >>";
  };
  builder.AddObject(10, widget("",
                               "/FT /Tx /T (name) /V (Hello World) /DA (/Helv 12 Tf 0 g) "
                               "/Rect [20 350 200 375]"));
  // Flag 16777216 is bit 25, a comb: /MaxLen 5 divides the 150-point width into five cells of 30
  // points, one for each letter of ABCDE.
  builder.AddObject(11, widget("",
                               "/FT /Tx /T (comb) /Ff 16777216 /MaxLen 5 /V (ABCDE) "
                               "/DA (/Helv 14 Tf 0 g) /Rect [20 310 170 335]"));
  builder.AddObject(12, widget("",
                               "/FT /Tx /T (multi) /Ff 4096 /V (Line one\\rLine two) "
                               "/DA (/Helv 10 Tf 0 g) /Rect [20 250 200 300]"));
  // /TI 1 makes Beta the first line shown, so Alpha is scrolled out; WidgetsShowTheirValues relies
  // on that when it checks that Alpha is absent.
  builder.AddObject(13, widget("",
                               "/FT /Ch /T (list) /Opt [(Alpha) (Beta) (Gamma) (Delta)] "
                               "/V (Gamma) /TI 1 /DA (/Helv 10 Tf 0 g) /Rect [20 180 120 240]"));
  // Flag 131072 is bit 18, a combo box. Each option is an export value and a label: /V holds g,
  // but Green has to be shown.
  builder.AddObject(14, widget("",
                               "/FT /Ch /Ff 131072 /T (combo) /Opt [[(r) (Red)] [(g) (Green)]] "
                               "/V (g) /DA (/Helv 12 Tf 0 g) /Rect [140 210 260 235]"));
  // The box is on by /V and /AS, yet no /AP names a state Yes. In ZapfDingbats the caption 4 is a
  // check mark, and the l of the radio button below is a filled circle.
  builder.AddObject(15, widget("/CA (4) ",
                               "/FT /Btn /T (check) /V /Yes /AS /Yes "
                               "/DA (/ZaDb 0 Tf 0 g) /Rect [140 170 165 195]"));
  // 49152 is 32768 + 16384: a radio button, and one that a second click does not switch off.
  builder.AddObject(16, widget("/CA (l) ",
                               "/FT /Btn /Ff 49152 /T (radio) /V /One /AS /One "
                               "/DA (/ZaDb 0 Tf 0 g) /Rect [180 170 205 195]"));
  // Flag 65536 is bit 17, a push button. It keeps no value, so its only text is the caption.
  builder.AddObject(17, widget("/CA (Press me) ",
                               "/FT /Btn /Ff 65536 /T (push) "
                               "/DA (/Helv 12 Tf 0 g) /Rect [20 100 150 130]"));
  // Drawn as it stands, this stream leaves the widgets blank, so the values can show only when it
  // is replaced by an appearance built from them.
  if (kind == faStaleAsked)
    builder.AddStream(20, "/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "");
  return WriteFixture(builder, name);
}

std::string Folder(const std::string& name) {
  const std::string folder = testing::TempDir() + "/" + name;
  std::filesystem::create_directories(folder);
  return folder;
}

bool PdftotextAvailable() {
  return TestProcess::Run("pdftotext -v").Status == 0;
}

// The page's value widgets are drawn from their values: as the peers draw
// them, in our text, and kept when flattened.
TEST(ForeignForm, WidgetsShowTheirValues) {
  const struct {
    TForeignAppearance Kind;
    const char* Name;
  } cases[] = {{faNone, "no-appearances"},
               {faNoneAsked, "no-appearances-asked"},
               {faStaleAsked, "stale-appearances-asked"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = WriteForeignForm(c.Kind, std::string(c.Name) + ".pdf");
    const std::string folder = Folder(std::string("foreign-") + c.Name);
    if (RenderAgreement::PeersAvailable()) {
      RenderAgreement::TPageResult peers =
          RenderAgreement::ComparePage(QV_TOOL_PATH, file, 1, 72, folder);
      EXPECT_TRUE(peers.Agrees()) << "mutool " << peers.Mutool << ", pdftoppm " << peers.Poppler;
    }
    TestProcess::TResult text = RunTool("text " + Quote(file));
    ASSERT_EQ(text.Status, 0) << text.Err;
    for (const char* value : kShownValues)
      EXPECT_NE(text.Out.find(value), std::string::npos) << value;
    // Green stands in the file only as an option label, with g as the value, so a hit shows that
    // the search reads the text as displayed.
    TestProcess::TResult search = RunTool("search " + Quote(file) + " Green");
    EXPECT_EQ(search.Status, 0) << search.Err;
    EXPECT_NE(search.Out.find("1"), std::string::npos) << search.Out;

    const std::string flat = folder + "/flat.pdf";
    TestProcess::TResult flatten =
        RunTool("form " + Quote(file) + " --flatten --out " + Quote(flat));
    ASSERT_EQ(flatten.Status, 0) << flatten.Err;
    if (TestProcess::QpdfAvailable()) {
      TestProcess::TResult check = TestProcess::Run("qpdf --check " + Quote(flat));
      EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
    }
    // pdftotext reads the flattened page, so the values must have survived as page content whose
    // codes map back to text.
    if (PdftotextAvailable()) {
      TestProcess::TResult extracted = TestProcess::Run("pdftotext " + Quote(flat) + " -");
      ASSERT_EQ(extracted.Status, 0) << extracted.Err;
      for (const char* value : kShownValues)
        EXPECT_NE(extracted.Out.find(value), std::string::npos) << value << "\n" << extracted.Out;
      EXPECT_EQ(extracted.Out.find("Alpha"), std::string::npos) << "scrolled out of the list";
    }
    if (RenderAgreement::PeersAvailable()) {
      RenderAgreement::TPageResult peers =
          RenderAgreement::ComparePage(QV_TOOL_PATH, flat, 1, 72, folder);
      EXPECT_TRUE(peers.Agrees()) << "flattened: mutool " << peers.Mutool << ", pdftoppm "
                                  << peers.Poppler;
    }
  }
}

// A save writes the appearance the page would draw for each widget that needs
// one, though no page was drawn: a reader that draws only the file's
// appearances shows the values (qpdf flattens only those, once
// /NeedAppearances is taken out; mutool draws them as they are, where it
// would show the combo's export value "g" from its own).
TEST(ForeignForm, SavedFileCarriesTheBuiltAppearances) {
  // qpdf, fix-qdf and pdftotext each do a step that the rest depends on, so the test is skipped
  // when one is missing; mutool adds only the last check.
  if (!TestProcess::QpdfAvailable() || !PdftotextAvailable() ||
      TestProcess::Run("fix-qdf --version").Status != 0)
    GTEST_SKIP() << "qpdf, fix-qdf or pdftotext missing";
  const bool mutool = TestProcess::Run("mutool -v").Status == 0;
  const struct {
    TForeignAppearance Kind;
    const char* Name;
  } cases[] = {{faNone, "saved-no-appearances"},
               {faNoneAsked, "saved-no-appearances-asked"},
               {faStaleAsked, "saved-stale-appearances-asked"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = WriteForeignForm(c.Kind, std::string(c.Name) + ".pdf");
    const std::string folder = Folder(c.Name);
    const std::string saved = folder + "/saved.pdf", plain = folder + "/plain.pdf",
                      flat = folder + "/flat.pdf";
    TestProcess::TResult save = RunTool("save " + Quote(file) + " " + Quote(saved));
    ASSERT_EQ(save.Status, 0) << save.Err;
    TestProcess::TResult check = TestProcess::Run("qpdf --check " + Quote(saved));
    EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
    // The QDF form spells the dictionaries out as text, so sed can find the key. Replacing true
    // with false adds a byte and shifts what follows, and fix-qdf rebuilds the cross-reference
    // offsets. A file without the key has nothing to replace.
    TestProcess::TResult qdf = TestProcess::Run(
        "qpdf --qdf --object-streams=disable " + Quote(saved) +
        " - | sed 's|/NeedAppearances true|/NeedAppearances false|' | fix-qdf > " + Quote(plain));
    ASSERT_EQ(qdf.Status, 0) << qdf.Err;
    // qpdf moves the appearance streams into the page content without building any, so a value
    // missing here was missing from the saved file's appearances.
    TestProcess::Run("qpdf --flatten-annotations=all " + Quote(plain) + " " + Quote(flat));
    TestProcess::TResult extracted = TestProcess::Run("pdftotext " + Quote(flat) + " -");
    ASSERT_EQ(extracted.Status, 0) << extracted.Err;
    for (const char* value : kShownValues)
      EXPECT_NE(extracted.Out.find(value), std::string::npos) << value << "\n" << extracted.Out;
    if (mutool) {
      TestProcess::TResult drawn = TestProcess::Run("mutool draw -q -F txt " + Quote(plain));
      for (const char* value : kShownValues)
        EXPECT_NE(drawn.Out.find(value), std::string::npos) << value << "\n" << drawn.Out;
    }
  }
}

// The darkest gray in a box of the page image, in points from the bottom
// left at 72 dpi.
int DarkestIn(const RenderAgreement::TGrayImage& image, int left, int bottom, int right, int top) {
  // Image rows run from the top, so heights from the bottom are turned round: in a 200-row image,
  // 55 to 75 covers rows 125 to 144. One point is one pixel at 72 dpi. Pixels outside the image
  // are passed over, and with none left the result is 255, which looks like blank paper; callers
  // check IsEmpty() first.
  int darkest = 255;
  for (int y = image.Height - top; y < image.Height - bottom; ++y)
    for (int x = left; x < right; ++x)
      if (x >= 0 && y >= 0 && x < image.Width && y < image.Height)
        darkest = std::min<int>(darkest, image.At(x, y));
  return darkest;
}

// The tool adds the page number to the --out prefix, so page 1 of ours is ours1.ppm. The status
// uses EXPECT because ASSERT returns without a value and cannot be used in a function that returns
// an image.
RenderAgreement::TGrayImage RenderOurs(const std::string& file, const std::string& folder) {
  TestProcess::TResult result =
      RunTool("render " + Quote(file) + " --dpi 72 --format ppm --out " + Quote(folder + "/ours"));
  EXPECT_EQ(result.Status, 0) << result.Err;
  return RenderAgreement::ReadPnm(folder + "/ours1.ppm");
}

// A one-page file of 200 x 200 points with the annotation, the form's entries
// and, as object 11, a stream of the dictionary entries and content.
std::string WriteOnePage(const std::string& name, const std::string& annotation,
                         const std::string& acroForm, const std::string& streamEntries = "",
                         const std::string& streamContent = "") {
  // An empty annotation leaves out object 10 and /Annots, and empty stream entries leave out
  // object 11. Both are named by number in the callers' strings, so a caller that writes 10 0 R in
  // /Fields or 11 0 R in /AP must also pass that object. Object 5, Helvetica, is always written.
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200]" +
                           (annotation.empty() ? std::string() : " /Annots [10 0 R]") + " >>");
  builder.AddObject(4, acroForm);
  builder.AddObject(5,
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                    "/WinAnsiEncoding >>");
  if (!annotation.empty()) builder.AddObject(10, annotation);
  if (!streamEntries.empty()) builder.AddStream(11, streamEntries, streamContent);
  return WriteFixture(builder, name);
}

// What other programs' files leave out: each case failed before it was mended.
TEST(ForeignForm, WhatOtherProgramsLeaveOut) {
  const std::string folder = Folder("foreign-left-out");
  const std::string dr = "/DR << /Font << /Helv 5 0 R >> >> /DA (/Helv 0 Tf 0 g)";
  {
    SCOPED_TRACE("a check box without appearance states is checked by --set");
    // The widget has no /AP, /V or /AS, so the name Yes comes from the --set argument alone. Its
    // /DA names ZaDb, which the form's /DR does not list.
    const std::string file = WriteOnePage(
        "check-without-states.pdf",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /F 4 /Rect [50 50 80 80] "
        "/MK << /CA (4) /BC [0 0 0] >> /DA (/ZaDb 0 Tf 0 g) >>",
        "<< /Fields [10 0 R] " + dr + " >>");
    const std::string out = folder + "/checked.pdf";
    TestProcess::TResult set =
        RunTool("form " + Quote(file) + " --set agree=Yes --out " + Quote(out));
    ASSERT_EQ(set.Status, 0) << set.Err;
    TestProcess::TResult listed = RunTool("form " + Quote(out));
    EXPECT_NE(listed.Out.find("agree\tcheckbox\tYes"), std::string::npos) << listed.Out;
    if (TestProcess::QpdfAvailable()) {
      // QDF output is uncompressed, so the keys can be searched as text. /V is the field's value
      // and /AS the state the widget shows; both must say Yes for the box to count and look
      // checked.
      TestProcess::TResult shown =
          TestProcess::Run("qpdf --qdf --object-streams=disable " + Quote(out) + " -");
      EXPECT_NE(shown.Out.find("/V /Yes"), std::string::npos);
      EXPECT_NE(shown.Out.find("/AS /Yes"), std::string::npos);
      TestProcess::TResult check = TestProcess::Run("qpdf --check " + Quote(out));
      EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
    }
    // The mark drawn inside the frame.
    RenderAgreement::TGrayImage image = RenderOurs(out, folder);
    ASSERT_FALSE(image.IsEmpty());
    // The box starts 5 points inside the rectangle of 50 to 80, clear of the frame, so dark pixels
    // come from the mark.
    EXPECT_LT(DarkestIn(image, 55, 55, 75, 75), 100);
    if (RenderAgreement::PeersAvailable()) {
      RenderAgreement::TPageResult peers =
          RenderAgreement::ComparePage(QV_TOOL_PATH, out, 1, 72, folder);
      EXPECT_TRUE(peers.Agrees()) << "mutool " << peers.Mutool << ", pdftoppm " << peers.Poppler;
    }
  }
  {
    SCOPED_TRACE("letters Helvetica's encoding lacks are drawn in an installed font that has them");
    const std::string file = WriteOnePage(
        "helvetica-field.pdf",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (city) /F 4 /Rect [20 80 180 110] "
        "/DA (/Helv 14 Tf 0 g) >>",
        "<< /Fields [10 0 R] " + dr + " >>");
    const std::string out = folder + "/city.pdf";
    // Č, Ć and ć are not in WinAnsiEncoding, the encoding of object 5, while Ž and ž are, so one
    // value mixes letters the field's font can and cannot write.
    TestProcess::TResult set =
        RunTool("form " + Quote(file) + " --set " + Quote("city=ČĆćŽž") + " --out " + Quote(out));
    ASSERT_EQ(set.Status, 0) << set.Err;
    RenderAgreement::TGrayImage image = RenderOurs(out, folder);
    ASSERT_FALSE(image.IsEmpty());
    // Five letters from the left edge: ink well to the right of the first one.
    EXPECT_LT(DarkestIn(image, 22, 85, 32, 105), 100);
    EXPECT_LT(DarkestIn(image, 50, 85, 70, 105), 100);
    if (PdftotextAvailable()) {
      TestProcess::TResult extracted = TestProcess::Run("pdftotext " + Quote(out) + " -");
      EXPECT_NE(extracted.Out.find("ČĆćŽž"), std::string::npos) << extracted.Out;
    }
  }
  {
    SCOPED_TRACE("a square with /Border and no /BS is drawn as wide as /Border says");
    // The third number of /Border is the line width, here 9. Without /BS nothing else states it,
    // and the default would be 1.
    const std::string file = WriteOnePage(
        "border-only-square.pdf",
        "<< /Type /Annot /Subtype /Square /Rect [40 40 160 160] /C [0 0 0] /Border [0 0 9] >>",
        "<< /Fields [] >>");
    RenderAgreement::TGrayImage image = RenderOurs(file, folder);
    ASSERT_FALSE(image.IsEmpty());
    // 6 points inside the rectangle: within a 9-point stroke, not a 1-point one.
    EXPECT_LT(DarkestIn(image, 45, 90, 47, 110), 100);
    // The square has no interior colour, so the page stays white beyond the stroke; 9 points
    // inside the rectangle reach 40 + 9 = 49, well before 60.
    EXPECT_EQ(DarkestIn(image, 60, 60, 140, 140), 255);
    if (RenderAgreement::PeersAvailable()) {
      RenderAgreement::TPageResult peers =
          RenderAgreement::ComparePage(QV_TOOL_PATH, file, 1, 72, folder);
      EXPECT_TRUE(peers.Agrees()) << "mutool " << peers.Mutool << ", pdftoppm " << peers.Poppler;
    }
  }
  {
    SCOPED_TRACE("flatten keeps an appearance stream that does not say it is a form");
    // As a combo box of the corpus: the font only in the widget's and the
    // stream's resources, the stream without /Type and /Subtype.
    const std::string file =
        WriteOnePage("appearance-not-a-form.pdf",
                     "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (job) /F 4 "
                     "/Rect [20 80 170 100] /Opt [(UX Designer) (Developer)] /V (UX Designer) "
                     "/DA (0 g /F3 11 Tf) /DR << /Font << /F3 5 0 R >> >> /AP << /N 11 0 R >> >>",
                     "<< /Fields [10 0 R] /DR << /Font << /Helv 5 0 R >> >> >>",
                     "/BBox [0 0 150 20] /Resources << /Font << /F3 5 0 R >> >>",
                     "/Tx BMC BT /F3 11 Tf 0 g 4 6 Td (UX Designer) Tj ET EMC");
    const std::string out = folder + "/appearance-not-a-form-flat.pdf";
    TestProcess::TResult flatten =
        RunTool("form " + Quote(file) + " --flatten --out " + Quote(out));
    ASSERT_EQ(flatten.Status, 0) << flatten.Err;
    if (TestProcess::QpdfAvailable()) {
      TestProcess::TResult check = TestProcess::Run("qpdf --check " + Quote(out));
      EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
    }
    if (PdftotextAvailable()) {
      TestProcess::TResult extracted = TestProcess::Run("pdftotext " + Quote(out) + " -");
      EXPECT_NE(extracted.Out.find("UX Designer"), std::string::npos) << extracted.Out;
    }
    TestProcess::TResult text = RunTool("text " + Quote(out));
    EXPECT_NE(text.Out.find("UX Designer"), std::string::npos) << text.Out;
  }
  // Only qpdf's dump shows here whether the entries survived, so the whole case depends on it. The
  // empty annotation makes a page without widgets.
  if (TestProcess::QpdfAvailable()) {
    SCOPED_TRACE("a form without fields keeps its default resources on save");
    const std::string file = WriteOnePage("fieldless-form.pdf", "", "<< /Fields [] " + dr + " >>");
    const std::string out = folder + "/fieldless-saved.pdf";
    TestProcess::TResult save = RunTool("save " + Quote(file) + " " + Quote(out));
    ASSERT_EQ(save.Status, 0) << save.Err;
    TestProcess::TResult json =
        TestProcess::Run("qpdf --qdf --object-streams=disable " + Quote(out) + " -");
    // The variable holds QDF text, not JSON. The last of the three strings comes only from the
    // form's /DA, so it shows that the default appearance was kept too.
    EXPECT_NE(json.Out.find("/AcroForm"), std::string::npos);
    EXPECT_NE(json.Out.find("/DR"), std::string::npos);
    EXPECT_NE(json.Out.find("/Helv 0 Tf 0 g"), std::string::npos);
  }
}

// The embedded fonts pdffonts lists: the name of each line that says "yes" for embedded.
std::vector<std::string> EmbeddedFonts(const std::string& file) {
  // A font's name ends at the first blank of its line and keeps its subset tag, as in ABCDEF+Name.
  // The heading lines have no yes and drop out.
  std::vector<std::string> names;
  std::istringstream lines(TestProcess::Run("pdffonts " + Quote(file)).Out);
  for (std::string line; std::getline(lines, line);)
    if (line.find(" yes ") != std::string::npos) names.push_back(line.substr(0, line.find(' ')));
  return names;
}

// Sixty fields set in one save share one subset of the editable font, under
// a tag of its own; a save with other glyphs gets another tag.
TEST(ForeignForm, FieldsSetInOneSaveShareOneSubset) {
  if (TestProcess::Run("pdffonts -v").Status != 0) GTEST_SKIP() << "pdffonts missing";
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(5,
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                    "/WinAnsiEncoding >>");
  std::string widgets, sets;
  // Three columns and twenty rows: field 0 sits at (20, 780), its top at the page's height of 800,
  // and field 59 at (400, 58). Fields are 180 x 20 on steps of 190 x 38, so none overlap.
  for (int i = 0; i < 60; ++i) {
    const int x = 20 + (i % 3) * 190, y = 780 - (i / 3) * 38;
    builder.AddObject(10 + i, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f" + std::to_string(i) +
                                  ") /F 4 /Rect [" + std::to_string(x) + " " + std::to_string(y) +
                                  " " + std::to_string(x + 180) + " " + std::to_string(y + 20) +
                                  "] /DA (/Helv 10 Tf 0 g) >>");
    widgets += std::to_string(10 + i) + " 0 R ";
    sets += " --set f" + std::to_string(i) + "=Value_" + std::to_string(i);
  }
  // Objects 3 and 4 wait for the loop, because /Annots and /Fields need the complete list of
  // widgets.
  builder.AddObject(
      3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 800] /Annots [" + widgets + "] >>");
  builder.AddObject(
      4, "<< /Fields [" + widgets + "] /DR << /Font << /Helv 5 0 R >> >> /DA (/Helv 0 Tf 0 g) >>");
  const std::string file = WriteFixture(builder, "sixty-fields.pdf");
  const std::string folder = Folder("foreign-sixty");
  const std::string one = folder + "/one.pdf", all = folder + "/all.pdf";
  ASSERT_EQ(RunTool("form " + Quote(file) + " --set f0=Value_0 --out " + Quote(one)).Status, 0);
  TestProcess::TResult set = RunTool("form " + Quote(file) + sets + " --out " + Quote(all));
  ASSERT_EQ(set.Status, 0) << set.Err;
  // As doubles the sizes can be subtracted without wrapping round, should a saved file be smaller
  // than the original.
  const auto size = [](const std::string& path) {
    return static_cast<double>(std::filesystem::file_size(path));
  };
  const double base = size(file);
  // Sixty small appearances and one subset with a few more glyphs (about
  // five times the growth of one field), not sixty copies of the subset.
  EXPECT_LT(size(all) - base, 10 * (size(one) - base)) << size(one) << " " << size(all);
  const std::vector<std::string> fonts = EmbeddedFonts(all);
  // Helvetica in object 5 has no font program, so the one embedded font must be the subset added
  // by the save; a second entry would mean that the fields did not share it.
  ASSERT_EQ(fonts.size(), 1u);
  const std::vector<std::string> oneFonts = EmbeddedFonts(one);
  ASSERT_EQ(oneFonts.size(), 1u);
  // A subset tag is six letters: from position 6 on, the plus sign and font name must match, while
  // the tags must differ. Value_0 needs one digit, but the sixty values need all ten.
  EXPECT_EQ(fonts[0].substr(6), oneFonts[0].substr(6));
  EXPECT_NE(fonts[0].substr(0, 6), oneFonts[0].substr(0, 6)) << "another subset, another tag";
  if (PdftotextAvailable()) {
    const std::string text = TestProcess::Run("pdftotext " + Quote(all) + " -").Out;
    // The line end keeps Value_1 from being found in Value_10.
    for (int i = 0; i < 60; ++i)
      EXPECT_NE(text.find("Value_" + std::to_string(i) + "\n"), std::string::npos) << i;
  }
  if (TestProcess::QpdfAvailable()) {
    TestProcess::TResult check = TestProcess::Run("qpdf --check " + Quote(all));
    EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
  }
  if (RenderAgreement::PeersAvailable()) {
    RenderAgreement::TPageResult peers =
        RenderAgreement::ComparePage(QV_TOOL_PATH, all, 1, 50, folder);
    EXPECT_TRUE(peers.Agrees()) << "mutool " << peers.Mutool << ", pdftoppm " << peers.Poppler;
  }
}

}  // namespace
