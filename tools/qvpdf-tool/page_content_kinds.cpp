#include "tools/qvpdf-tool/page_content_kinds.h"

#include <set>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/content/content_commands.h"
#include "pdf/content/content_reader.h"
#include "pdf/document/command_list.h"
#include "pdf/document/graphics_state_parameters.h"
#include "pdf/document/page_tree.h"
#include "pdf/document/soft_mask.h"
#include "pdf/document/xobject.h"

namespace {

struct TClassifier {
  std::set<std::string> Kinds;
  std::set<const TdxPDFXForm*> Forms;

  void Scan(TdxPDFCommandList* commands, int depth) {
    if (!commands || depth > 64) return;
    for (const auto& command : *commands) {
      std::string name = command->GetName();
      if (name == "BT" || name == "Tj" || name == "TJ" || name == "'" || name == "\"") {
        Kinds.insert("text");
      } else if (name == "sh") {
        Kinds.insert("shading");
      } else if (auto* color = dynamic_cast<const TdxPDFSetColorAdvancedCommand*>(command.get())) {
        if (!color->PatternName().empty()) Kinds.insert("pattern");
      } else if (TdxPDFGraphicsStateParameters* gs = command->GetGraphicsStateParameters()) {
        TdxPDFCustomSoftMask* mask = gs->SoftMask();
        if (mask && !dynamic_cast<TdxPDFEmptySoftMask*>(mask)) Kinds.insert("softmask");
        if (gs->BlendMode() != bmNormal && gs->BlendMode() != bmCompatible) Kinds.insert("blend");
      } else if (dynamic_cast<const TdxPDFPaintXObjectCommand*>(command.get())) {
        TdxPDFXForm* form = command->GetXForm();
        if (!form) {
          Kinds.insert("image");
        } else if (Forms.insert(form).second) {
          Scan(TdxPDFContentReader::GetFormCommands(form, nullptr).get(), depth + 1);
        }
      }
      if (TdxPDFCommandList* group = command->GetCommandList()) Scan(group, depth + 1);
    }
  }
};

}  // namespace

std::string ClassifyPageContent(TdxPDFPage* page) {
  TClassifier classifier;
  RefPtr<TdxPDFPageData> data = page->GetPageData();
  if (data) {
    classifier.Scan(TdxPDFContentReader::ExtractCommands(page, data.get()).get(), 0);
    // Peers draw annotations with appearances; links and the like draw nothing.
    for (const auto& annotation : data->Annotations())
      if (annotation->Contains("AP")) classifier.Kinds.insert("annotations");
  }
  if (classifier.Kinds.empty()) return "vector";
  std::string text;
  for (const std::string& kind : classifier.Kinds) text += (text.empty() ? "" : ",") + kind;
  return text;
}
