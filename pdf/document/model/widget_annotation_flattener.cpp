/*
 * Draws a page's widgets into its content while they are removed. The inherited Remove calls
 * RemoveAnnotation for each widget, which lets Draw add a command to FDrawing and a name with its
 * object number to FForms, and then has the base class take the annotation away. The page's
 * content and resources change only in Finish, so it has to be called after the removals.
 */
#include "pdf/document/model/widget_annotation_flattener.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/field_appearance_updaters.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"

namespace {

// Prints six significant digits without trailing zeros: 0.3333333 becomes 0.333333. Values closer
// to zero than 1e-9 are rounding residue and print as 0.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", std::abs(value) < 1e-9 ? 0.0 : value);
  return text;
}

}  // namespace

// The base class starts with null, as the page data is known only once FData holds it. For a null
// page FPage stays null, and Remove then does nothing.
TdxPDFWidgetAnnotationFlattener::TdxPDFWidgetAnnotationFlattener(TdxPDFPage* page)
    : TdxPDFWidgetAnnotationRemover(nullptr), FTargetPage(page) {
  if (FTargetPage) FData = FTargetPage->GetPageData();
  FPage = FData.get();
}

bool TdxPDFWidgetAnnotationFlattener::RemoveAnnotation(const TdxPDFDictionary* annotation) {
  bool drawn = false;
  // An appearance that aborts while being drawn must not stop the removal, so the failure ends
  // here. The result tells whether the annotation was removed, not whether it was drawn.
  TdxPDFUtils::RunOptional([&] { drawn = Draw(annotation); });
  (void)drawn;
  return TdxPDFWidgetAnnotationRemover::RemoveAnnotation(annotation);
}

bool TdxPDFWidgetAnnotationFlattener::Draw(const TdxPDFDictionary* annotation) {
  if (!FTargetPage) return false;
  TdxPDFDocumentRepository* repository = FTargetPage->GetRepository();
  RefPtr<TdxPDFWidgetAnnotation> widget = TdxPDFObject::Create<TdxPDFWidgetAnnotation>(FTargetPage);
  widget->Read(const_cast<TdxPDFDictionary*>(annotation));
  const TdxPDFRectangle rect = widget->Rect();
  const double width = rect.FRight - rect.FLeft, height = rect.FTop - rect.FBottom;
  // Written as !(width > 0) so that NaN is turned away along with zero and negative sizes.
  if (widget->IsHidden() || !(width > 0) || !(height > 0)) return false;
  TdxPDFStream* stream = widget->GetAppearanceStream(asNormal);
  // A value the file draws no appearance for (or whose form asks readers to
  // draw them) is drawn as the page shows it: the field's builder's form.
  if (repository && (!stream || TdxPDFFieldAppearanceUpdaters::FormNeedsAppearances(*widget)))
    if (const int32_t number =
            TdxPDFFieldAppearanceUpdaters::Instance().StoreWidgetAppearance(*widget);
        number > 0) {
      RefPtr<TdxPDFReference> reference = MakeRef<TdxPDFReference>(number, 0);
      TdxPDFBase* built = TdxPDFNavigationUtils::Resolve(repository, reference.get());
      // If nothing usable was built, the stream found before is kept, which may be null.
      if (auto* form = PDFCast<TdxPDFStream>(built)) stream = form;
    }
  TdxPDFDictionary* form = stream ? stream->Dictionary() : nullptr;
  if (!form) return false;
  // The form's box through its matrix, mapped onto the rectangle.
  std::vector<double> bbox = form->GetDoubleArray("BBox");
  if (bbox.size() < 4) return false;
  std::vector<double> m = form->GetDoubleArray("Matrix");
  if (m.size() < 6) m = {1, 0, 0, 1, 0, 0};
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  // All four corners are needed, because the matrix may rotate the box. With BBox 0 0 100 20 and
  // Matrix 0 1 -1 0 0 0, x runs from -20 to 0 and y from 0 to 100.
  for (double x : {bbox[0], bbox[2]})
    for (double y : {bbox[1], bbox[3]}) {
      const double tx = m[0] * x + m[2] * y + m[4], ty = m[1] * x + m[3] * y + m[5];
      x0 = std::min(x0, tx), y0 = std::min(y0, ty), x1 = std::max(x1, tx), y1 = std::max(y1, ty);
    }
  // An empty box would make the scales below divide by zero.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !(x1 - x0 > 0) || !(y1 - y0 > 0)) return false;
  const double sx = width / (x1 - x0), sy = height / (y1 - y0);
  int32_t number = stream->Number();
  // The page's resources can name the stream only by object number, so a stream without one gets a
  // slot in the repository first.
  if (!TdxPDFUtils::IsIntegerValid(number) || number <= 0) {
    if (!repository) return false;
    number = repository->AddSlot(stream);
  }
  // Readers draw an annotation's appearance stream whatever its /Subtype, but
  // a page draws only a form XObject: an appearance that does not say it is a
  // form is named from the page through a copy that does.
  if (TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(repository, form, "Subtype")) !=
      "Form") {
    if (!repository) return false;
    RefPtr<TdxPDFDictionary> dictionary = MakeRef<TdxPDFDictionary>();
    for (const auto& [key, value] : form->Entries())
      if (key != "Length" && key != "Type" && key != "Subtype") dictionary->Add(key, value);
    dictionary->AddName("Type", "XObject");
    dictionary->AddName("Subtype", "Form");
    RefPtr<TdxPDFStream> copy = MakeRef<TdxPDFStream>(stream->DecryptedData(), dictionary);
    number = repository->AddSlot(copy.get());
  }
  const std::string name = "QvFlat" + std::to_string(FForms.size() + 1);
  // Reached only when every check has passed, so FForms and FDrawing grow together and each name
  // occurs once in the drawing.
  FForms.emplace_back(name, number);
  // Only scale and offset are written, as "Do" applies the form's own matrix. A box from (10, 0)
  // to (210, 40) on a rectangle from (50, 100) to (150, 120) gives "0.5 0 0 0.5 45 100 cm".
  FDrawing += "q " + Number(sx) + " 0 0 " + Number(sy) + " " + Number(rect.FLeft - sx * x0) + " " +
              Number(rect.FBottom - sy * y0) + " cm /" + name + " Do Q\n";
  return true;
}

// Clears FDrawing at the end, so Drawn() has to be asked before this call.
void TdxPDFWidgetAnnotationFlattener::Finish() {
  if (!FTargetPage || FDrawing.empty()) return;
  TdxPDFDocumentRepository* repository = FTargetPage->GetRepository();
  // The page's own copy of its resources with the forms added under names it does not use.
  RefPtr<TdxPDFDictionary> resources = MakeRef<TdxPDFDictionary>();
  if (TdxPDFDictionary* old = FTargetPage->GetResources())
    for (const auto& [key, value] : old->Entries()) resources->Add(key, value);
  RefPtr<TdxPDFDictionary> xobjects = MakeRef<TdxPDFDictionary>();
  if (TdxPDFDictionary* old =
          TdxPDFNavigationUtils::ResolveDictionary(repository, resources->GetValue("XObject")))
    for (const auto& [key, value] : old->Entries()) xobjects->Add(key, value);
  std::string drawing = FDrawing;
  for (auto& [name, number] : FForms) {
    std::string unique = name;
    // A page flattened earlier may already use QvFlat1; the new form then becomes QvFlat1_1, or _2
    // if that is taken too.
    for (int i = 1; xobjects->Contains(unique); ++i) unique = name + "_" + std::to_string(i);
    if (unique != name) {
      // The slash and " Do" make the match exact: without them QvFlat1 would also be found inside
      // QvFlat10.
      const std::string from = "/" + name + " Do", to = "/" + unique + " Do";
      drawing.replace(drawing.find(from), from.size(), to);
    }
    xobjects->Add(unique, MakeRef<TdxPDFReference>(number, 0));
  }
  resources->Add("XObject", xobjects);
  TBytes content{'q', '\n'};
  // The newline before Q separates it from old content that ends without white space or in a
  // comment.
  const std::string close = "\nQ\n";
  if (RefPtr<TdxPDFPageData> data = FTargetPage->GetPageData()) {
    const TBytes old = data->CommandsData();
    content.insert(content.end(), old.begin(), old.end());
  }
  content.insert(content.end(), close.begin(), close.end());
  content.insert(content.end(), drawing.begin(), drawing.end());
  FTargetPage->ReplaceResources(resources);
  FTargetPage->ReplaceContents(content);
  FDrawing.clear();
}
