/*
 * Sums up what a page draws by walking its content commands without rendering them. One classifier
 * is made per call; its scan goes through the page's commands and descends into forms, tiling
 * patterns and nested command lists, following the matrix and line width on the way so that
 * strokes can be measured. Findings gather in two sets, broad kinds and finer details, which are
 * joined into the result at the end. Page properties and annotations are added after the scan.
 */
#include "tools/qvpdf-tool/page_content_kinds.h"

#include <cmath>
#include <set>
#include <vector>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/content/content_commands.h"
#include "pdf/content/content_reader.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/shading_pattern.h"
#include "pdf/document/resources/soft_mask.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/fonts/font_facade.h"

namespace {

// Strokes narrower than this many pixels at 72 dpi are "thin": where a
// renderer's hairline rule shows.
constexpr double kThinStroke = 1.0;

// The part of the graphics state needed to judge stroke widths; q saves it and Q brings it back.
// The line width starts at 1, the PDF default.
struct TState {
  TdxPDFTransformationMatrix Matrix = TdxPDFTransformationMatrix::Create();
  double LineWidth = 1;
};

// The findings are sets, so repeats collapse and the output order is fixed. Forms and Patterns
// remember what was already entered: each is scanned once, which also stops one that refers to
// itself. A form painted again at another scale is therefore judged by its first painting.
struct TClassifier {
  std::set<std::string> Kinds;
  std::set<std::string> Details;
  std::set<const TdxPDFXForm*> Forms;
  std::set<const TdxPDFCustomPattern*> Patterns;
  std::vector<TState> Stack;
  TState State;
  bool FlatRectangle = false;  // the path being built has a rectangle of no area

  void AddImage(TdxPDFDocumentImage* image, bool isInline) {
    Kinds.insert("image");
    if (!image) return;
    const TdxPDFStreamFilters& filters = image->Filters();
    // The last filter in the list names the image, since it is the decoding step that yields the
    // samples; filters before it, such as a text encoding, are not reported.
    std::string filter = filters.Count() ? filters[filters.Count() - 1]->GetName() : "";
    Details.insert("image:" + (filter.empty() ? std::string("raw") : filter));
    if (image->ImageMask()) Details.insert("image:stencil");
    if (image->SoftMask()) Details.insert("image:smask");
    if (image->HasStencilMask()) Details.insert("image:mask");
    if (!image->GetColorKeyMask().empty()) Details.insert("image:colorkey");
    if (isInline) Details.insert("image:inline");
  }

  void AddFont(TdxPDFCustomFont* font) {
    if (!font) return;
    std::string type = font->GetSubTypeName();
    if (type.empty()) type = "unknown";
    // Type 3 glyphs are drawn by content streams, so the question of an embedded program or a
    // substitute does not arise.
    if (type == "Type3") {
      Details.insert("font:Type3");
      return;
    }
    // Drawn from its own program, or with an installed substitute.
    std::shared_ptr<const TdxPDFFontFacade> facade = TdxPDFFontFacade::Get(font);
    // A font without a facade counts as substituted too. For the type TrueType the result is then
    // "font:TrueType/substitute".
    bool embedded = facade && !facade->IsSubstitute();
    Details.insert("font:" + type + (embedded ? "" : "/substitute"));
    if (font->IsVertical()) Details.insert("font:vertical");
  }

  void AddPattern(TdxPDFCustomPattern* pattern, int depth) {
    Kinds.insert("pattern");
    if (auto* tiling = dynamic_cast<TdxPDFTilingPattern*>(pattern)) {
      Details.insert("pattern:tiling");
      if (Patterns.insert(tiling).second)
        Scan(TdxPDFContentReader::GetPatternCommands(tiling).get(), depth + 1);
    } else if (pattern) {
      Details.insert("pattern:shading");
      // Meshes are streams: their type is in the stream's dictionary.
      TdxPDFDictionary* dictionary = pattern->Dictionary();
      TdxPDFDictionary* shading = dictionary ? dictionary->GetDictionary("Shading") : nullptr;
      if (TdxPDFStream* stream =
              !shading && dictionary ? dictionary->GetStream("Shading") : nullptr)
        shading = stream->Dictionary();
      if (shading) AddShadingType(shading->GetInteger("ShadingType", 0));
    }
  }

  // Pattern dictionaries pass the number written in the file, say 6, while the sh command passes
  // the engine's own value, -1 for a mesh; both end as "shading:mesh".
  void AddShadingType(int64_t type) {
    // The engine makes the kinds 1 to 3; the others (meshes) it reads as -1.
    if (type >= 1 && type <= 3)
      Details.insert("shading:" + std::to_string(type));
    else
      Details.insert("shading:mesh");
  }

  void AddParameters(TdxPDFGraphicsStateParameters* gs) {
    TdxPDFCustomSoftMask* mask = gs->SoftMask();
    // An empty soft mask switches masking off, so it does not count as one.
    if (mask && !dynamic_cast<TdxPDFEmptySoftMask*>(mask)) Kinds.insert("softmask");
    if (gs->BlendMode() != bmNormal && gs->BlendMode() != bmCompatible) {
      Kinds.insert("blend");
      // Multiply and Darken are drawn; the others are a stated limitation.
      bool drawn = gs->BlendMode() == bmMultiply || gs->BlendMode() == bmDarken;
      Details.insert(drawn ? "blend:drawn" : "blend:unsupported");
    }
    // A parameter dictionary changes just the entries it assigns; without this test one that sets
    // no line width would overwrite the current width.
    if (gs->IsAssigned(TdxPDFGraphicsStateParameters::gspLineWidth))
      State.LineWidth = gs->LineWidth();
    if ((gs->IsAssigned(TdxPDFGraphicsStateParameters::gspStrokingColorAlpha) &&
         gs->StrokingColorAlpha() < 1) ||
        (gs->IsAssigned(TdxPDFGraphicsStateParameters::gspNonStrokingColorAlpha) &&
         gs->NonStrokingColorAlpha() < 1))
      Details.insert("alpha");
  }

  void AddStroke() {
    const TdxPDFTransformationMatrix& m = State.Matrix;
    // The root of the determinant is the mean scale of the two axes: scaling by 2 across and 0.125
    // down gives sqrt(0.25) = 0.5, so a line of width 1 counts as 0.5 pixels, which is thin.
    double scale = std::sqrt(std::fabs(m.A() * m.D() - m.B() * m.C()));
    double width = std::fabs(State.LineWidth) * scale;
    // The negated comparison also sends a width that is not a number to "stroke:thin". Exactly
    // zero is kept apart, as PDF gives it the meaning of the thinnest line the device can draw.
    if (!(width >= kThinStroke)) Details.insert(width == 0 ? "stroke:zero" : "stroke:thin");
  }

  void Scan(TdxPDFCommandList* commands, int depth) {
    // The depth limit bounds nested command lists, which the sets of visited forms and patterns do
    // not cover.
    if (!commands || depth > 64) return;
    for (const auto& command : *commands) {
      std::string name = command->GetName();
      if (name == "BT" || name == "Tj" || name == "TJ" || name == "'" || name == "\"") {
        // BT alone is enough: a text object that shows no string still counts as text.
        Kinds.insert("text");
      } else if (name == "q") {
        if (Stack.size() < 256) Stack.push_back(State);
      } else if (name == "Q") {
        if (!Stack.empty()) {
          State = Stack.back();
          Stack.pop_back();
        }
      } else if (name == "W" || name == "W*") {
        Details.insert("clip");
      } else if (auto* rectangle =
                     dynamic_cast<const TdxPDFAppendRectangleCommand*>(command.get())) {
        // The flag stays up while further parts are added to the path, until a painting operator
        // or n ends it.
        if (rectangle->Size().Width == 0 || rectangle->Size().Height == 0) FlatRectangle = true;
      } else if (name == "n") {
        FlatRectangle = false;
      } else if (name == "S" || name == "s" || name == "B" || name == "B*" || name == "b" ||
                 name == "b*" || name == "f" || name == "F" || name == "f*") {
        // The operators S and s do not fill, so a flat rectangle matters for the others here; B, b
        // and their even-odd forms both fill and stroke and pass both tests.
        if (name != "S" && name != "s" && FlatRectangle) Details.insert("fill:flat-rectangle");
        if (name != "f" && name != "F" && name != "f*") AddStroke();
        FlatRectangle = false;
      } else if (auto* cm =
                     dynamic_cast<const TdxPDFModifyTransformationMatrixCommand*>(command.get())) {
        // Scales build up: two matrices of 0.5 in a row bring a line of width 1 down to 0.25.
        State.Matrix = TdxPDFTransformationMatrix::Multiply(cm->Matrix(), State.Matrix);
      } else if (auto* w = dynamic_cast<const TdxPDFSetLineWidthCommand*>(command.get())) {
        State.LineWidth = w->LineWidth();
      } else if (auto* font = dynamic_cast<const TdxPDFSetTextFontCommand*>(command.get())) {
        AddFont(font->Font());
      } else if (name == "sh") {
        Kinds.insert("shading");
        if (TdxPDFCustomShading* shading = command->GetShading())
          AddShadingType(shading->GetShadingType());
      } else if (auto* color = dynamic_cast<const TdxPDFSetColorAdvancedCommand*>(command.get())) {
        // The same command also sets plain colours; a pattern name tells the two apart.
        if (!color->PatternName().empty()) AddPattern(color->Color().FPattern, depth);
      } else if (TdxPDFGraphicsStateParameters* gs = command->GetGraphicsStateParameters()) {
        AddParameters(gs);
      } else if (auto* image = dynamic_cast<const TdxPDFPaintImageCommand*>(command.get())) {
        AddImage(image->Image(), true);
      } else if (auto* paint = dynamic_cast<const TdxPDFPaintXObjectCommand*>(command.get())) {
        TdxPDFXForm* form = command->GetXForm();
        if (!form) {
          AddImage(dynamic_cast<TdxPDFDocumentImage*>(paint->XObject()), false);
        } else if (Forms.insert(form).second) {
          TdxPDFDictionary* group =
              form->Dictionary() ? form->Dictionary()->GetDictionary("Group") : nullptr;
          if (group) Details.insert("group");
          if (form->Dictionary() && form->Dictionary()->Contains("OC"))
            Details.insert("optional-content");
          Stack.push_back(State);
          // The form's own matrix counts towards the scale, so a form shrunk to a tenth makes its
          // strokes thinner accordingly.
          State.Matrix = TdxPDFTransformationMatrix::Multiply(form->Matrix(), State.Matrix);
          // The temporary that owns the command list lives until the call returns, so the raw
          // pointer stays valid throughout the nested scan.
          Scan(TdxPDFContentReader::GetFormCommands(form, nullptr).get(), depth + 1);
          State = Stack.back();
          Stack.pop_back();
        }
      }
      // These last two tests stand outside the chain above, so a command that matched there is
      // still checked for optional content and for commands nested in it.
      if (auto* marked = dynamic_cast<const TdxPDFMarkedContentCommand*>(command.get()))
        if (marked->Tag() == "OC") Details.insert("optional-content");
      if (TdxPDFCommandList* group = command->GetCommandList()) Scan(group, depth + 1);
    }
  }
};

// Items come in the set's sorted order, with a comma between them and none at the ends: image and
// text give "image,text".
std::string Join(const std::set<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

}  // namespace

std::string ClassifyPageContent(TdxPDFPage* page, bool details) {
  TClassifier classifier;
  RefPtr<TdxPDFPageData> data = page->GetPageData();
  if (data) {
    classifier.Scan(TdxPDFContentReader::ExtractCommands(page, data.get()).get(), 0);
    // Peers draw annotations with appearances; links and the like draw nothing.
    for (const auto& annotation : data->Annotations())
      if (annotation->Contains("AP")) classifier.Kinds.insert("annotations");
  }
  if (details) {
    // A rotation by a full turn counts as none.
    if (page->RotationAngle() % 360 != 0) classifier.Details.insert("page:rotate");
    if (!(page->GetCropBox() == page->GetMediaBox())) classifier.Details.insert("page:cropbox");
    if (page->UserUnit() != 1) classifier.Details.insert("page:userunit");
  }
  // The scan has no kind for paths, so an empty set reads as "vector"; a page that draws nothing
  // gives the same word.
  std::string text = classifier.Kinds.empty() ? "vector" : Join(classifier.Kinds);
  // Details are gathered in any case but shown on request, after one space, as in "image,text
  // clip,image:raw". When there are none, no space is left at the end.
  if (details && !classifier.Details.empty()) {
    text += ' ';
    text += Join(classifier.Details);
  }
  return text;
}
