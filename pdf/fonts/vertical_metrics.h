#pragma once

#include <cstdint>
#include <map>

class TdxPDFDictionary;
class TdxPDFDocumentRepository;
class TdxPDFWriterDictionary;

// The vertical metrics of a CID font (/DW2 and /W2): per CID the vertical
// advance w1y and the position vector (vx, vy) from the horizontal origin to
// the vertical one, in glyph space units. Read once with the font.
class TdxPDFVerticalMetrics {
 public:
  struct TMetric {
    double W1 = -1000;  // the advance, negative: downwards
    double VX = 0;
    double VY = 880;
  };

  void Read(TdxPDFDocumentRepository* repository, TdxPDFDictionary* dictionary);
  // The metric of a CID; the position vector's x defaults to half the
  // horizontal width.
  TMetric Get(int32_t cid, double horizontalWidth) const;
  // /DW2 and /W2 as read; nothing for the defaults.
  void Write(TdxPDFWriterDictionary& dictionary) const;

 private:
  double FDefaultVY = 880;
  double FDefaultW1 = -1000;
  bool FHasDefault = false;
  std::map<int32_t, TMetric> FMetrics;
};
