/*
 * Holds the settings of the navigation pane and of its pages. A page's settings keep their values
 * here, and their setters tell the page, the pane or the viewer options base about a change. The
 * pane's settings store just the visibility and reach the pages' settings through the pane's page
 * list. Copying goes through the same setters, so an assigned set takes effect on screen as one
 * set value by value does.
 */
#pragma once

#include <QIcon>

#include "viewer/viewer_highlights.h"
#include "viewer/viewer_options.h"

class TdxPDFViewerNavigationPane;
class TdxPDFViewerNavigationPanePage;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TdxPDFViewerNavigationPaneActivePage { apNone, apThumbnails, apBookmarks, apAttachments };
enum TdxPDFViewerBookmarksTextSize { btsSmall, btsMedium, btsLarge };

// A pane page's options: whether it shows (bDefault: as its content asks)
// and the glyph of its button (empty: the page's own).
class TdxPDFViewerOptionsNavigationPage : public TdxPDFViewerOptionsPersistent {
 public:
  TdxPDFViewerOptionsNavigationPage(TdxPDFCustomViewer* viewer,
                                    TdxPDFViewerNavigationPanePage* page)
      : TdxPDFViewerOptionsPersistent(viewer), FPage(page) {}
  TdxDefaultBoolean Visible() const { return FVisible; }
  void SetVisible(TdxDefaultBoolean value);
  const QIcon& Glyph() const { return FGlyph; }
  void SetGlyph(const QIcon& value);

 protected:
  void DoAssign(const TdxPDFViewerOptionsPersistent& source) override;
  // Not owned, and may be null: the setters test it before they notify.
  TdxPDFViewerNavigationPanePage* FPage;

 private:
  // What bDefault means is up to the page's IsVisible: the base shows a page that is not empty,
  // the thumbnails page shows for bDefault even without a document.
  TdxDefaultBoolean FVisible = bDefault;
  QIcon FGlyph;
};

class TdxPDFViewerOptionsBookmarks : public TdxPDFViewerOptionsNavigationPage {
 public:
  using TdxPDFViewerOptionsNavigationPage::TdxPDFViewerOptionsNavigationPage;
  bool HideAfterUse() const { return FHideAfterUse; }
  void SetHideAfterUse(bool value);
  TdxPDFViewerBookmarksTextSize TextSize() const { return FTextSize; }
  void SetTextSize(TdxPDFViewerBookmarksTextSize value);

 protected:
  void DoAssign(const TdxPDFViewerOptionsPersistent& source) override;

 private:
  bool FHideAfterUse = false;
  // Points added to the viewer's font for the tree: 0 for small, 2 for medium, 4 for large.
  TdxPDFViewerBookmarksTextSize FTextSize = btsSmall;
};

// The navigation pane's options; the active page and its state are the
// pane's own, read and written through here.
class TdxPDFViewerOptionsNavigationPane : public TdxPDFViewerOptionsPersistent {
 public:
  TdxPDFViewerOptionsNavigationPane(TdxPDFCustomViewer* viewer, TdxPDFViewerNavigationPane* pane)
      : TdxPDFViewerOptionsPersistent(viewer), FPane(pane) {}
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  TdxPDFViewerNavigationPaneActivePage ActivePage() const;
  void SetActivePage(TdxPDFViewerNavigationPaneActivePage value);
  TWindowState ActivePageState() const;
  void SetActivePageState(TWindowState value);
  TdxPDFViewerOptionsNavigationPage& Thumbnails() const;
  TdxPDFViewerOptionsBookmarks& Bookmarks() const;
  TdxPDFViewerOptionsNavigationPage& Attachments() const;

 protected:
  void DoAssign(const TdxPDFViewerOptionsPersistent& source) override;

 private:
  // Used without a null test, so the options need a live pane.
  TdxPDFViewerNavigationPane* FPane;
  bool FVisible = false;
};
