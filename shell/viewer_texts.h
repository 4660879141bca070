#pragma once

#include <vector>

class TqvLanguageLoader;

// The viewer's own texts (dialogs, find panel, hints, menus) that the
// language table also holds: the language step puts the table's text in
// place of the viewer's in the resource-string repository.
namespace TqvViewerTexts {

struct TEntry {
  // The viewer's resource-string identifier.
  const char* Id;
  // The language table's code.
  const char* Code;
  // What the viewer's text carries around the words: an accelerator in
  // front ("&Print") or an ellipsis after them ("Print...").
  bool Accelerator = false;
  bool Ellipsis = false;
};

const std::vector<TEntry>& Entries();

// Replaces the overrides by the loaded language's texts; a code the
// language lacks leaves the viewer's own text.
void Apply(const TqvLanguageLoader& loader);
// The viewer's own texts again.
void Clear();

}  // namespace TqvViewerTexts
