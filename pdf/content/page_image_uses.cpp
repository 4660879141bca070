#include "pdf/content/page_image_uses.h"

#include "pdf/content/content_commands.h"
#include "pdf/content/content_limits.h"
#include "pdf/content/content_reader.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/xobject.h"

namespace {

// Commands looked at in one count (packed path and text commands are not
// looked at): a form drawn a thousand times over a thousand commands each
// stays within; a fan-out gives up soon, costing no more than that.
constexpr int64_t kMaxVisitedCommands = int64_t(1) << 20;

}  // namespace

void TdxPDFPageImageUses::Count(TdxPDFCommandList* commands) {
  Clear();
  FComplete = commands != nullptr;
  CountList(commands, 0);
  if (!FComplete) FUses.clear();
}

void TdxPDFPageImageUses::CountList(TdxPDFCommandList* commands, int depth) {
  if (!commands || !FComplete) return;
  if (depth > TdxPDFContentLimits::MaxDrawingDepth) {
    FComplete = false;
    return;
  }
  for (const TdxPDFCustomCommandPtr& command : commands->ObjectCommands()) {
    if (++FVisits > kMaxVisitedCommands) FComplete = false;
    if (!FComplete) return;
    if (auto* paint = dynamic_cast<const TdxPDFPaintXObjectCommand*>(command.get())) {
      TdxPDFXObject* object = paint->XObject();
      if (TdxPDFXForm* form = object ? object->AsXForm() : nullptr) {
        // The same commands the drawing asks for (parsed once, kept by the form).
        RefPtr<TdxPDFCommandList> list =
            TdxPDFContentReader::GetFormCommands(form, paint->Resources());
        CountList(list.get(), depth + 1);
      } else if (auto* image = dynamic_cast<TdxPDFDocumentImage*>(object)) {
        ++FUses[image];
      }
    } else if (TdxPDFCommandList* group = command->GetCommandList()) {
      CountList(group, depth + 1);
    }
  }
}

bool TdxPDFPageImageUses::Drawn(TdxPDFDocumentImage* image) {
  if (!FComplete) return false;
  auto found = FUses.find(image);
  if (found == FUses.end()) return false;
  if (--found->second > 0) return false;
  FUses.erase(found);
  return true;
}

void TdxPDFPageImageUses::Clear() {
  FUses.clear();
  FVisits = 0;
  FComplete = false;
}

int64_t TdxPDFPageImageUses::UsesLeft(TdxPDFDocumentImage* image) const {
  auto found = FUses.find(image);
  return found == FUses.end() ? 0 : found->second;
}
