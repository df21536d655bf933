#include <gtest/gtest.h>

#include <QEvent>
#include <QTest>

#include "app/engine/game.h"
#include "app/engine/game_view.h"
#include "app/engine/shape_components.h"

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

}  // namespace
}  // namespace tallowmere::engine
