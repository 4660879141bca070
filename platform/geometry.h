#pragma once

// The floating-point point and rectangle of the canvas layer, and a range of reals.
struct TdxPointF {
  float X = 0;
  float Y = 0;
  TdxPointF() = default;
  TdxPointF(float x, float y) : X(x), Y(y) {}
  bool operator==(const TdxPointF&) const = default;
};

struct TdxPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TdxPoint&) const = default;
};

// Left, Top, Right, Bottom; Top is the smaller y in screen orientation, Bottom in PDF orientation.
struct TdxRectF {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  TdxRectF() = default;
  TdxRectF(float left, float top, float right, float bottom)
      : Left(left), Top(top), Right(right), Bottom(bottom) {}
  float Width() const { return Right - Left; }
  float Height() const { return Bottom - Top; }
  bool operator==(const TdxRectF&) const = default;
};

struct TdxSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TdxSize&) const = default;
};

struct TdxSizeF {
  float Width = 0;
  float Height = 0;
  bool operator==(const TdxSizeF&) const = default;
};

struct TdxRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TdxRect&) const = default;
};

// Which side a matrix is combined on: prepend applies the other matrix first.
enum TdxTransformationOrder { moPrepend, moAppend };

// A quarter-turn rotation of a page or a view.
enum TcxRotationAngle { ra0, raPlus90, raMinus90, ra180 };

// An affine transform in the canvas element order eM11, eM12, eM21, eM22, eDx, eDy.
struct TdxXForm {
  float eM11 = 0;
  float eM12 = 0;
  float eM21 = 0;
  float eM22 = 0;
  float eDx = 0;
  float eDy = 0;
  bool operator==(const TdxXForm&) const = default;
};

struct TdxDoubleRange {
  double Min = 0;
  double Max = 0;
  bool operator==(const TdxDoubleRange&) const = default;
};
