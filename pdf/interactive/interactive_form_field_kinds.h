#pragma once

// The field kinds (text, choice, button, signature) in the form's field
// factory, and their appearance builders in the updaters, so that forms read
// from then on make them. Part of the engine's initialisation
// (TdxPDFEngine::Initialize), which runs it once.
class TdxPDFInteractiveFormFieldKinds {
 public:
  static void Register();
};
