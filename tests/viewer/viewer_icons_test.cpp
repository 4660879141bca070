#include <gtest/gtest.h>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "viewer/viewer_icons.h"

namespace {

// The drawn fallback answers as an icon of 16, 24, 32 and 48 pixel pictures
// does, each size drawn when asked for: at that size, up to the largest.
TEST(ViewerIcons, FallbackGlyphsAreDrawnAtTheSizeAsked) {
  // The tile of "document-open" is orange.
  if (QIcon::hasThemeIcon("document-open")) GTEST_SKIP() << "the desktop's theme has the icon";
  const QIcon icon = TdxViewerIcons::Get("document-open");
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}}));

  struct TCase {
    QSize Asked;
    qreal Ratio;
    QSize Device;
  };
  const TCase cases[] = {
      {{16, 16}, 1, {16, 16}}, {{20, 20}, 1, {20, 20}}, {{32, 20}, 1, {20, 20}},
      {{48, 48}, 1, {48, 48}}, {{64, 64}, 1, {48, 48}}, {{24, 24}, 2, {48, 48}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.Asked.width() << "x" << c.Asked.height() << " @" << c.Ratio);
    const QPixmap pixmap = icon.pixmap(c.Asked, c.Ratio);
    EXPECT_EQ(pixmap.size(), c.Device);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // Drawn, not scaled from another size: the tile reaches its edges.
    const QRgb top = image.pixel(image.width() / 2, 2);
    EXPECT_EQ(qAlpha(top), 255);
    EXPECT_NEAR(qRed(top), 0xE8, 2);
    EXPECT_NEAR(qGreen(top), 0xA3, 2);
    EXPECT_NEAR(qBlue(top), 0x3D, 2);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  }
  EXPECT_EQ(icon.actualSize({20, 30}), QSize(20, 20));
  EXPECT_EQ(icon.actualSize({100, 100}), QSize(48, 48));

  // Painted into a rectangle, and dimmed when disabled.
  QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    icon.paint(&painter, QRect(0, 0, 32, 32));
  }
  EXPECT_EQ(canvas.pixel(16, 2), icon.pixmap(32).toImage().pixel(16, 2));
  const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
  EXPECT_NE(disabled.pixel(16, 2), icon.pixmap(32).toImage().pixel(16, 2));
  // A name without a fallback and outside the theme has no icon.
  EXPECT_TRUE(TdxViewerIcons::Get("qvpdf-no-such-icon").isNull());
}

// A theme of one 16-pixel picture, filled with the colour given, per icon name.
void WriteTheme(const QString& root, const QString& theme, const QString& inherits,
                const std::vector<std::pair<QString, QRgb>>& icons) {
  const QString folder = root + "/" + theme;
  ASSERT_TRUE(QDir().mkpath(folder + "/16x16/actions"));
  QFile index(folder + "/index.theme");
  ASSERT_TRUE(index.open(QIODevice::WriteOnly));
  QString text = "[Icon Theme]\nName=" + theme + "\n";
  if (!inherits.isEmpty()) text += "Inherits=" + inherits + "\n";
  text += "Directories=16x16/actions\n\n[16x16/actions]\nSize=16\nContext=Actions\nType=Fixed\n";
  index.write(text.toUtf8());
  for (const auto& [name, colour] : icons) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(folder + "/16x16/actions/" + name + ".png"));
  }
}

// Near the top edge: the drawn tiles carry their symbol in the middle.
QRgb TileColour(const QIcon& icon) {
  return icon.pixmap(16).toImage().pixel(8, 2);
}

// The theme the desktop names gives the icons it has; without one (Qt's
// answer is then "hicolor", the fallback theme) the drawn icons serve and
// the theme is not searched, even for names it has. The icons are kept per
// name for the process: the names asked here are asked nowhere else.
TEST(ViewerIconsTheme, TheDesktopsThemeIsAskedWhenItNamesOne) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  WriteTheme(root.path(), "hicolor", {},
             {{"document-save", 0xFFFF0000}, {"qvpdf-test-in-hicolor", 0xFFFF0000}});
  WriteTheme(root.path(), "qvdesk", "hicolor", {{"qvpdf-test-in-qvdesk", 0xFF00FF00}});
  const QStringList paths = QIcon::themeSearchPaths();
  const QString theme = QIcon::themeName();
  QIcon::setThemeSearchPaths({root.path()});

  QIcon::setThemeName("hicolor");
  ASSERT_TRUE(QIcon::hasThemeIcon("qvpdf-test-in-hicolor"));
  // No drawn glyph has the name: nothing, rather than hicolor's picture.
  EXPECT_TRUE(TdxViewerIcons::Get("qvpdf-test-in-hicolor").isNull());
  // The drawn tile of "document-save" is blue.
  const QRgb drawn = TileColour(TdxViewerIcons::Get("document-save"));
  EXPECT_EQ(qRed(drawn), 0x2F);
  EXPECT_EQ(qBlue(drawn), 0xB5);

  QIcon::setThemeName("qvdesk");
  EXPECT_EQ(TileColour(TdxViewerIcons::Get("qvpdf-test-in-qvdesk")), 0xFF00FF00u);

  QIcon::setThemeName(theme);
  QIcon::setThemeSearchPaths(paths);
}

}  // namespace
