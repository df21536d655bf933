#include "app/widgets/outlined_text.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace tallowmere;

namespace {

struct Drawn {
  int fill = 0;     // pixels of the text's colour
  int outline = 0;  // pixels of the dark edge
  QRect box;        // everything that is not background
};

Drawn draw(const QString& text, const QColor& color, qreal dpr) {
  const QColor background(0x19, 0x76, 0xD2);
  QImage image(QSize(120, 60) * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(background);
  QFont font;
  font.setPixelSize(32);
  font.setBold(true);
  {
    QPainter painter(&image);
    drawOutlinedText(painter, QRectF(0, 0, 120, 60), text, font, color);
  }
  Drawn d;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c == background) continue;
      d.box |= QRect(x, y, 1, 1);
      if (c == color) ++d.fill;
      if (c == kTextOutline) ++d.outline;
    }
  }
  return d;
}

// Drawn again and again from a kept picture: each colour and pixel ratio gets
// its own, the text stays centred, filled and edged.
TEST(OutlinedTextTest, EachTextColourAndScaleIsDrawnCentredWithItsEdge) {
  for (qreal dpr : {1.0, 2.0}) {
    for (int pass = 0; pass < 2; ++pass) {
      for (const QColor& color : {QColor(Qt::white), QColor(Qt::red)}) {
        SCOPED_TRACE(color.name().toStdString() + " at " + std::to_string(dpr));
        const Drawn d = draw(QStringLiteral("HH"), color, dpr);
        EXPECT_GT(d.fill, 20);
        EXPECT_GT(d.outline, 20);
        const QPointF centre = QRectF(d.box).center() / dpr;
        EXPECT_NEAR(centre.x(), 60, 2);
        EXPECT_NEAR(centre.y(), 30, 3);
      }
    }
  }
  EXPECT_EQ(draw(QString(), Qt::white, 1).box, QRect());
}

}  // namespace
