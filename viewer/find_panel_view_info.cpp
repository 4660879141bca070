/*
 * Builds, measures and places the cells of the find panel. A layout pass makes the cells from the
 * options, fits the search box to the client width, picks the panel's rectangle by its alignment
 * and then hands out the space inside the margins from both ends. Cells read their state live from
 * the panel and its text search, so a running search locks them without a new layout. The named
 * cell pointers are null for parts the options leave out, and a new pass replaces all cells.
 */
#include "viewer/find_panel_view_info.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "viewer/find_panel.h"
#include "viewer/find_strings.h"
#include "viewer/viewer_text_search.h"

namespace {

// A viewer without a text search object counts as not searching.
bool Searching(TdxPDFViewerFindPanel* panel) {
  return panel->Viewer()->TextSearch() && panel->Viewer()->TextSearch()->IsSearching();
}

class TCaptionViewInfo : public TdxPDFViewerCaptionViewInfo {
 public:
  TCaptionViewInfo(IdxPDFViewerCellOwner* owner, TdxPDFViewerFindPanel* panel)
      : TdxPDFViewerCaptionViewInfo(owner), FPanel(panel) {}
  // At progress 42 the default caption reads "Search 42%"; at -1 it is the bare caption.
  QString GetText() const override {
    QString text = FindText(sdxPDFViewerFindPanelFindCaption);
    // A running search shows how far it is.
    if (FPanel->Progress() >= 0) text += QStringLiteral(" %1%").arg(FPanel->Progress());
    return text;
  }
  // Measured with the widest progress text whether or not a search runs, so the cells to the right
  // do not shift as the percentage grows.
  int MeasureWidth() const override {
    QFontMetrics metrics(GetFont());
    return metrics.horizontalAdvance(FindText(sdxPDFViewerFindPanelFindCaption) +
                                     QStringLiteral(" 100%")) +
           Scaled(4);
  }

 private:
  TdxPDFViewerFindPanel* FPanel;
};

class TButtonViewInfo : public TdxPDFViewerButtonViewInfo {
 public:
  TButtonViewInfo(IdxPDFViewerCellOwner* owner, TdxPDFViewerFindPanel* panel)
      : TdxPDFViewerButtonViewInfo(owner), FPanel(panel) {}
  bool IsEnabled() const override { return FPanel->CanFind(); }
  // Holds while no cell has the focus. The view info is tested because the panel may not have one
  // yet, and with no Close button DefaultButton is null and matches no cell.
  bool IsDefault() const override {
    return !FOwner->FocusedCell() && FPanel->ViewInfo() &&
           FPanel->ViewInfo()->DefaultButton() == this;
  }

 protected:
  TdxPDFViewerFindPanel* FPanel;
};

class TSearchButtonViewInfo : public TButtonViewInfo {
 public:
  TSearchButtonViewInfo(IdxPDFViewerCellOwner* owner, TdxPDFViewerFindPanel* panel, bool next)
      : TButtonViewInfo(owner, panel), FNext(next) {}
  int MeasureWidth() const override { return Scaled(79); }
  QString GetCaption() const override {
    return FindText(FNext ? sdxPDFViewerFindPanelNextButtonCaption
                          : sdxPDFViewerFindPanelPreviousButtonCaption);
  }

 protected:
  // The direction goes into the options first, since Find gets it from there along with case and
  // whole words. The text is taken from the search box at each click, so typing need not have
  // updated the options before. The local result is dropped; the focus returns to the search box
  // for the next entry.
  void DoClick() override {
    FPanel->Options().SetDirection(FNext ? tsdForward : tsdBackward);
    TdxPDFViewerFindPanel* panel = FPanel;
    // The search may relay the panel out: this cell is not touched after it.
    panel->Options().SetSearchString(panel->SearchText().toStdU16String());
    TdxPDFDocumentTextSearchResult result;
    panel->Viewer()->TextSearch()->Find(panel->Options().SearchString(), result,
                                        panel->Options().SearchOptions());
    panel->FocusSearchBox();
  }

 private:
  bool FNext;
};

class TCloseButtonViewInfo : public TButtonViewInfo {
 public:
  using TButtonViewInfo::TButtonViewInfo;
  // Closing needs no search text, unlike Previous and Next, but has to wait until a running search
  // ends.
  bool IsEnabled() const override { return !Searching(FPanel); }
  bool IsGlyphCentered() const override { return true; }
  QIcon GetGlyph() const override {
    return QApplication::style()->standardIcon(QStyle::SP_TitleBarCloseButton);
  }
  QMargins GetContentOffsets() const override { return QMargins(3, 3, 3, 3); }

 protected:
  void DoClick() override { FPanel->SetVisible(false); }
};

class TOptionsButtonViewInfo : public TdxPDFViewerCustomDropDownButtonViewInfo {
 public:
  TOptionsButtonViewInfo(IdxPDFViewerCellOwner* owner, TdxPDFViewerFindPanel* panel)
      : TdxPDFViewerCustomDropDownButtonViewInfo(owner), FPanel(panel) {}
  bool IsEnabled() const override { return !Searching(FPanel); }
  QIcon GetGlyph() const override {
    QIcon icon = QIcon::fromTheme(QStringLiteral("preferences-system"));
    return icon.isNull() ? QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView)
                         : icon;
  }

 protected:
  void DoClick() override { FPanel->ShowOptionsMenu(FPanel->mapToGlobal(FBounds.bottomLeft())); }

 private:
  TdxPDFViewerFindPanel* FPanel;
};

}  // namespace

// Search box cell

TdxPDFViewerFindPanelViewInfo::TEditViewInfo::TEditViewInfo(IdxPDFViewerCellOwner* owner,
                                                            TdxPDFViewerFindPanel* panel)
    : TdxPDFViewerCellViewInfo(owner), FPanel(panel) {}

int TdxPDFViewerFindPanelViewInfo::TEditViewInfo::MeasureHeight() const {
  return FPanel->SearchBox()->sizeHint().height();
}

// Cell bounds are client coordinates, while the line edit is positioned relative to the panel
// widget: with the panel at x 300 and the cell at x 395, the edit goes to x 95.
void TdxPDFViewerFindPanelViewInfo::TEditViewInfo::CalculateLayout() {
  // The panel widget sits at the panel's bounds in the client area.
  FPanel->SearchBox()->setGeometry(FBounds.translated(-FPanel->PanelBounds().topLeft()));
}

void TdxPDFViewerFindPanelViewInfo::TEditViewInfo::UpdateState() {
  FPanel->SearchBox()->setEnabled(!Searching(FPanel));
}

// Follows the widget's enabled state, which UpdateState sets, so Tab skips the search box during a
// search.
bool TdxPDFViewerFindPanelViewInfo::TEditViewInfo::CanFocus() const {
  return IsVisible() && FPanel->SearchBox()->isEnabled();
}

// Panel

TdxPDFViewerFindPanelViewInfo::TdxPDFViewerFindPanelViewInfo(TdxPDFViewerFindPanel* panel)
    : TdxPDFViewerContainerViewInfo(panel), FPanel(panel) {}

// Called here because the base destructor could no longer reach this class's override.
TdxPDFViewerFindPanelViewInfo::~TdxPDFViewerFindPanelViewInfo() {
  ClearChildren();
}

QMargins TdxPDFViewerFindPanelViewInfo::GetMargins() const {
  int m = Scaled(9);
  return QMargins(m, m, m, m);
}

// The named pointers refer to cells held by the container, so they must be reset together with it;
// one left over would dangle when its part is not created again.
void TdxPDFViewerFindPanelViewInfo::ClearChildren() {
  TdxPDFViewerContainerViewInfo::ClearChildren();
  FCaption = nullptr;
  FCloseButton = nullptr;
  FEdit = nullptr;
  FNextButton = nullptr;
  FPreviousButton = nullptr;
  FOptions = nullptr;
}

void TdxPDFViewerFindPanelViewInfo::CreateChildren() {
  // Read before ClearChildren resets FEdit, so that the fitted width outlives the rebuild; the
  // first pass starts from the maximum.
  int width = FEdit ? FEdit->ActualWidth : TEditViewInfo::MaxWidth;
  ClearChildren();
  const TdxPDFViewerOptionsFindPanel& options = FPanel->Options();
  FCaption = Add<TCaptionViewInfo>(FPanel);
  // In the other display modes the user gets no Close button, whatever the option says.
  if (options.ShowCloseButton() && options.DisplayMode() == fpdmManual)
    FCloseButton = Add<TCloseButtonViewInfo>(FPanel);
  FEdit = Add<TEditViewInfo>(FPanel);
  FEdit->ActualWidth = width;
  if (options.ShowNextButton()) FNextButton = Add<TSearchButtonViewInfo>(FPanel, true);
  if (options.ShowPreviousButton()) FPreviousButton = Add<TSearchButtonViewInfo>(FPanel, false);
  if (options.ShowOptionsButton()) FOptions = Add<TOptionsButtonViewInfo>(FPanel);
}

// Each cell counts with one indent after it, the last one included. The search box then takes up
// the difference within its limits: with a box of 150 and a total of 600, a client width of 560
// shrinks the box to 110. At 480 it stops at the minimum of 40 with a total of 490, which
// CalculateBounds rejects as too wide.
int TdxPDFViewerFindPanelViewInfo::CalculateWidth(const QRect& clientRect) {
  QMargins margins = GetMargins();
  int total = margins.left() + margins.right();
  for (const auto& child : FChildren) total += child->MeasureWidth() + GetIndent();
  if (FEdit) {
    int w = FEdit->MeasureWidth();
    int minimum = Scaled(TEditViewInfo::MinWidth), maximum = Scaled(TEditViewInfo::MaxWidth);
    while (clientRect.width() < total && w > minimum) --w, --total;
    while (total < clientRect.width() && w < maximum) ++w, ++total;
    // Stored unscaled, because MeasureWidth scales it again.
    FEdit->ActualWidth = static_cast<int>(std::lround(w / FOwner->ScaleFactor()));
  }
  return total;
}

// The tallest cell sets the height: at scale 1 a cell of 25 gives 25 + 9 + 9 = 43.
int TdxPDFViewerFindPanelViewInfo::CalculateHeight() const {
  int height = 0;
  for (const auto& child : FChildren) height = std::max(height, child->MeasureHeight());
  QMargins margins = GetMargins();
  return height + margins.top() + margins.bottom();
}

// CalculateWidth also changes the search box's width, so this has to run before the cells are
// placed.
QRect TdxPDFViewerFindPanelViewInfo::CalculateBounds(const QRect& r) {
  int width = CalculateWidth(r), height = CalculateHeight();
  if (r.width() < width) return QRect();
  QRect bounds = r;
  switch (FPanel->Options().Alignment()) {
    case fpalTopRight:
    case fpalBottomRight:
      // QRect's right() is left + width - 1, hence the + 1: in a client of 0 to 799 a panel of 500
      // starts at 300.
      bounds.setLeft(r.right() + 1 - width);
      break;
    case fpalTopCenter:
    case fpalBottomCenter:
      bounds.setLeft(r.left() + r.width() / 2 - width / 2);
      bounds.setWidth(width);
      break;
    case fpalTopLeft:
    case fpalBottomLeft:
      bounds.setWidth(width);
      break;
    // The two client alignments keep the full client width.
    default:
      break;
  }
  // Relies on the enum order: the four top alignments come before the bottom ones.
  if (FPanel->Options().Alignment() <= fpalTopLeft)
    bounds.setHeight(height);
  else
    bounds.setTop(r.bottom() + 1 - height);
  return bounds;
}

// The cells must exist before they are measured, and the panel needs its bounds before they are
// placed. Cell pointers taken before this call are stale after it.
void TdxPDFViewerFindPanelViewInfo::Calculate(const QRect& clientRect) {
  CreateChildren();
  QRect bounds = CalculateBounds(clientRect);
  SetBounds(bounds);
  CalculateChildBounds();
}

void TdxPDFViewerFindPanelViewInfo::CalculateChildBounds() {
  // The panel does not fit, so no cell may keep a place.
  if (FBounds.isEmpty()) {
    for (const auto& child : FChildren) child->SetBounds(QRect());
    return;
  }
  QRect content = FBounds.marginsRemoved(GetMargins());
  // Cuts a cell off one end of the remaining content and centres it vertically. At scale 1, a
  // caption 80 wide at x 9 leaves the next cell starting at 9 + 80 + 6 = 95. Widths are clipped to
  // what is left, and an absent part takes no space.
  auto place = [&](TdxPDFViewerCellViewInfo* cell, bool fromRight) {
    if (!cell) return;
    int width = std::min(cell->MeasureWidth(), std::max(content.width(), 0));
    int height = std::min(cell->MeasureHeight(), content.height());
    int top = content.top() + (content.height() - height) / 2;
    if (fromRight) {
      cell->SetBounds(QRect(content.right() + 1 - width, top, width, height));
      content.setRight(content.right() - width - GetIndent());
    } else {
      cell->SetBounds(QRect(content.left(), top, width, height));
      content.setLeft(content.left() + width + GetIndent());
    }
  };
  // Placed first to claim the right edge; the others then fill from the left in call order.
  place(FCloseButton, true);
  place(FCaption, false);
  place(FEdit, false);
  place(FOptions, false);
  place(FPreviousButton, false);
  place(FNextButton, false);
}

// Follows the cells from left to right, without the caption. Absent parts and those that refuse
// the focus are skipped.
void TdxPDFViewerFindPanelViewInfo::PopulateTabOrder(std::vector<TdxPDFViewerCellViewInfo*>& list) {
  for (TdxPDFViewerCellViewInfo* cell : {static_cast<TdxPDFViewerCellViewInfo*>(FEdit),
                                         static_cast<TdxPDFViewerCellViewInfo*>(FOptions),
                                         static_cast<TdxPDFViewerCellViewInfo*>(FPreviousButton),
                                         static_cast<TdxPDFViewerCellViewInfo*>(FNextButton),
                                         static_cast<TdxPDFViewerCellViewInfo*>(FCloseButton)})
    if (cell && cell->CanFocus()) list.push_back(cell);
}

// Null when the Close button was not created.
TdxPDFViewerCellViewInfo* TdxPDFViewerFindPanelViewInfo::DefaultButton() const {
  return FCloseButton;
}

void TdxPDFViewerFindPanelViewInfo::DrawBackground(QPainter& painter) {
  QRect rect = FBounds;
  QPalette palette = FPanel->palette();
  painter.fillRect(rect, palette.color(QPalette::Window));
  painter.setPen(palette.color(QPalette::Mid));
  // The line runs along the edge that faces the pages: the lower edge of a top panel, the upper
  // edge of a bottom one.
  bool top = FPanel->Options().Alignment() <= fpalTopLeft;
  painter.drawLine(rect.left(), top ? rect.bottom() : rect.top(), rect.right(),
                   top ? rect.bottom() : rect.top());
}
