#pragma once
// The private values of Type 1 and CFF programs: hinting zones and stems, and
// for CFF the width defaults and the local subroutines.
#include <cstdint>
#include <vector>

#include "pdf/base/containers/collections.h"
#include "pdf/base/objects/pdf_base.h"

struct TdxType1FontGlyphZone {
  double Bottom = 0;
  double Top = 0;
  TdxType1FontGlyphZone() = default;
  TdxType1FontGlyphZone(double bottom, double top) : Bottom(bottom), Top(top) {}
  bool operator==(const TdxType1FontGlyphZone&) const = default;
};
using TdxType1FontGlyphZones = std::vector<TdxType1FontGlyphZone>;

class TdxType1FontPrivateData {
 public:
  // The limits of the Type 1 format.
  static constexpr size_t MaxBlueValues = 7;
  static constexpr size_t MaxOtherBlues = 5;
  static constexpr size_t MaxStemSnap = 12;

  TdxType1FontPrivateData() = default;
  virtual ~TdxType1FontPrivateData() = default;

  int32_t FBlueFuzz = 0;
  double FBlueScale = 0.039625;
  double FBlueShift = 7;
  TdxType1FontGlyphZones FBlueValues;
  double FExpansionFactor = 0.06;
  TdxType1FontGlyphZones FFamilyBlues;
  TdxType1FontGlyphZones FFamilyOtherBlues;
  bool FForceBold = false;
  double FForceBoldThreshold = dxPDFUndefinedNumber;
  double FStdHW = dxPDFUndefinedNumber;
  double FStdVW = dxPDFUndefinedNumber;
  std::vector<double> FStemSnapH;
  std::vector<double> FStemSnapV;
  TdxType1FontGlyphZones FOtherBlues;

  // Raises the invalid-format error when a list is beyond its limit.
  void CheckLimits() const;
};

class TdxType1FontClassicFontPrivateData : public TdxType1FontPrivateData {};

class TdxType1FontCompactFontPrivateData : public TdxType1FontPrivateData {
 public:
  TdxType1FontCompactFontPrivateData() { FBlueFuzz = 1; }

  double FDefaultWidthX = 0;
  int32_t FLanguageGroup = 0;
  double FNominalWidthX = 0;
  TdxPDFBytesList FSubrs;

  const TdxPDFBytesList& Subrs() const { return FSubrs; }
  void SetSubrs(const TdxPDFBytesList& value) { FSubrs = value; }
};
