/*
 * Turns the target of a bookmark or link into one line of text. A destination is looked for first,
 * directly or inside a go-to action, and other actions are described by their type.
 */
#include "tools/qvpdf-tool/navigation_text.h"

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"

std::string DescribeOperation(const TdxPDFInteractiveOperation& operation) {
  TdxPDFCustomDestination* destination = operation.FDestination;
  if (!destination)
    if (auto* goTo = dynamic_cast<TdxPDFGoToAction*>(operation.FAction))
      destination = goTo->Destination();
  if (destination) {
    const int32_t index = destination->GetPageIndex();
    // Without a catalog the count is 0, so every index gives "page -"; otherwise index 4 of 10
    // pages gives "page 5".
    const int32_t count = destination->Catalog() ? destination->Catalog()->Pages()->Count() : 0;
    return (index >= 0 && index < count ? "page " + std::to_string(index + 1)
                                        : std::string("page -")) +
           " " + destination->GetTypeName();
  }
  if (auto* uri = dynamic_cast<TdxPDFURIAction*>(operation.FAction))
    return "uri " + OneLine(uri->URI());
  if (auto* named = dynamic_cast<TdxPDFNamedAction*>(operation.FAction))
    return "named " + OneLine(named->ActionName());
  if (auto* remote = dynamic_cast<TdxPDFRemoteGoToAction*>(operation.FAction))
    return "remote " + OneLine(remote->FileName());
  if (operation.FAction) return "action " + operation.FAction->GetTypeName();
  return "-";
}

std::string OneLine(const std::string& text) {
  std::string result = text;
  // The cast keeps UTF-8 bytes from 0x80 up: as signed chars they would be negative and turn into
  // spaces.
  for (char& c : result)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return result;
}
