/*
 * Builds a page's annotation states once, on first request, by double dispatch: the factory passes
 * itself to each annotation's Accept, and Visit leaves the new state in FResult for CreateVisitor
 * to hand over.
 */
#include "pdf/document/annotation_state.h"

#include "pdf/document/document_state.h"
#include "pdf/document/model/markup_annotation.h"
#include "pdf/document/model/page_tree.h"

TdxPDFAnnotationStateList TdxPDFAnnotationStateFactory::CreateStateList(
    TdxPDFPageState* pageState) {
  TdxPDFAnnotationStateFactory factory(pageState);
  TdxPDFAnnotationStateList result;
  TdxPDFPage* page = pageState->Page();
  if (!page) return result;
  for (const RefPtr<TdxPDFCustomAnnotation>& annotation :
       page->GetPageData()->AnnotationObjects(page))
    if (std::unique_ptr<IdxPDFAnnotationState> state = factory.CreateVisitor(annotation.get()))
      result.push_back(std::move(state));
  return result;
}

std::unique_ptr<IdxPDFAnnotationState> TdxPDFAnnotationStateFactory::CreateVisitor(
    TdxPDFCustomAnnotation* annotation) {
  // Visit is public, so a state left by a direct call is dropped here and a null annotation gives
  // null.
  FResult.reset();
  if (annotation) annotation->Accept(*this);
  return std::move(FResult);
}

void TdxPDFAnnotationStateFactory::Visit(TdxPDFCustomAnnotation* annotation) {
  FResult = std::make_unique<TdxPDFCommonAnnotationState>(
      FPageState, RefPtr<TdxPDFCustomAnnotation>(annotation));
}

bool TdxPDFAnnotationStateFactory::IsNotReply(TdxPDFCustomAnnotation* annotation) {
  auto* markup = dynamic_cast<TdxPDFMarkupAnnotation*>(annotation);
  // A failed cast, null included, counts as not a reply.
  return !markup || !markup->InReplyTo();
}

const TdxPDFAnnotationStateList& TdxPDFPageState::AnnotationStateList() {
  // Concurrent first callers wait for one build; if it throws, the next call tries again. The
  // build must not call this method on the same page state.
  std::call_once(FAnnotationStatesMade, [this] {
    FAnnotationStates = std::make_unique<TdxPDFAnnotationStateList>(
        TdxPDFAnnotationStateFactory::CreateStateList(this));
  });
  return *FAnnotationStates;
}
