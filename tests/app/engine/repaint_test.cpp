#include <gtest/gtest.h>

#include <QEvent>
#include <QTest>

#include "app/engine/game.h"
#include "app/engine/game_view.h"
#include "app/engine/rect_by_rect.h"
#include "app/engine/shape_components.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

namespace tallowmere::engine {
namespace {

struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The view repaints when the picture changes, not on every frame.
TEST(GameViewRepaint, OnlyWhenSomethingDrawnChanged) {
  auto game = std::make_unique<Game>();
  RectangleComponent* box =
      game->add(std::make_unique<RectangleComponent>(QPointF(10, 10), QSizeF(20, 20), Qt::red));
  GameView view(std::move(game));
  PaintCounter counter;
  view.installEventFilter(&counter);
  view.resize(160, 90);
  view.show();
  QTest::qWait(6 * GameView::kFrameIntervalMs);  // loaded, mounted and drawn
  const int settled = counter.paints;
  QTest::qWait(10 * GameView::kFrameIntervalMs);
  EXPECT_EQ(counter.paints, settled);

  box->setWidth(40);
  QTest::qWait(4 * GameView::kFrameIntervalMs);
  EXPECT_GT(counter.paints, settled);
  const int afterResize = counter.paints;
  box->setColor(Qt::blue);
  QTest::qWait(4 * GameView::kFrameIntervalMs);
  EXPECT_GT(counter.paints, afterResize);
}

// A repaint of a few rectangles, each on its own and skipping what lies
// outside it, gives there the pixels of a whole repaint and touches nothing
// else. The small parent in the corner lies outside every rectangle; its
// child inside one is still drawn.
TEST(GameViewRepaint, RectanglesAloneMatchTheWholePicture) {
  Game game;
  game.update(0.1);
  auto* parent = game.add(std::make_unique<RectangleComponent>(QPointF(0, 0), QSizeF(4, 4), Qt::red));
  parent->add(std::make_unique<RectangleComponent>(QPointF(60, 40), QSizeF(30, 20), Qt::green));
  game.add(std::make_unique<RectangleComponent>(QPointF(20, 20), QSizeF(100, 10), Qt::blue));
  game.add(std::make_unique<TextComponent>(QStringLiteral("93/100"), TextStyle{}, QPointF(30, 60)));
  game.update(0.1);
  game.update(0.1);

  const QSize size(160, 100);
  QImage whole(size, QImage::Format_ARGB32_Premultiplied);
  whole.fill(Qt::black);
  {
    QPainter painter(&whole);
    game.renderTree(painter);
  }
  const QRegion region = QRegion(50, 35, 45, 30) + QRegion(25, 55, 40, 25) + QRegion(140, 0, 20, 20);
  QImage parts(size, QImage::Format_ARGB32_Premultiplied);
  parts.fill(Qt::magenta);
  {
    QPainter painter(&parts);
    paintRectByRect(painter, region, [&](const QRect& rect) {
      painter.fillRect(rect, Qt::black);
      game.renderTree(painter, rect);
    });
  }
  int inside = 0;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      if (region.contains(QPoint(x, y))) {
        ++inside;
        ASSERT_EQ(parts.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
      } else {
        ASSERT_EQ(parts.pixel(x, y), QColor(Qt::magenta).rgb()) << x << "," << y;
      }
    }
  }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(whole.pixel(70, 50), QColor(Qt::green).rgb());
}

}  // namespace
}  // namespace tallowmere::engine
