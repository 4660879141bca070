/*
 * Describes the four text markup annotations with one abstract base and one template. The base
 * holds the quadrilaterals with their reading and writing, and the template adds just a type name
 * and a kind, both fixed at compile time by its arguments.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_quadrilateral.h"
#include "pdf/document/model/markup_annotation.h"

enum TdxPDFTextMarkupAnnotationType { tmatHighlight, tmatUnderline, tmatSquiggly, tmatStrikeOut };

// Highlight, Underline, Squiggly and StrikeOut: runs of text marked by
// quadrilaterals (FP1, FP2 the upper corners, FP3, FP4 the lower).
class TdxPDFTextMarkupAnnotation : public TdxPDFMarkupAnnotation {
 public:
  using TdxPDFMarkupAnnotation::TdxPDFMarkupAnnotation;
  const std::vector<TdxPDFQuadrilateral>& QuadArray();
  virtual TdxPDFTextMarkupAnnotationType MarkupType() const = 0;
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;

 private:
  // Holds at most MaxAnnotationQuadrilaterals entries after a read.
  std::vector<TdxPDFQuadrilateral> FQuadArray;
};

// The name is a pointer argument, for which C++ does not accept a string literal; it has to be an
// array with static storage, like those below.
template <const char* KindName, TdxPDFTextMarkupAnnotationType Type>
class TdxPDFTextMarkupKind : public TdxPDFTextMarkupAnnotation {
 public:
  static constexpr std::string_view ClassTypeName = KindName;
  using TdxPDFTextMarkupAnnotation::TdxPDFTextMarkupAnnotation;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  TdxPDFTextMarkupAnnotationType MarkupType() const override { return Type; }
};

namespace dxPDFAnnotationNames {
// Inline gives each array one address in the whole program, so an alias built on it names the same
// type in every source file.
inline constexpr char Highlight[] = "Highlight";
inline constexpr char Underline[] = "Underline";
inline constexpr char Squiggly[] = "Squiggly";
inline constexpr char StrikeOut[] = "StrikeOut";
}  // namespace dxPDFAnnotationNames

using TdxPDFHighlightAnnotation =
    TdxPDFTextMarkupKind<dxPDFAnnotationNames::Highlight, tmatHighlight>;
using TdxPDFUnderlineAnnotation =
    TdxPDFTextMarkupKind<dxPDFAnnotationNames::Underline, tmatUnderline>;
using TdxPDFSquigglyAnnotation = TdxPDFTextMarkupKind<dxPDFAnnotationNames::Squiggly, tmatSquiggly>;
using TdxPDFStrikeOutAnnotation =
    TdxPDFTextMarkupKind<dxPDFAnnotationNames::StrikeOut, tmatStrikeOut>;
