/*
 * Lays out, hit-tests and paints a viewer's small cells: containers, a caption, push buttons and
 * drop-down buttons. New bounds trigger the layout, which fills the glyph, caption and arrow
 * rectangles that painting later reads. Draw sets the order of background, content, child cells
 * and focus mark, and the cell types supply these steps. A button's look changes in UpdateState
 * rather than while painting, and changes into or out of the hot look are faded by an animation
 * that repaints the cell.
 */
#include "viewer/view_info_cell.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariantAnimation>
#include <QWidget>
#include <cmath>

namespace {

constexpr int kFadeTime = 150;

}  // namespace

// Cell

TdxPDFViewerCellViewInfo::~TdxPDFViewerCellViewInfo() {
  // The owner must outlive its cells, as it is called here. The derived parts are already
  // destroyed by now, so virtual calls on this pointer no longer reach them.
  FOwner->CellDestroyed(this);
}

int TdxPDFViewerCellViewInfo::Scaled(int value) const {
  // Rounding is per call, so scale sums rather than parts: at 1.5, Scaled(6) is 9 but Scaled(3)
  // twice is 10.
  return static_cast<int>(std::lround(value * FOwner->ScaleFactor()));
}

QFont TdxPDFViewerCellViewInfo::GetFont() const {
  return FOwner->Widget() ? FOwner->Widget()->font() : QApplication::font();
}

void TdxPDFViewerCellViewInfo::SetBounds(const QRect& bounds) {
  // Equal bounds skip the layout, so a new scale factor or glyph alone does not move the
  // rectangles through this call.
  if (bounds == FBounds) return;
  FBounds = bounds;
  CalculateLayout();
}

void TdxPDFViewerCellViewInfo::Draw(QPainter& painter, const QRect& clip, bool force) {
  // Force skips both the clip test and CanDraw.
  if (!force && (!clip.intersects(FBounds) || !CanDraw())) return;
  painter.save();
  // Intersecting keeps the clip already set on the painter, so a child cannot paint outside its
  // container.
  painter.setClipRect(FBounds, Qt::IntersectClip);
  DrawBackground(painter);
  DrawContent(painter);
  DrawCells(painter, clip);
  DrawFocusRect(painter);
  painter.restore();
}

TdxPDFViewerCellViewInfo* TdxPDFViewerCellViewInfo::CalculateHitTest(QPoint point) {
  return IsVisible() && FBounds.contains(point) ? this : nullptr;
}

// Container

TdxPDFViewerCellViewInfo* TdxPDFViewerContainerViewInfo::CalculateHitTest(QPoint point) {
  if (!TdxPDFViewerCellViewInfo::CalculateHitTest(point)) return nullptr;
  // Children are searched against the drawing order, so of two that overlap the one painted last,
  // on top, gets the hit. Where no child is hit the container answers for itself.
  for (auto it = FChildren.rbegin(); it != FChildren.rend(); ++it)
    if (TdxPDFViewerCellViewInfo* cell = (*it)->CalculateHitTest(point)) return cell;
  return this;
}

void TdxPDFViewerContainerViewInfo::UpdateState() {
  for (const auto& child : FChildren) child->UpdateState();
}

void TdxPDFViewerContainerViewInfo::DrawCells(QPainter& painter, const QRect& clip) {
  for (const auto& child : FChildren) child->Draw(painter, clip);
}

void TdxPDFViewerContainerViewInfo::PopulateTabOrder(std::vector<TdxPDFViewerCellViewInfo*>& list) {
  // Only direct children are listed, in the order they are held; a nested container is not opened
  // up here.
  for (const auto& child : FChildren)
    if (child->CanFocus()) list.push_back(child.get());
}

// Caption

QString TdxPDFViewerCaptionViewInfo::GetText() const {
  return QStringLiteral("Search");
}

int TdxPDFViewerCaptionViewInfo::MeasureWidth() const {
  return QFontMetrics(GetFont()).horizontalAdvance(GetText()) + Scaled(4);
}

int TdxPDFViewerCaptionViewInfo::MeasureHeight() const {
  return QFontMetrics(GetFont()).height();
}

void TdxPDFViewerCaptionViewInfo::DrawContent(QPainter& painter) {
  painter.setFont(GetFont());
  painter.setPen(QApplication::palette().color(QPalette::WindowText));
  QString text = QFontMetrics(GetFont()).elidedText(GetText(), Qt::ElideRight, FBounds.width());
  painter.drawText(FBounds, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// Button

TdxPDFViewerButtonViewInfo::TdxPDFViewerButtonViewInfo(IdxPDFViewerCellOwner* owner)
    : TdxPDFViewerCellViewInfo(owner) {}

TdxPDFViewerButtonViewInfo::~TdxPDFViewerButtonViewInfo() = default;

int TdxPDFViewerButtonViewInfo::MeasureWidth() const {
  QMargins m = GetContentOffsets();
  // The glyph width is left unscaled because the whole sum is scaled once: margins of 4 and 4 with
  // a glyph of 16 at 1.5 give 36. The caption does not count towards the width.
  int glyph = GlyphSize().width();
  return Scaled(m.left() + m.right() + glyph);
}

int TdxPDFViewerButtonViewInfo::MeasureHeight() const {
  QMargins m = GetContentOffsets();
  int height = Scaled(m.top() + m.bottom()) + QFontMetrics(GetFont()).height();
  int width = MeasureWidth(), glyph = Scaled(GlyphSize().width());
  // A button narrower than its glyph loses height in proportion: width 12 with a glyph of 24
  // halves it.
  if (glyph > 0 && width < glyph) height = height * width / glyph;
  return height;
}

void TdxPDFViewerButtonViewInfo::CalculateLayout() {
  // Set before the glyph is placed, since CalculateGlyphRect then moves the caption's left edge.
  // Without a glyph the caption keeps the full content area.
  FCaptionRect = FBounds.marginsRemoved(GetContentOffsets());
  CalculateGlyphRect();
}

void TdxPDFViewerButtonViewInfo::CalculateGlyphRect() {
  FGlyphRect = QRect();
  QSize size(Scaled(GlyphSize().width()), Scaled(GlyphSize().height()));
  if (size.isEmpty()) return;
  QRect content = FBounds.marginsRemoved(GetContentOffsets());
  auto place = [&](QSize s) {
    int top = content.top() + (content.height() - s.height()) / 2;
    int left =
        IsGlyphCentered() ? content.left() + (content.width() - s.width()) / 2 : content.left();
    FGlyphRect = QRect(QPoint(left, top), s);
  };
  place(size);
  // A glyph of 24 by 24 in content of 12 by 20 is placed again as 12 by 12. Margins larger than
  // the button make the content size negative, which expandedTo lifts to zero.
  if (content.width() < size.width() || content.height() < size.height()) {
    // Smaller, keeping the proportions.
    place(size.scaled(content.size().expandedTo(QSize(0, 0)), Qt::KeepAspectRatio));
  }
  // QRect's right() is the last column inside, hence the + 1: a glyph at 4 with width 16 ends at
  // 19, and at scale 1 the caption starts at 22.
  FCaptionRect.setLeft(FGlyphRect.right() + 1 + Scaled(2));
}

TcxButtonState TdxPDFViewerButtonViewInfo::CalculateState() const {
  // The order of the tests is the priority. A pressed button that is not hot drops to the default
  // or normal look, so it appears released.
  if (!IsEnabled()) return cxbsDisabled;
  if (IsPressed() && IsHot()) return cxbsPressed;
  if (IsHot()) return cxbsHot;
  if (IsDefault() || IsFocused()) return cxbsDefault;
  return cxbsNormal;
}

bool TdxPDFViewerButtonViewInfo::IsFading() const {
  return FFading && FFading->state() == QAbstractAnimation::Running;
}

void TdxPDFViewerButtonViewInfo::UpdateState() {
  TcxButtonState state = CalculateState();
  if (state == FState) return;
  // The old look must be saved before FState is overwritten, as the fade draws both.
  FFadeFrom = FState;
  FState = state;
  // Only into and out of the hot look: presses show at once.
  if ((state == cxbsHot || FFadeFrom == cxbsHot) && state != cxbsPressed &&
      FFadeFrom != cxbsPressed && FOwner->Widget() && FOwner->Widget()->isVisible()) {
    // The animation is made on the first fade and then reused. The button owns it, so the captured
    // this does not outlive the button.
    if (!FFading) {
      FFading = std::make_unique<QVariantAnimation>();
      FFading->setStartValue(0.0);
      FFading->setEndValue(1.0);
      FFading->setDuration(kFadeTime);
      QObject::connect(FFading.get(), &QVariantAnimation::valueChanged, [this] { Invalidate(); });
    }
    // Starting a running animation has no effect; stopping it first makes the new fade begin at 0.
    FFading->stop();
    FFading->start();
  }
  Invalidate();
}

void TdxPDFViewerButtonViewInfo::DrawButtonBackground(QPainter& painter, const QRect& rect,
                                                      TcxButtonState state) {
  QStyleOptionButton option;
  option.rect = rect;
  option.state = QStyle::State_Raised;
  if (state != cxbsDisabled) option.state |= QStyle::State_Enabled;
  if (state == cxbsHot) option.state |= QStyle::State_MouseOver;
  if (state == cxbsPressed) option.state |= QStyle::State_Sunken;
  if (state == cxbsDefault) option.features |= QStyleOptionButton::DefaultButton;
  QWidget* widget = FOwner->Widget();
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, widget);
}

void TdxPDFViewerButtonViewInfo::DrawContent(QPainter& painter) {
  if (IsFading()) {
    // The old look fading out under the new one.
    double t = FFading->currentValue().toDouble();
    painter.save();
    // At t = 0.25 the old look is drawn at 0.75 and the new one over it at 0.25. Glyph and caption
    // are drawn afterwards at the painter's own opacity.
    painter.setOpacity(1 - t);
    DrawButtonBackground(painter, FBounds, FFadeFrom);
    painter.setOpacity(t);
    DrawButtonBackground(painter, FBounds, FState);
    painter.restore();
  } else {
    DrawButtonBackground(painter, FBounds, FState);
  }
  painter.save();
  DrawButtonContent(painter);
  painter.restore();
}

void TdxPDFViewerButtonViewInfo::DrawFocusRect(QPainter& painter) {
  if (!CanFocus() || !IsFocused()) return;
  QStyleOptionFocusRect option;
  option.rect = FBounds.adjusted(3, 3, -3, -3);
  QWidget* widget = FOwner->Widget();
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, widget);
}

void TdxPDFViewerButtonViewInfo::DrawButtonContent(QPainter& painter) {
  painter.setFont(GetFont());
  QPalette palette = QApplication::palette();
  painter.setPen(palette.color(FState == cxbsDisabled ? QPalette::Disabled : QPalette::Active,
                               QPalette::ButtonText));
  QIcon glyph = GetGlyph();
  if (!glyph.isNull() && !FGlyphRect.isEmpty())
    glyph.paint(&painter, FGlyphRect, Qt::AlignCenter,
                FState == cxbsDisabled ? QIcon::Disabled : QIcon::Normal);
  if (FCaptionRect.isEmpty() || GetCaption().isEmpty()) return;
  QRect rect = FCaptionRect;
  // Only the caption shifts when pressed; the glyph stays where it is.
  if (FState == cxbsPressed) rect.translate(1, 1);
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, GetCaption());
}

// Drop-down button

int TdxPDFViewerCustomDropDownButtonViewInfo::MeasureWidth() const {
  return TdxPDFViewerButtonViewInfo::MeasureWidth() + Scaled(12);
}

void TdxPDFViewerCustomDropDownButtonViewInfo::CalculateLayout() {
  // The base layout must run first, because the arrow is placed from the glyph rectangle: a glyph
  // ending at column 19 puts the arrow at 20, 13 pixels wide at scale 1.
  TdxPDFViewerButtonViewInfo::CalculateLayout();
  int left = FGlyphRect.isEmpty() ? FBounds.left() + Scaled(4) : FGlyphRect.right() + 1;
  FDropDownButtonArrowRect = QRect(left, FBounds.top(), Scaled(12) + 1, FBounds.height());
}

void TdxPDFViewerCustomDropDownButtonViewInfo::DrawButtonContent(QPainter& painter) {
  QStyleOption option;
  // Two pixels come off each side, and the style draws its arrow in what is left. This override
  // draws no caption.
  option.rect = FDropDownButtonArrowRect.adjusted(2, 0, -2, 0);
  option.state = FState == cxbsDisabled ? QStyle::State_None : QStyle::State_Enabled;
  QWidget* widget = FOwner->Widget();
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, widget);
  QIcon glyph = GetGlyph();
  if (!glyph.isNull() && !FGlyphRect.isEmpty())
    glyph.paint(&painter, FGlyphRect, Qt::AlignCenter,
                FState == cxbsDisabled ? QIcon::Disabled : QIcon::Normal);
}
