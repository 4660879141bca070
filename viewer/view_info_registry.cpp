/*
 * Draws the dotted focus mark for page-object cells and keeps the map of factories that make such
 * cells. Units add factories through the free functions, which forward to a single shared
 * registry; a caller then passes an object's class names to the lookup and gets back a factory to
 * call. Focus is decided by comparing annotation dictionaries with the one the viewer's controller
 * holds.
 */
#include "viewer/view_info_registry.h"

#include <QPainter>

#include "pdf/document/model/custom_annotation.h"
#include "viewer/pdf_viewer.h"
#include "viewer/viewer_controller.h"

TdxPDFDictionary* TdxPDFViewerDocumentObjectViewInfo::AnnotationKey() const {
  TdxPDFCustomAnnotation* annotation = Annotation();
  return annotation ? annotation->Dictionary() : nullptr;
}

void TdxPDFViewerDocumentObjectViewInfo::Draw(QPainter& painter, TdxPDFCustomViewer& viewer) {
  // A link or a note Tab reached shows it as a field does.
  if (HasFocus(viewer)) DrawFocusRect(painter, viewer);
}

bool TdxPDFViewerDocumentObjectViewInfo::HasFocus(TdxPDFCustomViewer& viewer) const {
  // The focused annotation compared, not the focused cell looked up: every
  // cell of a page of many links or widgets is drawn.
  TdxPDFViewerController* controller = viewer.Controller();
  // A viewer without a controller counts as having no focus.
  const TdxPDFDictionary* focused = controller ? controller->FocusedAnnotationKey() : nullptr;
  // The null test on the focused key comes first because cells without an annotation have a null
  // key too, and two nulls would match.
  return focused && CanFocus() && focused == AnnotationKey() &&
         controller->FocusedPageIndex() == PageIndex();
}

void TdxPDFViewerDocumentObjectViewInfo::DrawFocusRect(QPainter& painter,
                                                       TdxPDFCustomViewer& viewer) const {
  QRectF r = PageRect();
  // User space grows upward, so the larger y goes in first: a rectangle at (10, 20) sized 100 by
  // 30 is passed as (10, 50, 110, 20).
  QRect bounds =
      viewer.ToViewerRect(PageIndex(), TdxRectF(r.left(), r.bottom(), r.right(), r.top()))
          .toAlignedRect();
  painter.save();
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  // A one-pixel pen paints one pixel beyond the rectangle's width and height, hence the shrink
  // that keeps the mark inside the cell.
  painter.drawRect(bounds.adjusted(0, 0, -1, -1));
  painter.restore();
}

TdxPDFViewerDocumentObjectViewInfoDictionary&
TdxPDFViewerDocumentObjectViewInfoDictionary::Instance() {
  static TdxPDFViewerDocumentObjectViewInfoDictionary registry;
  return registry;
}

void TdxPDFViewerDocumentObjectViewInfoDictionary::Register(const std::string& className,
                                                            TdxPDFViewerViewInfoFactory factory) {
  FMap[className] = std::move(factory);
}

void TdxPDFViewerDocumentObjectViewInfoDictionary::Unregister(const std::string& className) {
  FMap.erase(className);
}

bool TdxPDFViewerDocumentObjectViewInfoDictionary::TryGetValue(
    const std::vector<std::string>& classChain, TdxPDFViewerViewInfoFactory& factory) const {
  for (const std::string& name : classChain) {
    auto found = FMap.find(name);
    if (found != FMap.end()) {
      // Copied out, so the caller's factory outlives a later Unregister. On a miss the argument is
      // left as it was.
      factory = found->second;
      return true;
    }
  }
  return false;
}

TdxPDFViewerDocumentObjectViewInfoDictionary& GetViewInfoClassRegistry() {
  return TdxPDFViewerDocumentObjectViewInfoDictionary::Instance();
}

void RegisterViewInfoClass(const std::string& className, TdxPDFViewerViewInfoFactory factory) {
  GetViewInfoClassRegistry().Register(className, std::move(factory));
}

void UnregisterViewInfoClass(const std::string& className) {
  GetViewInfoClassRegistry().Unregister(className);
}
