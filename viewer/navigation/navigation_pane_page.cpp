/*
 * Gives the pane's pages their common behaviour (glyph, visibility, placing of the control) and
 * implements the option setters. A setter stores its value first and then calls the page or the
 * pane, which read the value back through Options(). The pane-wide options forward to the pane and
 * find the page options by position in its page list.
 */
#include "viewer/navigation/navigation_pane_page.h"

#include <QWidget>

#include "viewer/navigation/navigation_pane.h"
#include "viewer/navigation/navigation_pane_options.h"
#include "viewer/pdf_viewer.h"

TdxPDFViewerNavigationPanePage::TdxPDFViewerNavigationPanePage(TdxPDFViewerNavigationPane* pane)
    : FPane(pane) {}

TdxPDFViewerNavigationPanePage::~TdxPDFViewerNavigationPanePage() = default;

TdxPDFCustomViewer* TdxPDFViewerNavigationPanePage::Viewer() const {
  return FPane->Viewer();
}

QIcon TdxPDFViewerNavigationPanePage::Glyph() const {
  return Options().Glyph().isNull() ? DefaultGlyph() : Options().Glyph();
}

// Example: without bookmarks the bookmarks page is hidden under bDefault, but bTrue shows it with
// an empty tree.
bool TdxPDFViewerNavigationPanePage::IsVisible() const {
  const TdxDefaultBoolean visible = Options().Visible();
  return visible == bTrue || (visible == bDefault && !IsEmpty());
}

void TdxPDFViewerNavigationPanePage::SetControlBounds(const QRect& rect) {
  QWidget* control = Control();
  // Null is normal here: the thumbnails page has no control until it is first needed.
  if (!control) return;
  if (control->geometry() != rect) control->setGeometry(rect);
  control->setVisible(!rect.isEmpty());
}

// Options.

void TdxPDFViewerOptionsNavigationPage::SetVisible(TdxDefaultBoolean value) {
  if (value == FVisible) return;
  FVisible = value;
  // Called after the value is stored, so IsVisible already answers with the new one.
  if (FPage) FPage->Pane()->PageVisibilityChanged(FPage);
}

// QIcon has no equality operator, so there is no early return and even the same glyph lays the
// pane out again.
void TdxPDFViewerOptionsNavigationPage::SetGlyph(const QIcon& value) {
  FGlyph = value;
  if (FPage) FPage->Pane()->Recalculate();
}

void TdxPDFViewerOptionsNavigationPage::DoAssign(const TdxPDFViewerOptionsPersistent& source) {
  if (auto* page = dynamic_cast<const TdxPDFViewerOptionsNavigationPage*>(&source)) {
    SetVisible(page->Visible());
    SetGlyph(page->Glyph());
  }
}

void TdxPDFViewerOptionsBookmarks::SetHideAfterUse(bool value) {
  if (value == FHideAfterUse) return;
  FHideAfterUse = value;
  Changed(ctLight);
}

void TdxPDFViewerOptionsBookmarks::SetTextSize(TdxPDFViewerBookmarksTextSize value) {
  if (value == FTextSize) return;
  FTextSize = value;
  if (FPage) FPage->UpdateTextSize();
  Changed(ctLight);
}

void TdxPDFViewerOptionsBookmarks::DoAssign(const TdxPDFViewerOptionsPersistent& source) {
  // The shared part comes first; a source that is a plain page's options stops there and leaves
  // the bookmark settings as they were.
  TdxPDFViewerOptionsNavigationPage::DoAssign(source);
  if (auto* bookmarks = dynamic_cast<const TdxPDFViewerOptionsBookmarks*>(&source)) {
    SetHideAfterUse(bookmarks->HideAfterUse());
    SetTextSize(bookmarks->TextSize());
  }
}

void TdxPDFViewerOptionsNavigationPane::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  FPane->Recalculate();
  Changed(ctHard);
}

TdxPDFViewerNavigationPaneActivePage TdxPDFViewerOptionsNavigationPane::ActivePage() const {
  return FPane->GetActivePageKind();
}

void TdxPDFViewerOptionsNavigationPane::SetActivePage(TdxPDFViewerNavigationPaneActivePage value) {
  FPane->SetActivePageKind(value);
}

TWindowState TdxPDFViewerOptionsNavigationPane::ActivePageState() const {
  return FPane->ActivePageState();
}

void TdxPDFViewerOptionsNavigationPane::SetActivePageState(TWindowState value) {
  FPane->SetActivePageState(value);
}

TdxPDFViewerOptionsNavigationPage& TdxPDFViewerOptionsNavigationPane::Thumbnails() const {
  return FPane->Pages()[0]->Options();
}

TdxPDFViewerOptionsBookmarks& TdxPDFViewerOptionsNavigationPane::Bookmarks() const {
  // The cast holds because the page at index 1 is the bookmarks page, which creates its options as
  // this type.
  return static_cast<TdxPDFViewerOptionsBookmarks&>(FPane->Pages()[1]->Options());
}

TdxPDFViewerOptionsNavigationPage& TdxPDFViewerOptionsNavigationPane::Attachments() const {
  return FPane->Pages()[2]->Options();
}

void TdxPDFViewerOptionsNavigationPane::DoAssign(const TdxPDFViewerOptionsPersistent& source) {
  auto* pane = dynamic_cast<const TdxPDFViewerOptionsNavigationPane*>(&source);
  if (!pane) return;
  // The order matters. Page visibility is settled first, because only a visible page can be made
  // active; the state comes last, because activating a page can turn a minimised pane normal and
  // would undo a state copied earlier.
  Thumbnails().Assign(pane->Thumbnails());
  Bookmarks().Assign(pane->Bookmarks());
  Attachments().Assign(pane->Attachments());
  SetVisible(pane->Visible());
  SetActivePage(pane->ActivePage());
  SetActivePageState(pane->ActivePageState());
}
