#pragma once

#include "pdf/document/font_base.h"

// The descriptor kinds of the font kinds. Each keeps its embedded program as
// read and writes it back unchanged (the base's behaviour); reading and
// checking the program by kind belongs to the program layer.
class TdxPDFTrueTypeFontDescriptor : public TdxPDFCustomFontDescriptor {
 public:
  using TdxPDFCustomFontDescriptor::TdxPDFCustomFontDescriptor;
};

class TdxPDFType0FontDescriptor : public TdxPDFCustomFontDescriptor {
 public:
  using TdxPDFCustomFontDescriptor::TdxPDFCustomFontDescriptor;
};

class TdxPDFCIDType0FontDescriptor : public TdxPDFType0FontDescriptor {
 public:
  using TdxPDFType0FontDescriptor::TdxPDFType0FontDescriptor;
};

class TdxPDFType1FontDescriptor : public TdxPDFCIDType0FontDescriptor {
 public:
  using TdxPDFCIDType0FontDescriptor::TdxPDFCIDType0FontDescriptor;
};

class TdxPDFCIDType2FontDescriptor : public TdxPDFType0FontDescriptor {
 public:
  using TdxPDFType0FontDescriptor::TdxPDFType0FontDescriptor;
  // Makes the font its parent and takes its BaseFont as FontName (fonts the system builds).
  void SetFont(TdxPDFCustomFont* font) {
    SetParent(font);
    if (font && !font->BaseFont().empty()) SetFontName(font->BaseFont());
  }
};
