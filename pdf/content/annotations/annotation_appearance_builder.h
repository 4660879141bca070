#pragma once

#include <memory>

#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/base/objects/referenced_object.h"
#include "pdf/content/command_constructor.h"

class TdxPDFCustomAnnotation;
class TdxPDFMarkupAnnotation;

// Writes the appearance of an annotation the file gives none for: the form's
// box, its matrix and its content through the content constructor, whose
// resources are the form's. One builder serves one rebuild.
class TdxPDFAnnotationAppearanceBuilder {
 public:
  explicit TdxPDFAnnotationAppearanceBuilder(TdxPDFCustomAnnotation* annotation)
      : FAnnotation(annotation) {}
  virtual ~TdxPDFAnnotationAppearanceBuilder() = default;
  TdxPDFAnnotationAppearanceBuilder(const TdxPDFAnnotationAppearanceBuilder&) = delete;
  TdxPDFAnnotationAppearanceBuilder& operator=(const TdxPDFAnnotationAppearanceBuilder&) = delete;

  // The builder of the annotation's kind (a widget's frame from /MK); null
  // for kinds only the file's appearance draws (free text, link, stamp ...).
  static std::unique_ptr<TdxPDFAnnotationAppearanceBuilder> Create(
      TdxPDFCustomAnnotation* annotation);
  // The annotation's normal appearance: the file's, else one built once and
  // kept by the annotation; null when there is neither. A builder that fails
  // (a number beyond what readers accept) leaves none.
  static RefPtr<TdxPDFXForm> EnsureAppearanceForm(TdxPDFCustomAnnotation* annotation);

  // Replaces the form's box, matrix and content.
  void RebuildAppearance(TdxPDFXForm* form);

 protected:
  // The annotation's box at the origin.
  virtual TdxPDFRectangle GetBBox();
  virtual TdxPDFTransformationMatrix GetMatrix() { return TdxPDFTransformationMatrix::Create(); }
  virtual void DrawContent(TdxPDFXFormCommandConstructor& constructor) = 0;

  TdxPDFCustomAnnotation* FAnnotation;
};

// Markup kinds start with their opacity (/CA) as a graphics state.
class TdxPDFCustomMarkupAnnotationAppearanceBuilder : public TdxPDFAnnotationAppearanceBuilder {
 public:
  using TdxPDFAnnotationAppearanceBuilder::TdxPDFAnnotationAppearanceBuilder;

 protected:
  void DrawContent(TdxPDFXFormCommandConstructor& constructor) override;
  TdxPDFMarkupAnnotation* Markup() const;
};
