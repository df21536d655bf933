// The component tree's lifecycle: queued add and remove, deferred loads,
// update and draw order.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "app/engine/game.h"
#include "app/engine/shape_components.h"

namespace tallowmere::engine {
namespace {

// Records what the engine does to it in a shared log.
class Probe : public Component {
 public:
  // The log is kept by reference. Each test therefore declares its log before the game, because
  // locals are destroyed in reverse order and probes still in the tree write to it while the game
  // goes away.
  Probe(std::string name, std::vector<std::string>& log, bool deferred = false)
      : _name(std::move(name)), _log(log), _deferred(deferred) {}
  ~Probe() override { _log.push_back(_name + ".destroyed"); }

  // Does not call the base, yet a parent probe's children still get their updates, so reaching
  // them does not depend on this override.
  void update(double) override {
    ++updates;
    _log.push_back(_name + ".update");
  }
  void render(QPainter&) override { _log.push_back(_name + ".render"); }
  void completeLoad() { finishLoad(); }
  // Wraps the completion in guarded, which turns the call into a no-op once this probe has been
  // destroyed. `ran` is captured by reference and must outlive the returned function.
  std::function<void()> completion(bool& ran) {
    return guarded([this, &ran] {
      ran = true;
      finishLoad();
    });
  }

  int updates = 0;
  int loads = 0;
  // Called from onLoad after any deferLoad, so what it adds is queued on a parent that is still
  // loading.
  std::function<void(Probe&)> whileLoading;

 protected:
  // Without deferLoad the load is over when this returns, and the mount follows in the same frame.
  // With it, the mount waits for finishLoad, which completeLoad and completion call.
  void onLoad() override {
    ++loads;
    _log.push_back(_name + ".load");
    if (_deferred) deferLoad();
    if (whileLoading) whileLoading(*this);
  }
  void onMount() override { _log.push_back(_name + ".mount"); }
  void onRemove() override { _log.push_back(_name + ".remove"); }

 private:
  std::string _name;
  std::vector<std::string>& _log;
  bool _deferred;
};

// Swapping empties the log, so each expectation sees only what happened since the previous take.
std::vector<std::string> take(std::vector<std::string>& log) {
  std::vector<std::string> taken;
  taken.swap(log);
  return taken;
}

// The pixels are thrown away; only the render entries matter. The painter is declared after its
// image so that it is destroyed first, as Qt requires.
void draw(Game& game) {
  QImage target(10, 10, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&target);
  game.renderTree(painter);
}

using Log = std::vector<std::string>;

TEST(ComponentLifecycle, AddTakesEffectAtTheNextFrameAndUpdatesThatFrame) {
  Log log;
  Game game;
  game.update(0.1);  // loads the game itself
  auto* probe = game.add(std::make_unique<Probe>("a", log));
  EXPECT_FALSE(probe->isMounted());
  draw(game);
  EXPECT_TRUE(log.empty()) << "nothing happens before the next frame";

  game.update(0.1);
  // One frame carries a new component through all three steps, so it does not wait for another
  // frame to get its first update.
  EXPECT_EQ(take(log), (Log{"a.load", "a.mount", "a.update"}));
  EXPECT_TRUE(probe->isMounted());
  EXPECT_EQ(probe->game(), &game);
  game.update(0.1);
  EXPECT_EQ(probe->loads, 1) << "onLoad runs once";
  EXPECT_EQ(probe->updates, 2);
}

TEST(ComponentLifecycle, DeferredLoadMountsOnlyAfterItCompletes) {
  Log log;
  Game game;
  auto* probe = game.add(std::make_unique<Probe>("a", log, /*deferred=*/true));
  game.update(0.1);
  EXPECT_EQ(take(log), (Log{"a.load"}));
  EXPECT_TRUE(probe->isLoading());
  for (int i = 0; i < 3; ++i) game.update(0.1);
  draw(game);
  EXPECT_TRUE(log.empty()) << "a loading component is neither updated nor drawn";

  probe->completeLoad();
  probe->completeLoad();  // a second completion changes nothing
  EXPECT_FALSE(probe->isMounted()) << "the mount is a queued step too";
  game.update(0.1);
  draw(game);
  EXPECT_EQ(take(log), (Log{"a.mount", "a.update", "a.render"}));
  EXPECT_EQ(probe->loads, 1);
}

TEST(ComponentLifecycle, ChildrenAddedWhileLoadingMountWithTheirParent) {
  Log log;
  Game game;
  auto* parent = game.add(std::make_unique<Probe>("p", log, /*deferred=*/true));
  parent->whileLoading = [&log](Probe& self) {
    self.add(std::make_unique<Probe>("c1", log));
    self.add(std::make_unique<Probe>("c2", log));
  };
  game.update(0.1);
  EXPECT_EQ(take(log), (Log{"p.load"}));
  parent->completeLoad();
  game.update(0.1);
  // The children were queued during the first frame but are not even loaded until their parent
  // mounts. Each one then loads and mounts before the next begins, and updates start only after
  // all the mounts, parent first.
  EXPECT_EQ(take(log), (Log{"p.mount", "c1.load", "c1.mount", "c2.load", "c2.mount", "p.update",
                            "c1.update", "c2.update"}));
}

TEST(ComponentLifecycle, RemoveDestroysAtTheNextFrame) {
  Log log;
  Game game;
  auto* parent = game.add(std::make_unique<Probe>("p", log));
  parent->add(std::make_unique<Probe>("c", log));
  game.update(0.1);
  // Drops the load, mount and update entries so that the removal is checked alone.
  take(log);

  game.remove(parent);
  game.remove(parent);  // twice is harmless
  EXPECT_TRUE(parent->isRemovalQueued());
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(game.childCount(), 1u);

  game.update(0.1);
  // onRemove runs child first, but destruction logs the parent first: the body of ~Probe runs
  // before the base class lets go of the children.
  EXPECT_EQ(take(log), (Log{"c.remove", "p.remove", "p.destroyed", "c.destroyed"}));
  EXPECT_EQ(game.childCount(), 0u);
}

TEST(ComponentLifecycle, ALoadCompletingAfterRemovalIsDropped) {
  Log log;
  Game game;
  auto* gone = game.add(std::make_unique<Probe>("gone", log, /*deferred=*/true));
  auto* kept = game.add(std::make_unique<Probe>("kept", log, /*deferred=*/true));
  game.update(0.1);
  bool goneRan = false;
  bool keptRan = false;
  // Both completions are taken while the probes are alive. After the next update `gone` dangles,
  // so only goneDone may still be used.
  auto goneDone = gone->completion(goneRan);
  auto keptDone = kept->completion(keptRan);
  game.remove(gone);
  game.update(0.1);
  // There is no "gone.remove" here: a component that never mounted gets no onRemove, only its
  // destructor.
  EXPECT_EQ(take(log), (Log{"gone.load", "kept.load", "gone.destroyed"}));

  goneDone();  // as an image answer arriving late would
  keptDone();
  EXPECT_FALSE(goneRan);
  EXPECT_TRUE(keptRan);
  game.update(0.1);
  EXPECT_TRUE(kept->isMounted());
  ASSERT_EQ(game.childCount(), 1u);
}

TEST(ComponentLifecycle, AddThenRemoveInTheSameFrameNeverShowsTheChild) {
  Log log;
  Game game;
  game.update(0.1);
  auto* probe = game.add(std::make_unique<Probe>("a", log));
  game.remove(probe);
  game.update(0.1);
  // The add was still queued when the remove came, so the probe is destroyed without ever being
  // loaded or mounted.
  EXPECT_EQ(take(log), (Log{"a.destroyed"}));
  EXPECT_EQ(game.childCount(), 0u);
}

TEST(ComponentLifecycle, ChildrenDrawInTheOrderAddedWithPositionsRelativeToTheParent) {
  Log log;  // outlives the game: probes log their destruction
  Game game;
  game.setSize({40, 40});
  // Loaded out of order: the first child finishes loading last.
  auto* late = game.add(std::make_unique<Probe>("late", log, /*deferred=*/true));
  late->setPosition({0, 0});
  // The group's offset is added to its children: red covers 10 to 29 on both axes and blue 15 to
  // 24. Pixel (16, 16) is therefore blue, (29, 29) is the last red one and (31, 31) lies outside.
  auto* group = game.add(std::make_unique<Component>(QPointF(10, 10)));
  group->add(std::make_unique<RectangleComponent>(QPointF(0, 0), QSizeF(20, 20), Qt::red));
  group->add(std::make_unique<RectangleComponent>(QPointF(5, 5), QSizeF(10, 10), Qt::blue));
  // Added last and as large as the picture, so it would hide everything below if its opacity were
  // ignored.
  game.add(std::make_unique<RectangleComponent>(QPointF(0, 0), QSizeF(40, 40), Qt::green, 0.0));
  game.update(0.1);
  late->completeLoad();
  game.update(0.1);

  QImage image(40, 40, QImage::Format_ARGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  // Clears the load, mount and update entries so that only the drawing order is compared.
  log.clear();
  game.renderTree(painter);
  painter.end();
  EXPECT_EQ(log, (Log{"late.render"})) << "drawn first although mounted last";
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black)) << "an opacity 0 rectangle draws nothing";
  EXPECT_EQ(image.pixelColor(11, 11), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(16, 16), QColor(Qt::blue)) << "later children are on top";
  EXPECT_EQ(image.pixelColor(29, 29), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(31, 31), QColor(Qt::black));
}

TEST(ShapeComponents, RectangleOpacityAndCentredText) {
  RectangleComponent rect({0, 0}, {4, 4}, QColor(0, 0, 255), 0.2);
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    rect.render(painter);
  }
  // 255 * 0.2 = 51; the margin of 2 allows for rounding in the blend.
  EXPECT_NEAR(image.pixelColor(1, 1).blue(), 51, 2) << "blue at 20 % over black";

  TextComponent text(QStringLiteral("87/100"), TextStyle{Qt::white, 12, false}, {100, -25},
                     Anchor::center);
  EXPECT_GT(text.width(), 0);
  EXPECT_DOUBLE_EQ(text.topLeft().x() + text.width() / 2, 100);
  EXPECT_DOUBLE_EQ(text.topLeft().y() + text.height() / 2, -25);
  const double narrow = text.width();
  // The anchor point stays put, so the top left corner has to move left by half of the added
  // width.
  text.setText(QStringLiteral("100/100"));
  EXPECT_GT(text.width(), narrow) << "the size follows the text";
  EXPECT_DOUBLE_EQ(text.topLeft().x() + text.width() / 2, 100) << "still centred";
}

}  // namespace
}  // namespace tallowmere::engine
