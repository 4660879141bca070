/*
 * Reads, limits and writes the quadrilaterals of a text markup annotation, after the base class
 * has handled the keys common to markup annotations.
 */
#include "pdf/document/model/text_markup_annotation.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"

void TdxPDFTextMarkupAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFMarkupAnnotation::ReadAnnotationDictionary(dictionary);
  FQuadArray = dictionary->GetQuadrilateralArray();
  // Cuts from the end, so the first quadrilaterals are kept; Write later puts out only these.
  if (FQuadArray.size() > TdxPDFDocumentLimits::MaxAnnotationQuadrilaterals)
    FQuadArray.resize(TdxPDFDocumentLimits::MaxAnnotationQuadrilaterals);
}

const std::vector<TdxPDFQuadrilateral>& TdxPDFTextMarkupAnnotation::QuadArray() {
  EnsureResolved();
  return FQuadArray;
}

void TdxPDFTextMarkupAnnotation::Write(TdxPDFWriterHelper& helper,
                                       TdxPDFWriterDictionary& dictionary) {
  TdxPDFMarkupAnnotation::Write(helper, dictionary);
  dictionary.AddQuadrilateralArray(FQuadArray);
}
