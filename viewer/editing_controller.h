#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QVariant>

class QWidget;
class TdxPDFCustomViewer;
class TdxPDFViewerWidgetViewInfo;

// The in-place editor of the focused form field: a Qt editor placed over the
// widget (inside its border), styled like the field, clipped to the viewer's
// visible part minus the find panel. Closing it commits the value into the
// field (which rebuilds its appearance) or discards it. The editor never
// holds the field: the focused widget's cell is found anew at every step, so
// a field flattened or a page removed meanwhile just ends the edit.
class TdxPDFViewerEditingController : public QObject {
 public:
  explicit TdxPDFViewerEditingController(TdxPDFCustomViewer* viewer);
  ~TdxPDFViewerEditingController() override;

  // Focused widget, field not read-only, view not rotated, widget visible.
  bool CanEdit() const;
  bool IsEditing() const;
  // Opens with everything selected; by a key the key is the first input; by
  // the mouse the caret goes where the press was (client point).
  bool ShowEdit();
  bool ShowEditByKey(const QString& text);
  bool ShowEditByMouse(QPoint point);
  // Accept: the editor's value into the field when it changed.
  void HideEdit(bool accept);
  // The edit follows the widget after a layout or a scroll; a widget that is
  // gone ends it without committing.
  void UpdateEditBounds();
  void UpdateEditFontSize();
  // The open editor (tests); null when none is open.
  QWidget* Editor() const { return FEditor.data(); }
  // The part of the editor left visible, in its own coordinates.
  QRegion EditorRegion() const { return FRegion; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TdxPDFViewerWidgetViewInfo* FocusedWidget() const;
  bool PrepareEdit(bool byMouse);
  bool HandleEditorKey(class QKeyEvent* event);
  // Whether a navigation key leaves the editor for the viewer.
  bool KeyLeavesEditor(int key) const;
  void MarkModified() { FModified = true; }

  TdxPDFCustomViewer* FViewer;
  QPointer<QWidget> FEditor;
  QVariant FStartValue;
  QRegion FRegion;
  bool FPreparing = false;
  bool FHiding = false;
  bool FModified = false;
};
