#pragma once

// The form's fields draw their widget appearances with the field appearance
// builders: one updater per field kind in the form's updater registry, so
// that a value set, reset or imported shows on the page and in the saved
// file. The field kinds' registration, part of the engine's initialisation
// (TdxPDFEngine::Initialize), runs it once.
class TdxPDFFieldAppearanceBuilders {
 public:
  static void Register();
};
