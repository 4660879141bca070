#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_page_geometry.h"
#include "pdf/base/objects/pdf_base.h"
#include "pdf/document/model/custom_annotation.h"

class TdxPDFAnnotationState;
class TdxPDFPageState;

// What the viewer and the renderer keep about one annotation of a page.
class IdxPDFAnnotationState {
 public:
  virtual ~IdxPDFAnnotationState() = default;
  // Annotations of the kinds the model knows take no editing and no selection.
  virtual bool CanEdit() const = 0;
  // /NM.
  virtual std::string Name() const = 0;
  virtual bool IsReadOnly() const = 0;
  virtual TdxPDFPageRect PageRect() const = 0;
  virtual bool IsSelected() const = 0;
  virtual bool IsVisible() const = 0;
  virtual TdxPDFAnnotationState* GetObject() = 0;
};

using TdxPDFAnnotationStateList = std::vector<std::unique_ptr<IdxPDFAnnotationState>>;

class TdxPDFAnnotationState : public IdxPDFAnnotationState {
 public:
  TdxPDFAnnotationState(TdxPDFPageState* pageState, RefPtr<TdxPDFCustomAnnotation> annotation)
      : FAnnotation(std::move(annotation)), FPageState(pageState) {}
  TdxPDFCustomAnnotation* Annotation() const { return FAnnotation.get(); }
  TdxPDFPageState* PageState() const { return FPageState; }

  bool CanEdit() const override { return false; }
  std::string Name() const override { return FAnnotation->Name(); }
  bool IsReadOnly() const override { return FAnnotation->IsReadOnly(); }
  TdxPDFPageRect PageRect() const override { return FAnnotation->PageRect(); }
  bool IsSelected() const override { return false; }
  bool IsVisible() const override { return FAnnotation->IsVisible(); }
  TdxPDFAnnotationState* GetObject() override { return this; }

 private:
  // Counted: the page data may let go of its annotation objects first.
  RefPtr<TdxPDFCustomAnnotation> FAnnotation;
  TdxPDFPageState* FPageState;
};

// The state made for every annotation kind.
class TdxPDFCommonAnnotationState : public TdxPDFAnnotationState {
 public:
  using TdxPDFAnnotationState::TdxPDFAnnotationState;
};

// Makes the states of a page's annotations: each annotation is visited once
// and answers with its state.
class TdxPDFAnnotationStateFactory : public IdxPDFCustomAnnotationVisitor {
 public:
  explicit TdxPDFAnnotationStateFactory(TdxPDFPageState* pageState) : FPageState(pageState) {}

  // One state per annotation of the page, in the page's order.
  static TdxPDFAnnotationStateList CreateStateList(TdxPDFPageState* pageState);
  // The annotation's state; null for none.
  std::unique_ptr<IdxPDFAnnotationState> CreateVisitor(TdxPDFCustomAnnotation* annotation);
  // Not a markup annotation that replies to another (/IRT).
  static bool IsNotReply(TdxPDFCustomAnnotation* annotation);

  void Visit(TdxPDFCustomAnnotation* annotation) override;

 private:
  TdxPDFPageState* FPageState;
  std::unique_ptr<IdxPDFAnnotationState> FResult;
};
