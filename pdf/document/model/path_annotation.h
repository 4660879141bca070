/*
 * Declares the path annotations as a small tree: a base with vertices, interior color and measure,
 * a layer for open paths that adds two line endings, and the concrete line, polyline and polygon.
 * The base does the reading and writing of points for all of them and asks the virtual
 * GetVerticesKey for the key to use. Fields are private to the class that reads them, and a
 * subclass gets at those of its base through the accessors.
 */
#pragma once

#include <string>
#include <vector>

#include "pdf/document/model/markup_annotation.h"
#include "pdf/document/model/rectilinear_measure.h"

// Line, PolyLine and Polygon: a path through vertices in page coordinates,
// with the scale and number formats of a measurement when it is one.
class TdxPDFPathAnnotation : public TdxPDFMarkupAnnotation {
 public:
  using TdxPDFMarkupAnnotation::TdxPDFMarkupAnnotation;
  // Not const, because the call may have to read the dictionary first. The reference is to the
  // annotation's own list and must not outlive the annotation.
  const std::vector<TdxPointF>& Vertices();
  const TdxPDFColor& InteriorColor();
  // /Measure; null without one or when it does not read.
  TdxPDFRectilinearMeasure* Measure();
  // Null removes the measure; the change is announced as a layout change.
  void SetMeasure(RefPtr<TdxPDFRectilinearMeasure> measure);
  // "Vertices", or "L" for a line.
  virtual const char* GetVerticesKey() const { return "Vertices"; }
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;

 private:
  std::vector<TdxPointF> FVertices;
  TdxPDFColor FInteriorColor = TdxPDFColor::Null();
  // Keeps alive the object whose plain pointer Measure() returns; a later SetMeasure can free it.
  RefPtr<TdxPDFRectilinearMeasure> FMeasure;
};

// Line and PolyLine: open paths with line endings.
class TdxPDFUnclosedPathAnnotation : public TdxPDFPathAnnotation {
 public:
  using TdxPDFPathAnnotation::TdxPDFPathAnnotation;
  TdxPDFAnnotationLineEndingStyle StartLineEnding();
  TdxPDFAnnotationLineEndingStyle FinishLineEnding();
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;

 private:
  TdxPDFAnnotationLineEndingStyle FStartLineEnding = lesNone, FFinishLineEnding = lesNone;
};

enum TdxPDFLineAnnotationIntent { liNone, liArrow, liDimension };
// cpInline is also the result for a missing or unknown "CP".
enum TdxPDFLineAnnotationCaptionPosition { cpInline, cpTop };

// A path that takes its points from "L". The number of points is not checked here, so code that
// needs two ends must look at the size of Vertices() first.
class TdxPDFLineAnnotation : public TdxPDFUnclosedPathAnnotation {
 public:
  static constexpr std::string_view ClassTypeName = "Line";
  using TdxPDFUnclosedPathAnnotation::TdxPDFUnclosedPathAnnotation;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  const char* GetVerticesKey() const override { return "L"; }
  // Undefined (dxPDFUndefinedNumber) when absent.
  double LeaderLinesLength();
  double LeaderLineExtensionsLength();
  double LeaderLineOffset();
  bool ShowCaption();
  TdxPDFLineAnnotationIntent LineIntent();
  TdxPDFLineAnnotationCaptionPosition CaptionPosition();
  TdxPointF CaptionOffset();
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;

 private:
  double FLeaderLinesLength = dxPDFUndefinedNumber;
  double FLeaderLineExtensionsLength = dxPDFUndefinedNumber;
  double FLeaderLineOffset = dxPDFUndefinedNumber;
  bool FShowCaption = false;
  // Stored while reading, whereas the polyline and the polygon derive their intent at each call.
  TdxPDFLineAnnotationIntent FLineIntent = liNone;
  TdxPDFLineAnnotationCaptionPosition FCaptionPosition = cpInline;
  TdxPointF FCaptionOffset;
};

enum TdxPDFPolyLineAnnotationIntent { pliNone, pliDimension };

// Has no keys beyond those of the open path, so it overrides neither reading nor writing.
class TdxPDFPolyLineAnnotation : public TdxPDFUnclosedPathAnnotation {
 public:
  static constexpr std::string_view ClassTypeName = "PolyLine";
  using TdxPDFUnclosedPathAnnotation::TdxPDFUnclosedPathAnnotation;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  TdxPDFPolyLineAnnotationIntent PolyLineIntent() {
    return Intent() == "PolyLineDimension" ? pliDimension : pliNone;
  }
};

enum TdxPDFPolygonAnnotationIntent { piNone, piPolygonCloud, piPolygonDimension };

// Derives straight from the path base: a polygon is closed and has no ends to carry line endings.
class TdxPDFPolygonAnnotation : public TdxPDFPathAnnotation {
 public:
  static constexpr std::string_view ClassTypeName = "Polygon";
  using TdxPDFPathAnnotation::TdxPDFPathAnnotation;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  // Null without a border effect; the annotation keeps the ownership.
  TdxPDFAnnotationBorderEffect* BorderEffect();
  TdxPDFPolygonAnnotationIntent PolygonIntent();
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFAnnotationBorderEffect> FBorderEffect;
};
