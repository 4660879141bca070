/*
 * Declares the viewer's options as groups over one shared base, each bound for life to the viewer
 * it was made for. A caller sets an option through its group, which either passes it on to the
 * viewer or keeps it and reports the change. Copying a whole group goes through the public Assign,
 * which opens an update and calls the group's own DoAssign.
 */
#pragma once

#include "platform/gui/change_type.h"
#include "viewer/preview/preview_types.h"

class TdxPDFCustomViewer;

enum TdxPDFViewerPageLayout { plDefault, plSinglePageContinuous };

// An option object of the viewer: most keep no value of their own but read
// and write the viewer's, and each change tells the viewer what to redo.
class TdxPDFViewerOptionsPersistent {
 public:
  explicit TdxPDFViewerOptionsPersistent(TdxPDFCustomViewer* viewer) : FViewer(viewer) {}
  virtual ~TdxPDFViewerOptionsPersistent() = default;
  // Copying would also raise the question of which viewer the copy serves; values move between
  // objects through Assign, and FViewer stays as it was.
  TdxPDFViewerOptionsPersistent(const TdxPDFViewerOptionsPersistent&) = delete;
  TdxPDFViewerOptionsPersistent& operator=(const TdxPDFViewerOptionsPersistent&) = delete;
  TdxPDFCustomViewer* Viewer() const { return FViewer; }
  // Copies inside one update of the viewer, so it lays out once.
  void Assign(const TdxPDFViewerOptionsPersistent& source);

 protected:
  // For options whose change needs no more than a general notice of the given kind; those with
  // wider effects call a method of the viewer instead.
  virtual void Changed(TdxChangeType type);
  // Called by Assign inside an open update. The parameter is of the base type, but implementations
  // cast it to their own class without a check, so both objects must be of one class.
  virtual void DoAssign(const TdxPDFViewerOptionsPersistent& source) = 0;

  // Not owned, and used without a null check: the viewer must outlive its option objects.
  TdxPDFCustomViewer* FViewer;
};

class TdxPDFViewerOptionsBehavior : public TdxPDFViewerOptionsPersistent {
 public:
  using TdxPDFViewerOptionsPersistent::TdxPDFViewerOptionsPersistent;
  int RenderContentDelay() const;
  // Clamped to 50..1000.
  void SetRenderContentDelay(int value);
  bool ShowHints() const { return FShowHints; }
  void SetShowHints(bool value);
  bool GetRenderContentInBackground() const;
  void SetRenderContentInBackground(bool value);

 protected:
  void DoAssign(const TdxPDFViewerOptionsPersistent& source) override;

 private:
  // Kept here, unlike the render settings of this group, which are read from the viewer.
  bool FShowHints = true;
};

class TdxPDFViewerOptionsView : public TdxPDFViewerOptionsPersistent {
 public:
  using TdxPDFViewerOptionsPersistent::TdxPDFViewerOptionsPersistent;
  bool HighlightCurrentPage() const;
  void SetHighlightCurrentPage(bool value);
  TdxPDFViewerPageLayout PageLayout() const { return FPageLayout; }
  void SetPageLayout(TdxPDFViewerPageLayout value);

 protected:
  void DoAssign(const TdxPDFViewerOptionsPersistent& source) override;

 private:
  // Kept here, while the highlight of the current page is a flag in the preview's option set.
  TdxPDFViewerPageLayout FPageLayout = plDefault;
};

class TdxPDFViewerOptionsForm : public TdxPDFViewerOptionsPersistent {
 public:
  using TdxPDFViewerOptionsPersistent::TdxPDFViewerOptionsPersistent;
  bool AllowEdit() const { return FAllowEdit; }
  void SetAllowEdit(bool value);
  bool FocusRect() const { return FFocusRect; }
  void SetFocusRect(bool value);

 protected:
  void DoAssign(const TdxPDFViewerOptionsPersistent& source) override;

 private:
  // While true, page cells for widget annotations are first sought by the class of their field.
  bool FAllowEdit = false;
  bool FFocusRect = true;
};

class TdxPDFViewerOptionsSelection : public TdxPDFViewerOptionsPersistent {
 public:
  using TdxPDFViewerOptionsPersistent::TdxPDFViewerOptionsPersistent;
  bool Annotations() const { return FAnnotations; }
  void SetAnnotations(bool value) { SetFlag(FAnnotations, value); }
  bool Images() const { return FImages; }
  void SetImages(bool value) { SetFlag(FImages, value); }
  bool Text() const { return FText; }
  void SetText(bool value) { SetFlag(FText, value); }

 protected:
  void DoAssign(const TdxPDFViewerOptionsPersistent& source) override;

 private:
  // Common path of the three setters: stores a changed value and tells the viewer once.
  void SetFlag(bool& flag, bool value);

  bool FAnnotations = true;
  bool FImages = true;
  bool FText = true;
};

// Has no fields, so its values cannot drift from the viewer's, and a value the viewer adjusts is
// read back adjusted.
class TdxPDFViewerOptionsZoom : public TdxPDFViewerOptionsPersistent {
 public:
  using TdxPDFViewerOptionsPersistent::TdxPDFViewerOptionsPersistent;
  // The viewer's (fractional after a fit) zoom taken to the nearest integer.
  int ZoomFactor() const;
  void SetZoomFactor(int value);
  int MinZoomFactor() const;
  void SetMinZoomFactor(int value);
  int MaxZoomFactor() const;
  void SetMaxZoomFactor(int value);
  TdxPreviewZoomMode ZoomMode() const;
  void SetZoomMode(TdxPreviewZoomMode value);
  int ZoomStep() const;
  void SetZoomStep(int value);

 protected:
  void DoAssign(const TdxPDFViewerOptionsPersistent& source) override;
};
