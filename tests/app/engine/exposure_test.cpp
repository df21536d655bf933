#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "app/engine/game.h"
#include "app/engine/game_view.h"
#include "app/engine/shape_components.h"

namespace tallowmere::engine {
namespace {

// A bar that grows every frame: something to paint on each one.
class GrowingGame : public Game {
 public:
  GrowingGame() {
    _bar = add(std::make_unique<RectangleComponent>(QPointF(0, 0), QSizeF(1, 20), Qt::red));
  }
  void update(double dt) override {
    Game::update(dt);
    ++frames;
    _bar->setWidth(1 + frames % 300);
  }
  int frames = 0;

 private:
  RectangleComponent* _bar;
};

struct Paints : QObject {
  int count = 0;
  QRegion painted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++count;
      painted += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
};

// A window under another one that covers it whole paints nothing (one
// partly covered goes on painting), while the game's frames go on (only minimising, which hides the view, stops them);
// uncovered, the whole view is painted again. Needs real windows: the
// offscreen platform never covers one.
TEST(GameViewExposure, ACoveredWindowPaintsNothingButKeepsItsFrames) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
    GTEST_SKIP() << "needs an X server (run under xvfb-run with TALLOWMERE_TEST_X11=1)";
  }
  QWidget top;
  auto* layout = new QVBoxLayout(&top);
  auto owned = std::make_unique<GrowingGame>();
  GrowingGame* game = owned.get();
  auto* view = new GameView(std::move(owned));
  layout->addWidget(view);
  Paints paints;
  view->installEventFilter(&paints);
  top.setGeometry(100, 100, 320, 200);
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count >= 5; }, 3000));
  EXPECT_TRUE(view->isPainting());

  // Covered all but a strip: still seen, still painted.
  QWidget cover;
  cover.setWindowTitle(QStringLiteral("Cover"));
  cover.setGeometry(top.frameGeometry().adjusted(0, 0, -40, 0));
  cover.show();
  cover.raise();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
  QTest::qWait(4 * GameView::kFrameIntervalMs);
  paints.count = 0;
  EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count >= 5; }, 3000));
  EXPECT_TRUE(view->isPainting());

  // Covered whole.
  cover.setGeometry(top.screen()->geometry());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isPainting(); }, 5000))
      << "the covered window was not reported unexposed";
  QTest::qWait(2 * GameView::kFrameIntervalMs);
  paints.count = 0;
  paints.painted = QRegion();
  const int frames = game->frames;
  QTest::qWait(15 * GameView::kFrameIntervalMs);
  EXPECT_EQ(paints.count, 0);
  EXPECT_TRUE(paints.painted.isEmpty());
  EXPECT_TRUE(view->isRunning());
  EXPECT_GE(game->frames, frames + 5);

  cover.hide();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->isPainting(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return (QRegion(view->rect()) - paints.painted).isEmpty(); }, 3000))
      << "the view was not painted whole after being uncovered";
  EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count >= 5; }, 3000));
}

}  // namespace
}  // namespace tallowmere::engine
