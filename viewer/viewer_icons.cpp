#include "viewer/viewer_icons.h"

#include <QFont>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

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

// A glyph's icon, its pixmaps drawn when it is first shown: the window makes
// some forty icons at start-up, most of them on ribbon pages and menus not yet
// seen. Once drawn it answers as the icon of those pixmaps does.
class TGlyphIconEngine : public QIconEngine {
 public:
  explicit TGlyphIconEngine(const TGlyph& glyph) : FGlyph(glyph) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, 1.0, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return Icon().pixmap(size / scale, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  QIconEngine* clone() const override { return new TGlyphIconEngine(*this); }
  QString key() const override { return QStringLiteral("qvGlyph"); }
  bool isNull() override { return false; }

 private:
  const QIcon& Icon() {
    if (FIcon.isNull())
      for (int size : {16, 24, 32, 48}) FIcon.addPixmap(DrawGlyph(FGlyph, size));
    return FIcon;
  }

  const TGlyph& FGlyph;
  QIcon FIcon;
};

QIcon Fallback(const char* name) {
  for (const TGlyph& glyph : Glyphs)
    if (qstrcmp(glyph.Name, name) == 0) return QIcon(new TGlyphIconEngine(glyph));
  return {};
}

}  // namespace

namespace TdxViewerIcons {

QIcon Get(const char* name) {
  static QHash<QString, QIcon> cache;
  QString key = QString::fromLatin1(name);
  auto found = cache.constFind(key);
  if (found != cache.constEnd()) return *found;
  QIcon icon = QIcon::hasThemeIcon(key) ? QIcon::fromTheme(key) : Fallback(name);
  cache.insert(key, icon);
  return icon;
}

}  // namespace TdxViewerIcons
