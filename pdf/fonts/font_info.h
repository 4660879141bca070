#pragma once

class TdxPDFEditableFontData;

// An editable font and the size generated text is laid out in.
struct TdxPDFFontInfo {
  // Not owned: the document's font cache keeps it.
  TdxPDFEditableFontData* FFontData = nullptr;
  double FFontSize = 0;
};
