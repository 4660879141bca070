// The check-style, choice and push-button appearance builders: the marks of
// each style, round radio frames, list rows and the selection, combo texts,
// captions and icons placed by the text position and the icon fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/content/annotations/button_field_appearance_builder.h"
#include "pdf/content/annotations/choice_field_appearance_builder.h"
#include "pdf/content/annotations/push_button_field_appearance_builder.h"
#include "pdf/content/field_text/field_text_state.h"
#include "pdf/document/document.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/fonts/document_fonts.h"
#include "pdf/fonts/editable_font_data.h"
#include "platform/bytes.h"
#include "tests/support/pdf_file_builder.h"

namespace {

// A page with one widget (object 10) and, as object 20, a 10 x 20 form.
struct TWidget {
  // Members are destroyed in reverse order, so the annotation is released before the document it
  // came from.
  std::unique_ptr<TdxPDFDocument> Document;
  RefPtr<TdxPDFCustomAnnotation> Annotation;

  // The widget's dictionary text is written into a small PDF in memory and loaded back, so the
  // builders work on an annotation that went through the real parser, not on one put together by
  // hand.
  explicit TWidget(const std::string& widget) {
    TPdfFileBuilder builder;
    builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.AddObject(3,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [10 0 R] >>");
    builder.AddObject(10, widget);
    // The push-button cases name this form in their /MK as "/I 20 0 R"; its 10 x 20 box gives the
    // icon a size to be fitted.
    builder.AddStream(20, "/Type /XObject /Subtype /Form /BBox [0 0 10 20]", "0 0 10 20 re f");
    TPdfFileBuilder::TSectionOptions options;
    options.TrailerEntries = "/Root 1 0 R";
    builder.EndSection(options);
    Document = std::make_unique<TdxPDFDocument>();
    Document->LoadFromBytes(builder.Bytes());
    TdxPDFPage* page = Document->Catalog()->Pages()->GetPage(0);
    // Index 0 is object 10, the sole entry of the page's /Annots.
    Annotation = page->GetPageData()->AnnotationObjects(page).at(0);
  }
  TdxPDFWidgetAnnotation* Widget() const {
    // The cast is unchecked, so the text given to the constructor must say /Subtype /Widget.
    return static_cast<TdxPDFWidgetAnnotation*>(Annotation.get());
  }
  TdxPDFFontProvider* Provider() const {
    return &TdxPDFDocumentFonts::Of(Document->Repository())->Provider();
  }
  // A new form for each call: the returned text comes from this builder alone, and one widget can
  // serve several builders in a test.
  std::string Build(TdxPDFAnnotationAppearanceBuilder& builder) const {
    RefPtr<TdxPDFXForm> form = TdxPDFObject::Create<TdxPDFXForm>(Annotation.get());
    builder.RebuildAppearance(form.get());
    return BytesToString(form->Stream()->UncompressedData());
  }
};

// What lies inside the marked content bracket.
std::string Inside(const std::string& content) {
  // From the first opening mark to the last EMC, so brackets nested in between stay whole. The
  // result still begins with "/Tx BMC" itself but leaves out the closing EMC.
  const size_t begin = content.find("/Tx BMC"), end = content.rfind("EMC");
  // Without a complete bracket the result is empty, and a later search in it finds nothing.
  if (begin == std::string::npos || end == std::string::npos) return {};
  return content.substr(begin, end - begin);
}

// Counts plain substrings. The search resumes one character after each hit, so overlapping hits
// count as well: "aaa" holds "aa" twice.
size_t FieldBuildersCount(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Writes bytes as a PDF hex string, high half first and in capitals: the bytes 0A 1F give
// "<0A1F>". This is the form in which the appearances show text, so an encoded string can be
// searched for in the content.
std::string Hex(const TBytes& bytes) {
  std::string result = "<";
  for (uint8_t byte : bytes) {
    const char* digits = "0123456789ABCDEF";
    result += digits[byte >> 4];
    result += digits[byte & 15];
  }
  return result + ">";
}

// What a default appearance string gives the appearances built from it: its
// colour and text state, never an operator it does not know (pdf.js's
// issue12750 writes a DA as a name, read as "Helv 10 Tf 0 0 0 rg", and a
// bare Helv in the appearance made the peers drop its text).
TEST(FieldTextState, UnknownOperatorsOfTheDefaultAppearanceAreLeftOut) {
  // Written is what must remain in the state's commands. Tf does not stay among them, since its
  // size is kept in a field of its own: from "0.5 g /Helv 12 Tf Helv 2 Tc" the size 12 is taken
  // out, the stray Helv is dropped, and "0.5 g 2 Tc" is left.
  struct TCase {
    const char* Text;
    const char* Written;
    double FontSize;
  } cases[] = {
      {"/Helv 10 Tf 0 0 0 rg", "0 0 0 rg", 10},
      {"Helv 10 Tf 0 0 0 rg", "0 0 0 rg", 10},
      {"0.5 g /Helv 12 Tf Helv 2 Tc", "0.5 g 2 Tc", 12},
  };
  for (const TCase& c : cases) {
    TdxPDFFieldTextState state = TdxPDFFieldTextState::Parse(c.Text, nullptr);
    // Spaces at both ends are trimmed below, so only the spacing between the commands has to
    // match.
    std::string written(state.FCommands.begin(), state.FCommands.end());
    while (!written.empty() && written.back() == ' ') written.pop_back();
    while (!written.empty() && written.front() == ' ') written.erase(written.begin());
    EXPECT_EQ(written, c.Written) << c.Text;
    EXPECT_EQ(state.FFontSize, c.FontSize) << c.Text;
  }
}

TEST(ButtonFieldAppearance, MarksByStyle) {
  // Present lists fragments that must all occur in the mark. Case matters: RG and S belong to a
  // stroked mark, rg and f to a filled one. The leading space keeps an operator from matching the
  // tail of a longer word.
  struct TCase {
    TdxPDFButtonStyle Style;
    std::vector<std::string> Present;
  };
  const TCase cases[] = {
      {bfsCircle, {" c", "h f"}},    {bfsCheck, {" w", " m", " l", " S", "1 0 0 RG"}},
      {bfsStar, {" f", "1 0 0 rg"}}, {bfsCross, {" S"}},
      {bfsDiamond, {" f"}},          {bfsSquare, {"re f", "1 0 0 rg"}},
  };
  for (const TCase& c : cases) {
    // /BC [0] is a border colour with one component, black in gray. It gives the off state a frame
    // to be found.
    TWidget widget("<< /Subtype /Widget /Rect [0 0 20 20] /MK << /BC [0] >> >>");
    // The last two arguments are the on state and whether the button is a radio button; the red
    // colour is that of the mark.
    TdxPDFButtonFieldAppearanceBuilder on(
        widget.Widget(), TdxPDFARGBColor::Null(), nullptr, c.Style,
        TdxPDFColor::Create(std::vector<double>{1, 0, 0}), true, false);
    // Only the bracket is searched, because the frame before it has path and colour operators of
    // its own that could pass for a mark.
    const std::string inside = Inside(widget.Build(on));
    for (const std::string& part : c.Present)
      EXPECT_NE(inside.find(part), std::string::npos) << c.Style << ": " << inside;
    // Off: the frame without a mark.
    TdxPDFButtonFieldAppearanceBuilder off(widget.Widget(), TdxPDFARGBColor::Null(), nullptr,
                                           c.Style, TdxPDFColor::Null(), false, false);
    const std::string offContent = widget.Build(off);
    // Searched in the whole content, as the frame is drawn outside the bracket.
    EXPECT_NE(offContent.find(" s"), std::string::npos) << offContent;
    EXPECT_EQ(Inside(offContent).find(" f"), std::string::npos) << offContent;
  }
}

TEST(ButtonFieldAppearance, RadioCirclesHaveRoundFrames) {
  TWidget widget(
      "<< /Subtype /Widget /Rect [0 0 20 20] /MK << /BC [0] /BG [1 1 0] >> /BS << /S "
      "/B >> >>");
  TdxPDFButtonFieldAppearanceBuilder round(widget.Widget(), TdxPDFARGBColor::Null(), nullptr,
                                           bfsCircle, TdxPDFColor::Null(), true, true);
  const std::string content = widget.Build(round);
  // The part before the bracket holds the background, the border and the clip.
  const std::string frame = content.substr(0, content.find("/Tx BMC"));
  EXPECT_EQ(frame.find(" re"), std::string::npos) << frame;
  EXPECT_GE(FieldBuildersCount(frame, " c"), 12u) << frame;
  // W n makes the current path the clip and drops it unpainted. As the frame has no re operator,
  // the clip is round too.
  EXPECT_NE(frame.find("W n"), std::string::npos) << frame;
  // A check-style radio button keeps the square frame.
  TdxPDFButtonFieldAppearanceBuilder square(widget.Widget(), TdxPDFARGBColor::Null(), nullptr,
                                            bfsCheck, TdxPDFColor::Null(), true, true);
  const std::string squareContent = widget.Build(square);
  EXPECT_NE(squareContent.substr(0, squareContent.find("/Tx BMC")).find(" re"), std::string::npos);
}

TEST(ChoiceFieldAppearance, ListRowsAndComboText) {
  TWidget widget("<< /Subtype /Widget /Rect [0 0 100 60] >>");
  // The builders are given a pointer to this one object, which is changed between them. Each
  // builder must therefore be run before the next change.
  TdxPDFFieldAppearanceData data;
  data.FTextState = TdxPDFFieldTextState::Parse("/Helv 10 Tf 0 g", nullptr);
  // Each option is an export value followed by the text shown; here both are the same.
  for (const char* name : {"a", "b", "c", "d", "e"}) data.FOptions.push_back({name, name});
  data.FValues = {"d"};
  // The top index counts from 0, so 2 leaves out a and b.
  data.FTopIndex = 2;
  TdxPDFChoiceFieldAppearanceBuilder list(widget.Widget(), widget.Provider(),
                                          TdxPDFARGBColor::Null(), &data);
  const std::string content = Inside(widget.Build(list));
  // From the third option on: c, d (selected), e.
  EXPECT_EQ(FieldBuildersCount(content, " Tj"), 3u) << content;
  // This fill is the selection's background, set once because d alone is selected.
  EXPECT_EQ(FieldBuildersCount(content, "0.8549 0.75686 0.6 rg"), 1u) << content;
  // The expected text is encoded with the font the list was written with, since the content holds
  // character codes and not readable letters. The combo checks below use the same font.
  TdxPDFEditableFontData* font = list.FontData();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(content.find(Hex(font->ProcessString(u"a", mfNone, false)->TextData())),
            std::string::npos);
  EXPECT_NE(content.find(Hex(font->ProcessString(u"c", mfNone, false)->TextData())),
            std::string::npos);
  // A combo box whose value is no export value shows the value itself.
  data.FComboBox = true;
  // The export value and the shown text differ here, so the content tells which of them was
  // written: "x" must give "Shown", while "Other" matches no option and appears as it is.
  data.FOptions = {{"x", "Shown"}};
  for (const auto& [value, shown] : {std::pair("x", u"Shown"), std::pair("Other", u"Other")}) {
    data.FValues = {value};
    TdxPDFChoiceFieldAppearanceBuilder combo(widget.Widget(), widget.Provider(),
                                             TdxPDFARGBColor::Null(), &data);
    const std::string comboContent = Inside(widget.Build(combo));
    EXPECT_NE(comboContent.find(Hex(font->ProcessString(shown, mfNone, false)->TextData())),
              std::string::npos)
        << comboContent;
  }
  data.FValues.clear();
  TdxPDFChoiceFieldAppearanceBuilder empty(widget.Widget(), widget.Provider(),
                                           TdxPDFARGBColor::Null(), &data);
  // With no value not even an empty text object is written.
  EXPECT_EQ(Inside(widget.Build(empty)).find("BT"), std::string::npos);
}

TEST(PushButtonFieldAppearance, CaptionsAndIcons) {
  struct TCase {
    // MK is spliced into the widget's /MK dictionary. Caption and Icon tell whether text (Tj) and
    // a drawn form (Do) must appear; with /TP 1 the caption is left out although /CA is given.
    const char* MK;
    bool Caption;
    bool Icon;
  };
  const TCase cases[] = {
      {"/CA (Go) /TP 0", true, false},
      {"/CA (Go) /TP 1 /I 20 0 R", false, true},
      {"/CA (Go) /TP 2 /I 20 0 R", true, true},
      {"/CA (Go) /TP 6 /I 20 0 R", true, true},
      // No caption position and no icon: nothing inside the frame.
      {"/TP 1", false, false},
  };
  for (const TCase& c : cases) {
    TWidget widget(
        std::string("<< /Subtype /Widget /Rect [0 0 100 40] /DA (/Helv 12 Tf 0 g) /MK << ") + c.MK +
        " >> >>");
    TdxPDFFieldAppearanceData data;
    data.FTextState = TdxPDFFieldTextState::Parse("/Helv 12 Tf 0 g", nullptr);
    TdxPDFPushButtonFieldAppearanceBuilder builder(widget.Widget(), widget.Provider(), &data);
    const std::string content = Inside(widget.Build(builder));
    // Comparing the search result with the flag tests both directions: an unwanted caption fails
    // just as a missing one does.
    EXPECT_EQ(content.find(" Tj") != std::string::npos, c.Caption) << c.MK << ": " << content;
    EXPECT_EQ(content.find(" Do") != std::string::npos, c.Icon) << c.MK << ": " << content;
  }
}

TEST(PushButtonFieldAppearance, IconScale) {
  struct TCase {
    TdxPDFIconScalingCircumstances When;
    TdxPDFIconScalingType Type;
    double IconWidth, IconHeight;
    // Sx and Sy are the expected factors. Proportional scaling uses the smaller ratio for both: 10
    // x 10 gives min(100/10, 50/10) = 5, and 200 x 10 gives min(0.5, 5) = 0.5. Anamorphic scaling
    // takes each ratio by itself, 10 and 5. A width of 0 has no usable ratio and is expected to
    // give 1 and 1.
    double Sx, Sy;
  };
  // The rectangle is 100 x 50.
  const TCase cases[] = {
      {iscAlways, istProportional, 10, 10, 5, 5},
      {iscAlways, istAnamorphic, 10, 10, 10, 5},
      // An icon smaller than the rectangle keeps its size.
      {iscBiggerThanAnnotationRectangle, istProportional, 10, 10, 1, 1},
      {iscBiggerThanAnnotationRectangle, istProportional, 200, 10, 0.5, 0.5},
      {iscSmallerThanAnnotationRectangle, istAnamorphic, 10, 10, 10, 5},
      {iscNever, istProportional, 200, 200, 1, 1},
      {iscAlways, istProportional, 0, 10, 1, 1},
  };
  for (const TCase& c : cases) {
    RefPtr<TdxPDFIconFit> fit = TdxPDFObject::Create<TdxPDFIconFit>(nullptr);
    RefPtr<TdxPDFDictionary> dictionary = MakeRef<TdxPDFDictionary>();
    // Indexed by the enumerator, so the names must stay in the order always, bigger, smaller,
    // never.
    const char* when[] = {"A", "B", "S", "N"};
    dictionary->Add("SW", MakeRef<TdxPDFName>(when[c.When]));
    dictionary->Add("S", MakeRef<TdxPDFName>(c.Type == istProportional ? "P" : "A"));
    // The fit is filled from a dictionary, so the reading of /SW and /S is tested along with the
    // arithmetic.
    fit->Read(dictionary.get());
    const auto [sx, sy] = TdxPDFPushButtonFieldAppearanceBuilder::CalculateIconScale(
        TdxPDFRectangle::Create(0, 0, 100, 50), *fit, c.IconWidth, c.IconHeight);
    EXPECT_DOUBLE_EQ(sx, c.Sx) << c.When << " " << c.IconWidth;
    EXPECT_DOUBLE_EQ(sy, c.Sy) << c.When << " " << c.IconWidth;
  }
}

}  // namespace
