/*
 * Carries option changes to the viewer and copies options from one object to another. Some setters
 * hand the value straight to the viewer, which holds it; others compare it with a field here,
 * store it and then notify the viewer. Assign goes through the same setters by way of DoAssign, so
 * a copied option has the same effect as one set by hand.
 */
#include "viewer/viewer_options.h"

#include "platform/scope_exit.h"
#include "viewer/pdf_viewer.h"

void TdxPDFViewerOptionsPersistent::Assign(const TdxPDFViewerOptionsPersistent& source) {
  // The update is ended by the scope guard, so it is closed even when DoAssign leaves by an
  // exception; an update left open would keep the viewer's layout locked.
  FViewer->BeginUpdate();
  TdxScopeExit end([this] { FViewer->EndUpdate(); });
  DoAssign(source);
}

void TdxPDFViewerOptionsPersistent::Changed(TdxChangeType type) {
  FViewer->OptionsChanged(type);
}

// Behavior.

int TdxPDFViewerOptionsBehavior::RenderContentDelay() const {
  return FViewer->RenderContentDelay();
}

void TdxPDFViewerOptionsBehavior::SetRenderContentDelay(int value) {
  FViewer->SetRenderContentDelay(value);
}

void TdxPDFViewerOptionsBehavior::SetShowHints(bool value) {
  if (value == FShowHints) return;
  FShowHints = value;
  Changed(ctLight);
}

bool TdxPDFViewerOptionsBehavior::GetRenderContentInBackground() const {
  return FViewer->RenderContentInBackground();
}

void TdxPDFViewerOptionsBehavior::SetRenderContentInBackground(bool value) {
  FViewer->SetRenderContentInBackground(value);
}

void TdxPDFViewerOptionsBehavior::DoAssign(const TdxPDFViewerOptionsPersistent& source) {
  // The cast is unchecked: the source has to be an object of this same class, as in the other
  // DoAssign methods.
  const auto& from = static_cast<const TdxPDFViewerOptionsBehavior&>(source);
  SetRenderContentDelay(from.RenderContentDelay());
  SetRenderContentInBackground(from.GetRenderContentInBackground());
}

// View.

bool TdxPDFViewerOptionsView::HighlightCurrentPage() const {
  // The flag lives in the preview's option set. The qualified call names the base class's
  // OptionsView, whatever the viewer itself declares under that name.
  return FViewer->TdxCustomPreview::OptionsView().Contains(povPageSelection);
}

void TdxPDFViewerOptionsView::SetHighlightCurrentPage(bool value) {
  if (value == HighlightCurrentPage()) return;
  // A copy of the set is changed and handed back whole, so the other view flags keep their values.
  TdxPreviewOptionsView options = FViewer->TdxCustomPreview::OptionsView();
  if (value)
    options.Include(povPageSelection);
  else
    options.Exclude(povPageSelection);
  FViewer->SetOptionsView(options);
}

void TdxPDFViewerOptionsView::SetPageLayout(TdxPDFViewerPageLayout value) {
  if (value == FPageLayout) return;
  // Stored before the viewer is told, so that a layout rebuilt in PageLayoutChanged reads the new
  // value.
  FPageLayout = value;
  FViewer->PageLayoutChanged();
}

void TdxPDFViewerOptionsView::DoAssign(const TdxPDFViewerOptionsPersistent& source) {
  SetHighlightCurrentPage(
      static_cast<const TdxPDFViewerOptionsView&>(source).HighlightCurrentPage());
}

// Form.

void TdxPDFViewerOptionsForm::SetAllowEdit(bool value) {
  if (value == FAllowEdit) return;
  FAllowEdit = value;
  // More than a repaint: the page contents recognised for selection leave fields out while they
  // are edited, so they depend on this option.
  FViewer->SelectionOptionsChanged();
}

void TdxPDFViewerOptionsForm::SetFocusRect(bool value) {
  if (value == FFocusRect) return;
  FFocusRect = value;
  Changed(ctLight);
}

void TdxPDFViewerOptionsForm::DoAssign(const TdxPDFViewerOptionsPersistent& source) {
  const auto& from = static_cast<const TdxPDFViewerOptionsForm&>(source);
  // Through the setters and not the fields, so only what differs is announced: when just the focus
  // rectangle differs, the viewer gets one light change.
  SetAllowEdit(from.AllowEdit());
  SetFocusRect(from.FocusRect());
}

// Selection.

void TdxPDFViewerOptionsSelection::SetFlag(bool& flag, bool value) {
  // The flag is one of this object's own fields, passed by reference. An equal value returns
  // early, which spares the viewer from dropping recognised content for nothing.
  if (value == flag) return;
  flag = value;
  FViewer->SelectionOptionsChanged();
}

void TdxPDFViewerOptionsSelection::DoAssign(const TdxPDFViewerOptionsPersistent& source) {
  const auto& from = static_cast<const TdxPDFViewerOptionsSelection&>(source);
  // Up to three notifications may follow, one for each flag that differs, within the update Assign
  // has opened.
  SetAnnotations(from.Annotations());
  SetImages(from.Images());
  SetText(from.Text());
}

// Zoom.

int TdxPDFViewerOptionsZoom::ZoomFactor() const {
  return FViewer->ZoomFactor();
}

void TdxPDFViewerOptionsZoom::SetZoomFactor(int value) {
  FViewer->SetZoomFactor(value);
}

int TdxPDFViewerOptionsZoom::MinZoomFactor() const {
  return FViewer->MinZoomFactor();
}

void TdxPDFViewerOptionsZoom::SetMinZoomFactor(int value) {
  FViewer->SetMinZoomFactor(value);
}

int TdxPDFViewerOptionsZoom::MaxZoomFactor() const {
  return FViewer->MaxZoomFactor();
}

void TdxPDFViewerOptionsZoom::SetMaxZoomFactor(int value) {
  FViewer->SetMaxZoomFactor(value);
}

TdxPreviewZoomMode TdxPDFViewerOptionsZoom::ZoomMode() const {
  return FViewer->ZoomMode();
}

void TdxPDFViewerOptionsZoom::SetZoomMode(TdxPreviewZoomMode value) {
  FViewer->SetZoomMode(value);
}

int TdxPDFViewerOptionsZoom::ZoomStep() const {
  return FViewer->ZoomStep();
}

void TdxPDFViewerOptionsZoom::SetZoomStep(int value) {
  FViewer->SetZoomStep(value);
}

void TdxPDFViewerOptionsZoom::DoAssign(const TdxPDFViewerOptionsPersistent& source) {
  const auto& from = static_cast<const TdxPDFViewerOptionsZoom&>(source);
  // The factor first: the old limits clamp it.
  SetZoomFactor(from.ZoomFactor());
  SetMaxZoomFactor(from.MaxZoomFactor());
  SetMinZoomFactor(from.MinZoomFactor());
}
