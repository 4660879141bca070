#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/document/resources/shading_pattern.h"
#include "platform/geometry.h"

class TdxPDFArray;
class TdxPDFWriterArray;

// Function-based shadings (type 1): colours are a function of two
// arguments over the shading's /Domain, mapped to its space by /Matrix.
class TdxPDFFunctionBasedShading : public TdxPDFCustomShading {
 public:
  static constexpr std::string_view ClassTypeName = "ShadingItem1";
  using TdxPDFCustomShading::TdxPDFCustomShading;
  int GetShadingType() const override { return 1; }
  int GetFunctionInputCount() const override { return 2; }
  // (x0, x1, y0, y1); (0, 1, 0, 1) by default.
  const TdxRectF& Domain() const { return FDomain; }
  const TdxPDFTransformationMatrix& Matrix() const { return FMatrix; }
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void Initialize() override;
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  TdxRectF FDomain;
  TdxPDFTransformationMatrix FMatrix = TdxPDFTransformationMatrix::Create();
};

// Axial and radial shadings: a parameter t over /Domain (t0, t1) along the
// geometry of /Coords, with /Extend before t0 and after t1.
class TdxPDFGradientShading : public TdxPDFCustomShading {
 public:
  using TdxPDFCustomShading::TdxPDFCustomShading;
  double DomainStart() const { return FDomain[0]; }
  double DomainEnd() const { return FDomain[1]; }
  bool ExtendX() const { return FExtendX; }
  bool ExtendY() const { return FExtendY; }
  // (x0, y0) and (x1, y1): the axis, or the two circles' centres.
  TdxPointF StartPoint() const { return FStartPoint; }
  TdxPointF EndPoint() const { return FEndPoint; }
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

  // Colours at evenly spaced points of the domain, as red, green, blue.
  using TColorTable = std::vector<std::array<uint8_t, 3>>;
  // The table of `count` colours, made by `make` the first time that count
  // is asked for: a shading drawn again and again (in a soft mask, a
  // pattern, a form used many times) evaluates its functions once. A few
  // counts are kept; any thread may ask.
  std::shared_ptr<const TColorTable> GetColorTable(int count,
                                                   const std::function<TColorTable()>& make) const;

 protected:
  // 4 axial, 6 radial.
  virtual int GetCoordinateCount() const = 0;
  virtual void ReadCoordinates(const TdxPDFArray& array);
  virtual void WriteCoordinates(TdxPDFWriterArray& array) const;
  void Initialize() override;
  void DoRead(TdxPDFDictionary* dictionary) override;

  TdxPointF FStartPoint;
  TdxPointF FEndPoint;

 private:
  double FDomain[2] = {0, 1};
  bool FExtendX = false;
  bool FExtendY = false;
  static constexpr size_t kKeptColorTables = 4;
  mutable std::mutex FColorTablesLock;
  mutable std::vector<std::pair<int, std::shared_ptr<const TColorTable>>> FColorTables;
};

class TdxPDFAxialShading : public TdxPDFGradientShading {
 public:
  static constexpr std::string_view ClassTypeName = "ShadingItem2";
  using TdxPDFGradientShading::TdxPDFGradientShading;
  int GetShadingType() const override { return 2; }

 protected:
  int GetCoordinateCount() const override { return 4; }
};

class TdxPDFRadialShading : public TdxPDFGradientShading {
 public:
  static constexpr std::string_view ClassTypeName = "ShadingItem3";
  using TdxPDFGradientShading::TdxPDFGradientShading;
  int GetShadingType() const override { return 3; }
  double StartRadius() const { return FRadius[0]; }
  double EndRadius() const { return FRadius[1]; }

 protected:
  int GetCoordinateCount() const override { return 6; }
  // x0 y0 r0 x1 y1 r1; negative radii read as 0.
  void ReadCoordinates(const TdxPDFArray& array) override;
  void WriteCoordinates(TdxPDFWriterArray& array) const override;

 private:
  double FRadius[2] = {0, 0};
};
