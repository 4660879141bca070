#include "viewer/viewer_icons.h"

#include <QFont>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace {

struct TGlyph {
  const char* Name;
  const char* Symbol;
  QRgb Color;
};

// The fallback glyph of each theme name: a symbol on a coloured tile.
constexpr TGlyph Glyphs[] = {
    {"document-open", "\u25B2", 0xFFE8A33D},
    {"document-close", "\u2715", 0xFF8C8C8C},
    {"document-save", "\u25BC", 0xFF2F6FB5},
    {"document-save-as", "\u25BD", 0xFF2F6FB5},
    {"document-send", "\u21E7", 0xFF4A9A4A},
    {"document-export", "\u21B7", 0xFF7A55A8},
    {"document-print", "\u25A4", 0xFF5A5A5A},
    {"edit-find", "?", 0xFFD35230},
    {"edit-select", "I", 0xFF3C3C3C},
    {"transform-move", "\u2725", 0xFF3C3C3C},
    {"edit-select-all", "\u25A3", 0xFF3C3C3C},
    {"go-first", "\u21E4", 0xFF2F6FB5},
    {"go-previous", "\u25C0", 0xFF2F6FB5},
    {"go-next", "\u25B6", 0xFF2F6FB5},
    {"go-last", "\u21E5", 0xFF2F6FB5},
    {"go-previous-view", "\u21B6", 0xFF4A9A4A},
    {"go-next-view", "\u21B7", 0xFF4A9A4A},
    {"object-rotate-right", "\u21BB", 0xFF7A55A8},
    {"object-rotate-left", "\u21BA", 0xFF7A55A8},
    {"zoom-in", "+", 0xFFD35230},
    {"zoom-out", "\u2212", 0xFFD35230},
    {"zoom-original", "1:1", 0xFFD35230},
    {"zoom-fit-best", "\u25A1", 0xFFD35230},
    {"zoom-fit-width", "\u2194", 0xFFD35230},
    {"application-pdf", "PDF", 0xFFC62828},
    {"pin", "\u2022", 0xFF8C8C8C},
    {"edit-copy", "\u2398", 0xFF3C3C3C},
    {"view-preview", "\u25A6", 0xFF2F6FB5},
    {"bookmarks", "\u2691", 0xFFC62828},
    {"mail-attachment", "\u2702", 0xFF5A5A5A},
    {"go-down", "\u25BE", 0xFF2F6FB5},
    {"window-minimize", "\u2013", 0xFF5A5A5A},
    {"window-maximize", "\u25A1", 0xFF5A5A5A},
    {"window-restore", "\u2750", 0xFF5A5A5A},
    {"open-menu", "\u2630", 0xFF5A5A5A},
};

QPixmap DrawGlyph(const TGlyph& glyph, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath tile;
  tile.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
  painter.fillPath(tile, QColor::fromRgba(glyph.Color));
  painter.setPen(Qt::white);
  QFont font("DejaVu Sans");
  QString symbol = QString::fromUtf8(glyph.Symbol);
  font.setPixelSize(symbol.size() > 1 ? size * 3 / 8 : size * 5 / 8);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, symbol);
  return pixmap;
}

// A glyph's icon, each size drawn when it is first asked for: the window makes
// some forty icons at start-up, most of them on ribbon pages and menus not yet
// seen, and a shown one is wanted at one size. It answers as an icon of
// pixmaps of 16, 24, 32 and 48 pixels does, a size between them drawn as it
// is rather than scaled.
class TGlyphIconEngine : public QIconEngine {
 public:
  explicit TGlyphIconEngine(const TGlyph& glyph) : FGlyph(glyph) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    Icon(Extent(rect.size() * scale, scale)).paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int extent = Extent(size, 1.0);
    return {extent, extent};
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon(Extent(size, 1.0)).pixmap(size, 1.0, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    // The size in device pixels.
    return Icon(Extent(size, scale)).pixmap(size / scale, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int size : StandardSizes) sizes.append({size, size});
    return sizes;
  }
  QIconEngine* clone() const override { return new TGlyphIconEngine(*this); }
  QString key() const override { return QStringLiteral("qvGlyph"); }
  bool isNull() override { return false; }

 private:
  static constexpr int StandardSizes[] = {16, 24, 32, 48};

  // The side of the square drawn for a size in device pixels: up to the
  // largest standard size (times the pixel ratio), as such an icon gives.
  static int Extent(const QSize& deviceSize, qreal scale) {
    const int largest = qRound(StandardSizes[3] * std::max<qreal>(scale, 1.0));
    return std::clamp(std::min(deviceSize.width(), deviceSize.height()), 1, largest);
  }

  const QIcon& Icon(int extent) {
    if (!FDrawn.contains(extent)) {
      FIcon.addPixmap(DrawGlyph(FGlyph, extent));
      FDrawn.append(extent);
    }
    return FIcon;
  }

  const TGlyph& FGlyph;
  QIcon FIcon;
  QList<int> FDrawn;
};

QIcon Fallback(const char* name) {
  for (const TGlyph& glyph : Glyphs)
    if (qstrcmp(glyph.Name, name) == 0) return QIcon(new TGlyphIconEngine(glyph));
  return {};
}

// A theme the desktop names. Without one Qt answers "hicolor", the theme
// every other falls back to, which holds applications' own icons and not
// the standard actions: asking it only reads its index (some 3,000 lines,
// milliseconds of the start) to find nothing.
bool DesktopThemeNamed() {
  const QString name = QIcon::themeName();
  return !name.isEmpty() && name != QLatin1String("hicolor");
}

}  // namespace

namespace TdxViewerIcons {

QIcon Get(const char* name) {
  static QHash<QString, QIcon> cache;
  QString key = QString::fromLatin1(name);
  auto found = cache.constFind(key);
  if (found != cache.constEnd()) return *found;
  QIcon icon =
      DesktopThemeNamed() && QIcon::hasThemeIcon(key) ? QIcon::fromTheme(key) : Fallback(name);
  cache.insert(key, icon);
  return icon;
}

}  // namespace TdxViewerIcons
