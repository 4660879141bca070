#pragma once

#include <string>

class TdxPDFCustomFont;

// What a set-font operation names: a font of the document, or only a font
// name. The content layer's set-font command is one.
class IdxPDFFontSelection {
 public:
  virtual ~IdxPDFFontSelection() = default;
  virtual TdxPDFCustomFont* Font() const = 0;
  virtual const std::string& FontName() const = 0;
};
