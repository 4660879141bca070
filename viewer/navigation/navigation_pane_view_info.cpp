/*
 * Builds, lays out and paints a pane with a strip of page buttons at its left and, beside it, the
 * active page under a header and a tool bar. CreateCells makes one page view and one button for
 * each visible page; a page view then makes its caption, header buttons and tool bar, and the tool
 * bar asks the page for its own cells. Layout goes from the root down, each level setting its
 * children's bounds, and ends by telling the page where its control goes. The active page, its
 * state and the captions are read from the pane and the page when needed, not copied. CreateCells
 * has to run before a layout, which only places cells that exist.
 */
#include "viewer/navigation/navigation_pane_view_info.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <functional>

#include "viewer/menus/custom_popup_menu.h"
#include "viewer/menus/popup_menu_strings.h"
#include "viewer/navigation/navigation_pane.h"
#include "viewer/navigation/navigation_pane_page.h"
#include "viewer/viewer_icons.h"

namespace {

// The header's caption: the page's caption in the pane's bold font.
class TCaptionText : public TdxPDFViewerCaptionViewInfo {
 public:
  TCaptionText(IdxPDFViewerCellOwner* owner, TdxPDFViewerNavigationPanePage* page)
      : TdxPDFViewerCaptionViewInfo(owner), FPage(page) {}
  QString GetText() const override { return FPage->GetCaption(); }
  // The cast is unchecked: this cell may only be used with an owner whose widget is the navigation
  // pane.
  QFont GetFont() const override {
    return static_cast<TdxPDFViewerNavigationPane*>(FOwner->Widget())->CaptionFont();
  }

 private:
  TdxPDFViewerNavigationPanePage* FPage;
};

// The options drop-down of a tool bar: the page's menu under the button.
class TOptionsButton : public TdxPDFViewerNavigationPaneToolButton {
 public:
  TOptionsButton(IdxPDFViewerCellOwner* owner, TdxPDFViewerNavigationPanePage* page)
      : TdxPDFViewerNavigationPaneToolButton(owner, TdxViewerIcons::Get("open-menu"),
                                             PopupMenuText(sdxPDFViewerNavigationPaneOptions),
                                             nullptr, nullptr),
        FPage(page) {}

 protected:
  // The menu is built anew for each click, so it shows the page's state of that moment, and it is
  // destroyed when this method returns. The button's bounds are in widget coordinates, hence the
  // mapping to the screen.
  void DoClick() override {
    std::unique_ptr<TdxPDFViewerCustomPopupMenu> menu = FPage->CreateOptionsMenu();
    QWidget* widget = FOwner->Widget();
    if (menu && widget) menu->Popup(widget->mapToGlobal(FBounds.bottomLeft()));
  }

 private:
  TdxPDFViewerNavigationPanePage* FPage;
};

}  // namespace

void TdxPDFViewerNavigationPaneToolButton::DrawButtonBackground(QPainter& painter,
                                                                const QRect& rect,
                                                                TcxButtonState state) {
  // Flat: a background only while hot or pressed.
  if (state != cxbsHot && state != cxbsPressed) return;
  QColor color = QApplication::palette().color(QPalette::Highlight);
  // Translucent, so the bar shows through: about 43% opaque when pressed (110 of 255) and 24% when
  // hot (60 of 255).
  color.setAlpha(state == cxbsPressed ? 110 : 60);
  painter.fillRect(rect.adjusted(1, 1, -1, -1), color);
}

// Tool bar.

TdxPDFViewerNavigationPaneToolBarViewInfo::TdxPDFViewerNavigationPaneToolBarViewInfo(
    IdxPDFViewerCellOwner* owner, TdxPDFViewerNavigationPanePage* page)
    : TdxPDFViewerContainerViewInfo(owner), FPage(page) {
  // This menu is made only to learn whether the page has one, and is dropped at once; the button
  // makes its own when clicked. The answer holds for the life of the bar. Added before the page's
  // cells, the button comes first from the left.
  if (page->CreateOptionsMenu()) Add<TOptionsButton>(page);
  page->CreateToolBarCells(*this);
}

void TdxPDFViewerNavigationPaneToolBarViewInfo::AddButton(
    std::unique_ptr<TdxPDFViewerCellViewInfo> button, bool alignRight) {
  // The plain pointer must be noted before the move below, which leaves the button null. FChildren
  // owns the cell; FRightButtons only marks it as right-aligned.
  if (alignRight) FRightButtons.push_back(button.get());
  FChildren.push_back(std::move(button));
}

// Cells fill the bar from both ends in the order they were added, so the first right-aligned one
// sits outermost. With a scale of 1, a bar from 0 to 199 and one button 26 wide at each side, the
// left one takes 3 to 28, the right one 171 to 196, and the free area starts at 32 and is 136
// wide.
void TdxPDFViewerNavigationPaneToolBarViewInfo::CalculateLayout() {
  const int indent = Scaled(3);
  QRect area = FBounds.adjusted(indent, 0, -indent, 0);
  // QRect::right() is the last pixel inside, so one is added to make an exclusive edge from which
  // widths can be subtracted.
  int left = area.left(), right = area.right() + 1;
  for (auto& cell : FChildren) {
    const QSize size(cell->MeasureWidth(), cell->MeasureHeight());
    const int top = area.top() + (area.height() - size.height()) / 2;
    const bool atRight =
        std::find(FRightButtons.begin(), FRightButtons.end(), cell.get()) != FRightButtons.end();
    if (atRight) {
      right -= size.width();
      cell->SetBounds(QRect(right, top, size.width(), size.height()));
      right -= indent;
    } else {
      cell->SetBounds(QRect(left, top, size.width(), size.height()));
      left += size.width() + indent;
    }
  }
  // When the two groups meet or overlap, the free width is 0, not negative.
  FFreeArea = QRect(left, area.top(), std::max(0, right - left), area.height());
  FPage->ToolBarLaidOut(FBounds.isEmpty() ? QRect() : FFreeArea);
}

// Page button.

QIcon TdxPDFViewerNavigationPanePageButtonViewInfo::GetGlyph() const {
  return FPage->Glyph();
}

QString TdxPDFViewerNavigationPanePageButtonViewInfo::GetHint() const {
  return FPage->GetCaption();
}

// Pressed wins over hot, so the shown page's button doesn't change under the mouse. Once the pane
// is minimized, the same button is drawn as normal or hot again, though its page is still the
// active one.
TcxButtonState TdxPDFViewerNavigationPanePageButtonViewInfo::CalculateState() const {
  auto* pane = static_cast<TdxPDFViewerNavigationPane*>(FOwner->Widget());
  // The active page's button stays pressed while its area shows.
  if (pane->ActivePage() == FPage && pane->ActivePageState() != wsMinimized) return cxbsPressed;
  return IsHot() ? cxbsHot : cxbsNormal;
}

void TdxPDFViewerNavigationPanePageButtonViewInfo::DoClick() {
  static_cast<TdxPDFViewerNavigationPane*>(FOwner->Widget())->SetActivePage(FPage);
}

void TdxPDFViewerNavigationPanePageButtonViewInfo::DrawButtonBackground(QPainter& painter,
                                                                        const QRect& rect,
                                                                        TcxButtonState state) {
  if (state == cxbsNormal || state == cxbsDisabled) return;
  const QPalette palette = QApplication::palette();
  if (state == cxbsPressed) {
    // Joined to the page area at its right.
    painter.fillRect(rect.adjusted(2, 1, 0, -1), palette.color(QPalette::Base));
    // The accent bar at the left edge goes on after the base fill, which would otherwise cover it.
    painter.fillRect(QRect(rect.left() + 2, rect.top() + 1, Scaled(3), rect.height() - 2),
                     palette.color(QPalette::Highlight));
    return;
  }
  QColor hot = palette.color(QPalette::Highlight);
  hot.setAlpha(50);
  painter.fillRect(rect.adjusted(2, 1, -2, -1), hot);
}

// Page view.

TdxPDFViewerNavigationPanePageViewInfo::TdxPDFViewerNavigationPanePageViewInfo(
    IdxPDFViewerCellOwner* owner, TdxPDFViewerNavigationPanePage* page)
    : TdxPDFViewerContainerViewInfo(owner), FPage(page) {
  // The two button actions keep this pointer, so the pane must outlive the cells.
  auto* pane = static_cast<TdxPDFViewerNavigationPane*>(owner->Widget());
  FCaption = Add<TCaptionText>(page);
  FMinimize = Add<TdxPDFViewerNavigationPaneToolButton>(
      TdxViewerIcons::Get("window-minimize"), PopupMenuText(sdxPDFViewerNavigationPaneHide),
      nullptr, [pane] { pane->Minimize(); });
  // Made without glyph and hint, since both depend on whether the pane is maximized;
  // CalculateLayout sets them.
  FMaximize = Add<TdxPDFViewerNavigationPaneToolButton>(QIcon(), QString(), nullptr,
                                                        [pane] { pane->ToggleMaximize(); });
  FToolBar = Add<TdxPDFViewerNavigationPaneToolBarViewInfo>(page);
}

// Also brings the maximize button's glyph and hint up to date, so a change of the maximized state
// needs a new layout to show there.
void TdxPDFViewerNavigationPanePageViewInfo::CalculateLayout() {
  auto* pane = static_cast<TdxPDFViewerNavigationPane*>(FOwner->Widget());
  auto* maximize = static_cast<TdxPDFViewerNavigationPaneToolButton*>(FMaximize);
  const bool maximized = pane->IsMaximized();
  maximize->SetGlyph(TdxViewerIcons::Get(maximized ? "window-restore" : "window-maximize"));
  maximize->SetHint(PopupMenuText(maximized ? sdxPDFViewerNavigationPaneCollapse
                                            : sdxPDFViewerNavigationPaneExpand));
  // The root gives empty bounds to a page that isn't shown. The page has to be told as well, or
  // its control would keep the place of the last layout.
  if (FBounds.isEmpty()) {
    for (auto& cell : FChildren) cell->SetBounds(QRect());
    FActualContentBounds = QRect();
    FPage->SetControlBounds(QRect());
    return;
  }
  const int offset = Scaled(4);
  const int headerHeight = Scaled(34);
  FHeaderBounds = QRect(FBounds.left(), FBounds.top(), FBounds.width(), headerHeight);
  QRect header = FHeaderBounds.adjusted(offset, 0, -offset, 0);
  const int button = Scaled(26);
  const int top = header.top() + (header.height() - button) / 2;
  // Both buttons are set from the right edge. With a scale of 1 and a page 300 wide from 0,
  // maximize takes 270 to 295, minimize 244 to 269, and the caption the 236 pixels from 8 to 243.
  FMaximize->SetBounds(QRect(header.right() + 1 - button, top, button, button));
  FMinimize->SetBounds(QRect(header.right() + 1 - 2 * button, top, button, button));
  FCaption->SetBounds(QRect(header.left() + offset, header.top(),
                            std::max(0, header.width() - 2 * button - offset), header.height()));
  // bottom() is the last row inside, so the difference of two bottoms is the height between them.
  // With a scale of 1 and a page 400 high from 0, the header ends at row 33 and the content takes
  // rows 34 to 395, leaving a margin of 4 below.
  QRect content(FBounds.left() + offset, FHeaderBounds.bottom() + 1, FBounds.width() - 2 * offset,
                FBounds.bottom() - FHeaderBounds.bottom() - offset);
  FToolBar->SetBounds(QRect(content.left(), content.top(), content.width(),
                            std::min(content.height(), FToolBar->MeasureHeight())));
  // The control gets what the tool bar leaves. In a pane too short for both, the tool bar is cut
  // to the content's height and the control's height is 0.
  FActualContentBounds = QRect(content.left(), FToolBar->Bounds().bottom() + 1, content.width(),
                               std::max(0, content.bottom() - FToolBar->Bounds().bottom()));
  FPage->SetControlBounds(FActualContentBounds);
}

void TdxPDFViewerNavigationPanePageViewInfo::DrawBackground(QPainter& painter) {
  const QPalette palette = QApplication::palette();
  painter.fillRect(FBounds, palette.color(QPalette::Base));
  painter.setPen(palette.color(QPalette::Mid));
  painter.drawLine(FHeaderBounds.bottomLeft(), FHeaderBounds.bottomRight());
}

// The pane's root.

TdxPDFViewerNavigationPaneViewInfo::TdxPDFViewerNavigationPaneViewInfo(
    TdxPDFViewerNavigationPane* pane)
    : TdxPDFViewerContainerViewInfo(pane), FPane(pane) {}

// FPages and FPageButtons point to cells owned as children, so they are emptied before the
// children go. Pointers got earlier from PageViewInfo or PageButton are not valid after this call,
// and the new cells have no place until the next layout.
void TdxPDFViewerNavigationPaneViewInfo::CreateCells() {
  FPages.clear();
  FPageButtons.clear();
  ClearChildren();
  FBounds = QRect();
  for (TdxPDFViewerNavigationPanePage* page : FPane->VisiblePages()) {
    FPages.push_back(Add<TdxPDFViewerNavigationPanePageViewInfo>(page));
    FPageButtons.push_back(Add<TdxPDFViewerNavigationPanePageButtonViewInfo>(page));
  }
}

// The first button's width stands for all, as CalculateLayout gives each button the same width.
// The fallback of 36 keeps the strip visible when no page is.
int TdxPDFViewerNavigationPaneViewInfo::StripWidth() const {
  return Scaled(4) + (FPageButtons.empty() ? Scaled(36) : FPageButtons.front()->MeasureWidth());
}

// Null for a page that wasn't visible when the cells were last created.
TdxPDFViewerNavigationPanePageViewInfo* TdxPDFViewerNavigationPaneViewInfo::PageViewInfo(
    TdxPDFViewerNavigationPanePage* page) const {
  for (auto* info : FPages)
    if (info->Page() == page) return info;
  return nullptr;
}

TdxPDFViewerNavigationPanePageButtonViewInfo* TdxPDFViewerNavigationPaneViewInfo::PageButton(
    TdxPDFViewerNavigationPanePage* page) const {
  for (auto* button : FPageButtons)
    if (button->Page() == page) return button;
  return nullptr;
}

void TdxPDFViewerNavigationPaneViewInfo::CalculateLayout() {
  const int strip = StripWidth();
  FButtonsBounds = QRect(FBounds.left(), FBounds.top(), strip, FBounds.height());
  int top = FButtonsBounds.top() + Scaled(2);
  for (auto* button : FPageButtons) {
    const int height = button->MeasureHeight();
    // The button starts 2 in from the strip's left edge and ends exactly at its right edge, so
    // that a pressed button touches the page area.
    button->SetBounds(QRect(FButtonsBounds.left() + Scaled(2), top, strip - Scaled(2), height));
    top += height;
  }
  const bool hasArea = FPane->ActivePage() && FPane->ActivePageState() != wsMinimized;
  // A pane no wider than the strip has no page area, even with an active page that isn't
  // minimized.
  FPageBounds = hasArea && FBounds.width() > strip
                    ? QRect(FButtonsBounds.right() + 1, FBounds.top(), FBounds.width() - strip,
                            FBounds.height())
                    : QRect();
  for (auto* page : FPages)
    page->SetBounds(page->Page() == FPane->ActivePage() ? FPageBounds : QRect());
  // The splitter exists only in the normal state and straddles the page's right edge: with a scale
  // of 1 and a page ending at pixel 299, it covers 296 to 303, half inside and half outside.
  FSplitterBounds = FPageBounds.isEmpty() || FPane->ActivePageState() != wsNormal
                        ? QRect()
                        : QRect(FPageBounds.right() + 1 - Scaled(4), FPageBounds.top(), Scaled(8),
                                FPageBounds.height());
  UpdateState();
}

// Fills only the strip, since the page view paints its own area. The border line runs down the
// right edge of whatever shows: the page area, or the strip alone.
void TdxPDFViewerNavigationPaneViewInfo::DrawBackground(QPainter& painter) {
  const QPalette palette = QApplication::palette();
  painter.fillRect(FButtonsBounds, palette.color(QPalette::Window));
  painter.setPen(palette.color(QPalette::Mid));
  const QRect all = FPageBounds.isEmpty() ? FButtonsBounds : FButtonsBounds.united(FPageBounds);
  painter.drawLine(all.topRight(), all.bottomRight());
}
