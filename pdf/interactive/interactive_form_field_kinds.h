#pragma once

// The field kinds (text, choice, button, signature) in the form's field
// factory, so that forms read from then on make them. Every program that
// reads forms calls it once (the form interface does); again does nothing.
class TdxPDFInteractiveFormFieldKinds {
 public:
  static void Register();
};
