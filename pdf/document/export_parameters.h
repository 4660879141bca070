#pragma once

#include <functional>

#include "pdf/base/containers/object_list.h"
#include "platform/geometry.h"

class TdxPDFDocumentState;

// Asked now and then during long work; true stops it.
using TdxTaskCancelCallback = std::function<bool()>;

// What drawing or exporting one page needs besides the page: the document
// state, the rotation, the annotations to draw, the bounds and the scale.
class TdxPDFExportParameters {
 public:
  TdxPDFExportParameters() = default;
  virtual ~TdxPDFExportParameters() = default;

  TdxPDFDocumentState* DocumentState() const { return FDocumentState; }
  void SetDocumentState(TdxPDFDocumentState* state) { FDocumentState = state; }
  bool IsCanceled() const { return CancelCallback && CancelCallback(); }

  TcxRotationAngle Angle = ra0;
  TdxPDFReferencedObjects Annotations;
  // Whether the page's annotations are drawn after its content (the
  // appearances of those the screen, or the printer, shows).
  bool ExportAnnotations = false;
  TdxRectF Bounds;
  TdxTaskCancelCallback CancelCallback;
  float ScaleFactor = 0;

 protected:
  // Not owned: the document keeps it.
  TdxPDFDocumentState* FDocumentState = nullptr;
};
