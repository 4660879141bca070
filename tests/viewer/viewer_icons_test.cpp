#include <gtest/gtest.h>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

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

}  // namespace
