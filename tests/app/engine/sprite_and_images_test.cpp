// Sprite strips and frame stepping, the image cache, and the view's clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "app/engine/game.h"
#include "app/engine/game_view.h"
#include "app/engine/image_cache.h"
#include "app/engine/sprite_animation.h"

namespace tallowmere::engine {
namespace {

// A strip of `count` frames of 10 x 10, frame i filled with a distinct colour.
QImage colourStrip(int count) {
  // Each frame's colour is worked out from its index, which lets a test tell from one pixel which
  // frame it sees. Both varying channels stay within 0 to 255 up to index 12, so a strip can have
  // at most 13 frames.
  QImage strip(10 * count, 10, QImage::Format_ARGB32);
  for (int i = 0; i < count; ++i) {
    QPainter painter(&strip);
    painter.fillRect(i * 10, 0, 10, 10, QColor(20 * i, 255 - 20 * i, 100));
  }
  return strip;
}

// Must use the same formula as colourStrip, as the tests compare cut and drawn frames against it.
QColor frameColour(int index) { return QColor(20 * index, 255 - 20 * index, 100); }

TEST(SpriteAnimation, StepsThroughTheStripAndLoops) {
  struct Case {
    const char* name;
    std::vector<double> dts;
    bool loop;
    int expected;
  };
  // Six frames of 0.12 s make a cycle of 0.72 s. Three times 0.05 is 0.15, one step with 0.03 left
  // over. 22 frames at 30 fps last about 0.733 s, just past one cycle, so the index is back at 0.
  // 6000003 steps are a million cycles plus 3, hence frame 3. The added 0.001 keeps a case clear
  // of rounding at a step's edge.
  const Case cases[] = {
      {"no time", {}, true, 0},
      {"just short of a step", {0.119}, true, 0},
      {"exactly one step", {0.12}, true, 1},
      {"steps add up over frames", {0.05, 0.05, 0.05}, true, 1},
      {"last frame", {0.12 * 5 + 0.001}, true, 5},
      {"wraps after six", {0.12 * 6 + 0.001}, true, 0},
      {"frame by frame at 30 fps for one cycle", std::vector<double>(22, 1.0 / 30), true, 0},
      {"a huge pause lands on the right frame", {0.12 * 6000003 + 0.001}, true, 3},
      {"negative and zero times are ignored", {-5, 0, 0.13}, true, 1},
      {"one-shot stops at its last frame", {0.12 * 20}, false, 5},
  };
  const QImage strip = colourStrip(6);
  for (const Case& c : cases) {
    std::optional<SpriteAnimation> animation =
        SpriteAnimation::fromStrip(strip, 6, 0.12, QSizeF(10, 10), c.loop);
    ASSERT_TRUE(animation) << c.name;
    for (double dt : c.dts) animation->update(dt);
    EXPECT_EQ(animation->currentIndex(), c.expected) << c.name;
  }
}

TEST(SpriteAnimation, CutsFramesFromTheStripAndRefusesWhatCannotBeBuilt) {
  const QImage strip = colourStrip(6);
  std::optional<SpriteAnimation> animation =
      SpriteAnimation::fromStrip(strip, 6, 0.12, QSizeF(10, 10));
  ASSERT_TRUE(animation);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(animation->frame(i).size(), QSize(10, 10));
    EXPECT_EQ(animation->frame(i).pixelColor(5, 5), frameColour(i)) << i;
  }

  struct Bad {
    const char* name;
    QImage image;
    int count;
    double step;
    QSizeF frame;
  };
  // Each row spoils one thing in an otherwise valid call, so the refusal can only come from that.
  // Five frames, for example, give 50 pixels of width where six need 60.
  const Bad bad[] = {
      {"null image", QImage(), 6, 0.12, {10, 10}},
      {"strip too short", colourStrip(5), 6, 0.12, {10, 10}},
      {"frame too tall", strip, 6, 0.12, {10, 11}},
      {"no frames", strip, 0, 0.12, {10, 10}},
      {"zero step", strip, 6, 0.0, {10, 10}},
      {"empty frame", strip, 6, 0.12, {0, 10}},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(SpriteAnimation::fromStrip(b.image, b.count, b.step, b.frame)) << b.name;
  }
}

TEST(SpriteAnimation, ComponentDrawsTheCurrentFrameScaledToItsSize) {
  auto animation = SpriteAnimation::fromStrip(colourStrip(6), 6, 0.12, QSizeF(10, 10));
  ASSERT_TRUE(animation);
  SpriteAnimationComponent sprite(std::move(*animation), {0, 0}, {20, 20});
  // 0.25 s is two steps of 0.12 with 0.01 left over, and the 0.12 added at the end of the first
  // pass leads to frame 3. That is why the expected colour is 2 + pass.
  sprite.update(0.25);                    // frame 2
  for (int pass = 0; pass < 2; ++pass) {  // the second pass uses the cached pixmaps
    QImage target(30, 30, QImage::Format_ARGB32);
    target.fill(Qt::black);
    QPainter painter(&target);
    sprite.render(painter);
    painter.end();
    EXPECT_EQ(target.pixelColor(10, 10), frameColour(2 + pass));
    // The last pixel of the 20 x 20 area; a frame drawn at its own 10 x 10 would leave it black.
    EXPECT_EQ(target.pixelColor(19, 19), frameColour(2 + pass)) << "scaled to 20 x 20";
    EXPECT_EQ(target.pixelColor(25, 25), QColor(Qt::black));
    sprite.update(0.12);
  }
}

// Runs queued events until `done` holds (or a second passes).
template <class F>
bool waitFor(F done) {
  return QTest::qWaitFor(done, 1000);
}

TEST(ImageCache, AnswersLaterWithTheImageOrANullImage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(colourStrip(2).save(dir.filePath(QStringLiteral("strip.png"))));
  {
    // The inner scope closes the file, which flushes its bytes to disk before the cache reads it.
    QFile junk(dir.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a png at all");
  }

  // The prefix is put straight in front of the path, so it needs its own trailing slash.
  ImageCache cache(dir.path() + QStringLiteral("/"));
  struct Case {
    const char* path;
    bool found;
  };
  const Case cases[] = {{"strip.png", true}, {"junk.png", false}, {"missing.png", false}};
  for (const Case& c : cases) {
    // The optional tells "no answer yet" apart from "answered with a null image", which is how a
    // failed load is reported.
    std::optional<QImage> answer;
    cache.load(QString::fromLatin1(c.path), [&answer](const QImage& image) { answer = image; });
    EXPECT_FALSE(answer) << c.path << ": the answer never comes inside load";
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); })) << c.path;
    EXPECT_EQ(!answer->isNull(), c.found) << c.path;
    EXPECT_EQ(cache.cached(QString::fromLatin1(c.path)).isNull(), !c.found) << c.path;
  }

  // Kept for the cache's life: the file may go, the image stays.
  ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("strip.png"))));
  std::optional<QImage> again;
  cache.load(QStringLiteral("strip.png"), [&again](const QImage& image) { again = image; });
  ASSERT_TRUE(waitFor([&] { return again.has_value(); }));
  EXPECT_EQ(again->size(), QSize(20, 10));

  // A failure is not remembered: once the file exists, it loads.
  ASSERT_TRUE(colourStrip(3).save(dir.filePath(QStringLiteral("missing.png"))));
  std::optional<QImage> late;
  cache.load(QStringLiteral("missing.png"), [&late](const QImage& image) { late = image; });
  ASSERT_TRUE(waitFor([&] { return late.has_value(); }));
  EXPECT_EQ(late->size(), QSize(30, 10));
}

// High-density screens: the least detailed drawing that is detailed enough,
// cut into frames by its device pixel ratio.
TEST(ImageCache, ReadsTheDrawingDetailedEnoughForTheScreen) {
  QTemporaryDir dir;
  ASSERT_TRUE(colourStrip(3).save(dir.filePath(QStringLiteral("strip.png"))));
  // scaled() uses fast, unsmoothed sampling by default, so the frames keep their solid colours and
  // can still be told apart.
  ASSERT_TRUE(colourStrip(3).scaled(60, 20).save(dir.filePath(QStringLiteral("strip@2x.png"))));
  ASSERT_TRUE(colourStrip(3).scaled(120, 40).save(dir.filePath(QStringLiteral("strip@4x.png"))));
  ASSERT_TRUE(colourStrip(3).save(dir.filePath(QStringLiteral("plain.png"))));
  struct Case {
    qreal detail;
    const char* path;
    QSize size;
    qreal ratio;
  };
  // 1.5 skips the plain drawing for the 2x one, and 3 skips 2x for 4x. When nothing is detailed
  // enough the most detailed one is used: 8 gets 4x, and plain.png, which has no variants, stays
  // at ratio 1.
  const Case cases[] = {
      {1, "strip.png", QSize(30, 10), 1},  {1.5, "strip.png", QSize(60, 20), 2},
      {2, "strip.png", QSize(60, 20), 2},  {3, "strip.png", QSize(120, 40), 4},
      {8, "strip.png", QSize(120, 40), 4}, {4, "plain.png", QSize(30, 10), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    // A new cache for each case, since a kept strip.png would otherwise answer later cases with
    // the detail of an earlier one.
    ImageCache cache(dir.path() + QStringLiteral("/"));
    cache.setDetailWanted(c.detail);
    std::optional<QImage> answer;
    cache.load(QString::fromLatin1(c.path), [&answer](const QImage& image) { answer = image; });
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->size(), c.size);
    EXPECT_EQ(answer->devicePixelRatio(), c.ratio);
    // The image is kept under the path that was asked for, not under the name of the variant that
    // was read.
    EXPECT_EQ(cache.cached(QString::fromLatin1(c.path)).size(), c.size);
    // The frame size is given in logical units: at ratio 2 a 10 x 10 frame is cut as 20 x 20
    // pixels, at ratio 4 as 40 x 40.
    auto animation = SpriteAnimation::fromStrip(*answer, 3, 0.12, QSizeF(10, 10));
    ASSERT_TRUE(animation);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(animation->frame(i).size(), QSize(c.size.width() / 3, c.size.height())) << i;
      EXPECT_EQ(animation->frame(i).pixelColor(animation->frame(i).rect().center()), frameColour(i))
          << i;
    }
  }
}

TEST(ImageCache, ARelativePrefixReadsTheProgramsResources) {
  ImageCache cache;
  EXPECT_EQ(cache.prefix(), QStringLiteral("assets/images/"));
  // The ":/" in front leads into Qt's resource system, so the assets loaded below must be built
  // into the test program.
  EXPECT_EQ(cache.resolve(QStringLiteral("characters/orc/Orc-Idle.png")),
            QStringLiteral(":/assets/images/characters/orc/Orc-Idle.png"));
  const char* assets[] = {"characters/soldier/Soldier-Idle.png", "characters/orc/Orc-Idle.png",
                          "tallowmere-logo.png"};
  for (const char* path : assets) {
    std::optional<QImage> answer;
    cache.load(QString::fromLatin1(path), [&answer](const QImage& image) { answer = image; });
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); })) << path;
    EXPECT_FALSE(answer->isNull()) << path;
  }
  EXPECT_EQ(cache.cached(QStringLiteral("characters/orc/Orc-Idle.png")).size(), QSize(600, 100));
}

TEST(ImageCache, NoAnswerAfterTheCacheIsGone) {
  // Declared outside the cache's scope, so that a late callback would still have a live variable
  // to write to.
  bool answered = false;
  {
    ImageCache cache;
    cache.load(QStringLiteral("tallowmere-logo.png"),
               [&answered](const QImage&) { answered = true; });
  }
  // Runs the event loop, giving an answer still on its way the chance to arrive and fail the test.
  QTest::qWait(50);
  EXPECT_FALSE(answered);
}

class CountingGame : public Game {
 public:
  void update(double dt) override {
    Game::update(dt);
    ++frames;
    total += dt;
  }
  int frames = 0;
  double total = 0;
};

TEST(GameView, RunsFramesOnlyWhileVisible) {
  auto owned = std::make_unique<CountingGame>();
  // Taken before the move; the pointer stays good because the view owns the game for the rest of
  // the test.
  CountingGame* game = owned.get();
  GameView view(std::move(owned));
  view.resize(320, 180);
  QTest::qWait(100);
  EXPECT_EQ(game->frames, 0) << "never shown, never run";

  view.show();
  EXPECT_TRUE(view.isRunning());
  EXPECT_EQ(game->size(), QSizeF(320, 180));
  ASSERT_TRUE(QTest::qWaitFor([&] { return game->frames >= 3; }, 2000));
  EXPECT_TRUE(game->isMounted()) << "the first frame loads the game";
  EXPECT_GT(game->total, 0.0);
  // The average would be far above 0.5 if dt were passed in milliseconds.
  EXPECT_LT(game->total / game->frames, 0.5) << "dt is the time between frames, in seconds";

  view.hide();
  EXPECT_FALSE(view.isRunning());
  // Read only after hide, so frames that ran while the view was visible do not count against it.
  const int frames = game->frames;
  QTest::qWait(150);
  EXPECT_EQ(game->frames, frames);

  // Resized while hidden; the game must have the new size as soon as show returns, before any
  // further frame has run.
  view.resize(640, 360);
  view.show();
  EXPECT_EQ(game->size(), QSizeF(640, 360)) << "the game takes the view's size";
  ASSERT_TRUE(QTest::qWaitFor([&] { return game->frames > frames; }, 2000));
}

}  // namespace
}  // namespace tallowmere::engine
