// The battle scene driven frame by frame over a real game model.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "app/engine/sprite_animation.h"
#include "app/idle_game/idle_game.h"
#include "core/change_notifier.h"
#include "core/idle_game/game_state.h"

namespace tallowmere {
namespace {

using engine::Component;
using engine::RectangleComponent;
using engine::SpriteAnimationComponent;
using engine::TextComponent;

// A scene whose enemy can be dictated, for the states the rules never reach
// by themselves (no enemy at all, a dead enemy that stays).
class ScriptedScene : public IdleBattleGame {
 public:
  using IdleBattleGame::IdleBattleGame;
  // Left unset, the scene shows the model's own enemy; set but returning null, it means there is
  // no enemy at all.
  std::function<std::shared_ptr<Enemy>()> enemySource;

 protected:
  std::shared_ptr<Enemy> modelEnemy() const override {
    return enemySource ? enemySource() : IdleBattleGame::modelEnemy();
  }
};

class BattleSceneTest : public ::testing::Test {
 protected:
  // The queue has to be installed before a scene or the model defers anything, since frame() is
  // where deferred work gets run.
  void SetUp() override { _deferred.install(); }

  // The size fixes the numbers the tests use: at 800 wide the enemy stands at x 575, which is 225
  // from the right edge. The scene works on the fixture's model, so a change to the model shows up
  // in the scene.
  std::unique_ptr<ScriptedScene> makeScene(QString prefix = QStringLiteral("assets/images/")) {
    auto scene = std::make_unique<ScriptedScene>(model, std::move(prefix));
    scene->setSize({800, 450});
    return scene;
  }

  // One frame as the view runs it: pending events (image answers) first.
  void frame(IdleBattleGame& scene, double dt) {
    QCoreApplication::processEvents();
    scene.update(dt);
    // Draining last lets work deferred by this update finish in the same frame, which tests rely
    // on when they look at the scene right after frame().
    _deferred.drain();
  }

  // Frames of dt 0 until `done` holds; false if it never does.
  bool framesUntil(IdleBattleGame& scene, const std::function<bool()>& done) {
    // The limit of 200 makes a sheet that never arrives fail the test instead of hanging it. With
    // dt 0 no game time passes, so the wait does not bring the next round closer.
    for (int i = 0; i < 200; ++i) {
      frame(scene, 0);
      if (done()) return true;
      QTest::qWait(1);
    }
    return false;
  }

  // Looks through the direct children, so a component that is queued for removal is still found
  // until a frame takes it out. The pointers stay owned by the scene and must not be kept across
  // frames.
  static std::vector<EnemyComponent*> enemyComponents(const IdleBattleGame& scene) {
    std::vector<EnemyComponent*> found;
    for (std::size_t i = 0; i < scene.childCount(); ++i) {
      if (auto* enemy = dynamic_cast<EnemyComponent*>(scene.childAt(i))) found.push_back(enemy);
    }
    return found;
  }

  // Scene with its player loaded and a running battle whose enemy is shown.
  std::unique_ptr<ScriptedScene> runningScene(QString prefix = QStringLiteral("assets/images/")) {
    // The battle is started before the scene exists, so the wait below does not hang on the
    // scene's own 100 ms start delay.
    model.startBattle();
    auto scene = makeScene(std::move(prefix));
    // EXPECT rather than ASSERT, because ASSERT macros need a function returning void. After a
    // timeout the scene is therefore still returned, and the caller goes on with it. The pointers
    // are checked before isMounted() since neither component need exist yet.
    EXPECT_TRUE(framesUntil(*scene, [&] {
      return scene->playerComponent() && scene->playerComponent()->isMounted() &&
             scene->currentEnemyComponent() && scene->currentEnemyComponent()->isMounted();
    }));
    return scene;
  }

  // Tests write to it directly to set up a state. It outlives the scenes, which are locals of the
  // test bodies.
  IdleGameState model;

 private:
  // gtest builds a new fixture for each test, so nothing left in the queue carries over to the
  // next one.
  ManualDeferQueue _deferred;
};

// The player takes its size from its sheet, while the enemy keeps a 200 x 80 box that its 200 x
// 200 sprite reaches below.
TEST_F(BattleSceneTest, PlayerAndEnemyGeometryWithTheSheets) {
  auto scene = runningScene();
  PlayerComponent* player = scene->playerComponent();
  EXPECT_EQ(player->position(), QPointF(40, 100));
  EXPECT_EQ(player->size(), QSizeF(200, 200)) << "twice the 100 x 100 frame";
  ASSERT_TRUE(player->hasSprite());
  EXPECT_EQ(player->visual()->size(), QSizeF(200, 200));

  EnemyComponent* enemy = scene->currentEnemyComponent();
  EXPECT_EQ(enemy->position(), QPointF(575, 50));
  EXPECT_EQ(enemy->size(), QSizeF(200, 80));
  ASSERT_TRUE(enemy->hasSprite());
  EXPECT_EQ(enemy->visual()->position(), QPointF(0, 0)) << "200 wide, centred in 200";
  EXPECT_EQ(enemy->visual()->size(), QSizeF(200, 200));
  EXPECT_EQ(enemy->nameText()->text(), QStringLiteral("Shadow"));
  EXPECT_TRUE(enemy->nameText()->style().bold);
  EXPECT_EQ(enemy->healthText()->text(), QStringLiteral("60/60"));

  // Children in drawing order, with their places and colours.
  struct Child {
    QPointF position;  // the centre for texts
    QSizeF size;       // empty for texts
    QColor color;
    double opacity;
  };
  const QColor white(Qt::white);
  // Each bar is a pair of equal rectangles, a faint track and then the opaque fill, here at full
  // width because the stats are at their maximum. The first entry only holds the sprite's place:
  // its values are not compared.
  const std::vector<Child> playerChildren = {
      {{0, 0}, {200, 200}, {}, 1},
      {{0, -15}, {200, 8}, scene_colors::red, 0.3},
      {{0, -15}, {200, 8}, scene_colors::red, 1},
      {{100, -25}, {}, white, 1},
      {{0, 137}, {200, 6}, scene_colors::yellow, 0.2},
      {{0, 137}, {200, 6}, scene_colors::yellow, 1},
      {{0, 145}, {200, 6}, scene_colors::blue, 0.2},
      {{0, 145}, {200, 6}, scene_colors::blue, 1},
  };
  std::vector<Child> enemyChildren = playerChildren;
  // The name goes in after the sprite and the two health rectangles, ahead of the health text, and
  // 10 above it. That makes nine children against the player's eight.
  enemyChildren.insert(enemyChildren.begin() + 3, Child{{100, -35}, {}, white, 1});
  const struct {
    const char* name;
    Component* component;
    const std::vector<Child>& expected;
  } figures[] = {{"player", player, playerChildren}, {"enemy", enemy, enemyChildren}};
  for (const auto& figure : figures) {
    // Stops on a wrong count, because the loop below uses one index for both the children and the
    // expected list.
    ASSERT_EQ(figure.component->childCount(), figure.expected.size()) << figure.name;
    EXPECT_NE(dynamic_cast<SpriteAnimationComponent*>(figure.component->childAt(0)), nullptr);
    for (std::size_t i = 1; i < figure.expected.size(); ++i) {
      const Child& want = figure.expected[i];
      Component* child = figure.component->childAt(i);
      if (auto* text = dynamic_cast<TextComponent*>(child)) {
        // An entry without a size stands for a text, so this catches a text drawn where a
        // rectangle belongs. The opposite mix-up fails in the size comparison of the other branch.
        EXPECT_TRUE(want.size.isEmpty()) << figure.name << " child " << i;
        // The width of a text depends on the font, so its centre is compared instead of its
        // corner.
        EXPECT_EQ(text->topLeft() + QPointF(text->width() / 2, text->height() / 2), want.position)
            << figure.name << " child " << i;
        EXPECT_EQ(text->style().color, want.color);
        EXPECT_EQ(text->style().pixelSize, 12);
      } else {
        auto* rect = dynamic_cast<RectangleComponent*>(child);
        ASSERT_NE(rect, nullptr) << figure.name << " child " << i;
        EXPECT_EQ(rect->position(), want.position) << figure.name << " child " << i;
        EXPECT_EQ(rect->size(), want.size) << figure.name << " child " << i;
        EXPECT_EQ(rect->color(), want.color) << figure.name << " child " << i;
        EXPECT_DOUBLE_EQ(rect->opacity(), want.opacity) << figure.name << " child " << i;
      }
    }
  }
}

// Without a sheet the player shrinks to 60 x 80 and its bars and text follow that width, while the
// enemy keeps its 200 x 80 box and 200 wide bars around a 60 x 60 square.
TEST_F(BattleSceneTest, MissingSheetsGiveFallbackSquares) {
  auto scene = runningScene(QStringLiteral("/nonexistent-tallowmere-sheets/"));
  PlayerComponent* player = scene->playerComponent();
  EXPECT_FALSE(player->hasSprite());
  EXPECT_EQ(player->size(), QSizeF(60, 80));
  auto* square = dynamic_cast<RectangleComponent*>(player->visual());
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->position(), QPointF(0, 0));
  EXPECT_EQ(square->size(), QSizeF(60, 60));
  EXPECT_EQ(square->color(), scene_colors::green);
  for (RectangleComponent* bar : {player->healthBar(), player->agilityBar(), player->manaBar()}) {
    EXPECT_DOUBLE_EQ(bar->width(), 60);
  }
  TextComponent* text = player->healthText();
  EXPECT_DOUBLE_EQ(text->topLeft().x() + text->width() / 2, 30);

  EnemyComponent* enemy = scene->currentEnemyComponent();
  EXPECT_FALSE(enemy->hasSprite());
  auto* enemySquare = dynamic_cast<RectangleComponent*>(enemy->visual());
  ASSERT_NE(enemySquare, nullptr);
  EXPECT_EQ(enemySquare->position(), QPointF(0, 0));
  EXPECT_EQ(enemySquare->size(), QSizeF(60, 60));
  EXPECT_EQ(enemySquare->color(), scene_colors::red);
  EXPECT_EQ(enemy->size(), QSizeF(200, 80));
  EXPECT_DOUBLE_EQ(enemy->healthBar()->width(), 200);

  // Every new enemy asks again and falls back again.
  std::shared_ptr<Enemy> replacement = std::make_shared<Enemy>(10, 10.0, 60.0);
  // From here on the scene is given this enemy in place of the model's, which makes it build a new
  // component.
  scene->enemySource = [&] { return replacement; };
  ASSERT_TRUE(framesUntil(*scene, [&] {
    return scene->currentEnemyComponent()->enemy() == replacement &&
           scene->currentEnemyComponent()->isMounted();
  }));
  EXPECT_FALSE(scene->currentEnemyComponent()->hasSprite());
}

TEST_F(BattleSceneTest, BarsAndHealthTextFollowThePlayer) {
  auto scene = runningScene();
  PlayerCharacter& player = model.player();
  PlayerComponent* shown = scene->playerComponent();
  struct Case {
    double health, maxHealth, agility, maxAgility, mana, maxMana;
    const char* text;
    double healthWidth, agilityWidth, manaWidth;
  };
  // A fill is value / maximum * 200, held between 0 and 200, and the text drops the fractions:
  // 87.9 of 100 gives 175.8 and "87/100". With a maximum of 0, a value of 10 fills the bar and a
  // value of 0 leaves it empty.
  const Case cases[] = {
      {87.9, 100, 50, 100, 25, 100, "87/100", 175.8, 100, 50},
      {100, 100, 100, 100, 100, 100, "100/100", 200, 200, 200},
      {0.4, 129.9, 0, 100, 0, 100, "0/129", 200 * 0.4 / 129.9, 0, 0},
      {-0.5, 100, 150, 100, -3, 100, "0/100", 0, 200, 0},  // clamped both ways, no "-0"
      {0, 0, 0, 0, 10, 0, "0/0", 0, 0, 200},               // 0 / 0 shows an empty bar
  };
  for (const Case& c : cases) {
    player.health = c.health;
    player.maxHealth = c.maxHealth;
    player.agility = c.agility;
    player.maxAgility = c.maxAgility;
    player.mana = c.mana;
    player.maxMana = c.maxMana;
    shown->update(0);  // what each frame does before the model moves on
    EXPECT_EQ(shown->healthText()->text(), QString::fromLatin1(c.text)) << c.text;
    EXPECT_NEAR(shown->healthBar()->width(), c.healthWidth, 1e-9) << c.text;
    EXPECT_NEAR(shown->agilityBar()->width(), c.agilityWidth, 1e-9) << c.text;
    EXPECT_NEAR(shown->manaBar()->width(), c.manaWidth, 1e-9) << c.text;
    // The text must stay centred at 100 while its width changes, from "100/100" down to "0/0".
    EXPECT_DOUBLE_EQ(shown->healthText()->topLeft().x() + shown->healthText()->width() / 2, 100);
  }

  // Through whole frames: the components read the model at the start of the
  // next frame, so the new value shows one frame later.
  player.maxHealth = 100;
  player.health = 87.9;
  frame(*scene, 0);
  frame(*scene, 0);
  EXPECT_EQ(shown->healthText()->text(), QStringLiteral("87/100"));
}

TEST_F(BattleSceneTest, EnemyBarsAndPlaceFollowItsEnemyAndTheSceneWidth) {
  auto scene = runningScene();
  EnemyComponent* shown = scene->currentEnemyComponent();
  Enemy& enemy = *shown->enemy();
  // 30.7 of 60 gives a fill of about 102.3 and the text "30/60"; 50 agility gives 100, half the
  // bar.
  enemy.health = 30.7;
  enemy.agility = 50;
  enemy.mana = 150;
  frame(*scene, 0);
  EXPECT_EQ(shown->healthText()->text(), QStringLiteral("30/60"));
  EXPECT_NEAR(shown->healthBar()->width(), 200 * 30.7 / 60, 1e-9);
  EXPECT_DOUBLE_EQ(shown->agilityBar()->width(), 100);
  EXPECT_DOUBLE_EQ(shown->manaBar()->width(), 200) << "clamped at 100 mana";
  EXPECT_DOUBLE_EQ(shown->x(), 575);

  // The enemy keeps its 225 from the right edge, so 1000 wide puts it at 775. The new height
  // leaves its y at 50.
  scene->setSize({1000, 562});
  frame(*scene, 0);
  EXPECT_DOUBLE_EQ(shown->x(), 775) << "every frame follows the scene width";
  EXPECT_DOUBLE_EQ(shown->y(), 50);
}

TEST_F(BattleSceneTest, AReplacedEnemyIsSwappedInOneFrame) {
  auto scene = runningScene();
  // Holding the pointer keeps the old enemy alive, so a new one cannot get the same address and
  // the comparisons below stay meaningful.
  const std::shared_ptr<Enemy> first = model.enemy();
  ASSERT_EQ(scene->currentEnemyComponent()->enemy(), first);

  // Let the rules fight until the player's blow replaces the enemy.
  int frames = 0;
  // Each frame advances a whole round interval, so the fight needs few frames; the limit ends the
  // loop if the enemy is never replaced.
  while (model.enemy() == first && frames < 200) {
    frame(*scene, IdleGameState::kRoundInterval);
    ++frames;
  }
  ASSERT_NE(model.enemy(), first) << "the player never won a round";
  // At the end of that frame: one component, for the new enemy.
  ASSERT_NE(scene->currentEnemyComponent(), nullptr);
  EXPECT_EQ(scene->currentEnemyComponent()->enemy(), model.enemy());
  std::size_t live = 0;
  // The old component may still be a child at this point, waiting for its removal, so those
  // already queued are left out of the count.
  for (EnemyComponent* c : enemyComponents(*scene)) live += c->isRemovalQueued() ? 0 : 1;
  EXPECT_EQ(live, 1u);

  // The next frame destroys the old one; the new one mounts once its sheet is in.
  ASSERT_TRUE(framesUntil(*scene, [&] { return scene->currentEnemyComponent()->isMounted(); }));
  const auto remaining = enemyComponents(*scene);
  ASSERT_EQ(remaining.size(), 1u);
  EXPECT_EQ(remaining[0]->enemy(), model.enemy());
  EXPECT_EQ(remaining[0]->healthText()->text(), QStringLiteral("60/60"));
}

TEST_F(BattleSceneTest, NoFigureForADeadOrMissingEnemy) {
  struct Case {
    const char* name;
    // Takes the enemy on show and returns the one the scene is to see next.
    std::function<std::shared_ptr<Enemy>(const std::shared_ptr<Enemy>&)> next;
  };
  const Case cases[] = {
      {"the same enemy at 0 health",
       [](const std::shared_ptr<Enemy>& shown) {
         shown->health = 0;
         return shown;
       }},
      {"no enemy", [](const std::shared_ptr<Enemy>&) { return std::shared_ptr<Enemy>(); }},
  };
  for (const Case& c : cases) {
    // The scene is new for each case, but the model carries over from the case before.
    auto scene = runningScene();
    ASSERT_NE(scene->currentEnemyComponent(), nullptr) << c.name;
    const std::shared_ptr<Enemy> shown = scene->currentEnemyComponent()->enemy();
    const std::shared_ptr<Enemy> next = c.next(shown);
    scene->enemySource = [next] { return next; };
    // The removal takes two frames: the first clears the current component, the second takes it
    // out of the children. The third shows that a source still returning the dead enemy does not
    // bring a figure back.
    frame(*scene, 0.033);
    EXPECT_EQ(scene->currentEnemyComponent(), nullptr) << c.name;
    frame(*scene, 0.033);
    EXPECT_TRUE(enemyComponents(*scene).empty()) << c.name;
    frame(*scene, 0.033);
    EXPECT_TRUE(enemyComponents(*scene).empty()) << c.name << ": not brought back";
  }
}

TEST_F(BattleSceneTest, BattleStartsOnce100MsAfterLoad) {
  int notifications = 0;
  model.addListener([&notifications] { ++notifications; });
  auto scene = makeScene();
  frame(*scene, 0);  // loads the scene
  EXPECT_FALSE(scene->battleStarted());
  frame(*scene, 0.04);  // runs pending events, but 100 ms have not passed
  EXPECT_FALSE(model.isBattleActive()) << "not before 100 ms";
  EXPECT_EQ(scene->currentEnemyComponent(), nullptr) << "the player stands alone";

  // No frame runs during this wait, so the delay is counted by the event loop and not by the dt
  // given to update().
  ASSERT_TRUE(QTest::qWaitFor([&] { return scene->battleStarted(); }, 1000));
  EXPECT_TRUE(model.isBattleActive());
  // Long enough for a repeating 100 ms timer to fire again, which would raise the count above 2.
  QTest::qWait(250);
  frame(*scene, 0);  // drains the queued notifications
  EXPECT_EQ(notifications, 2) << "one from startBattle, one from the frame's update";
  EXPECT_NE(scene->currentEnemyComponent(), nullptr);
}

// The inner block destroys the scene while its start delay is still running. The model lives on,
// so a start that outlived the scene would show in isBattleActive().
TEST_F(BattleSceneTest, ASceneDroppedBeforeTheDelayNeverStarts) {
  {
    auto scene = makeScene();
    frame(*scene, 0);
  }
  QTest::qWait(200);
  EXPECT_FALSE(model.isBattleActive());
}

TEST_F(BattleSceneTest, RendersBothFiguresWhereTheyStand) {
  auto scene = runningScene();
  frame(*scene, 0.05);
  // Same size as the scene, so scene positions can be read as pixel positions. The black fill
  // makes whatever was drawn stand out by its brightness.
  QImage image(800, 450, QImage::Format_ARGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  scene->renderTree(painter);
  painter.end();

  // Opaque figure pixels inside each figure's box, and none between them.
  auto figurePixels = [&image](QRect box) {
    int count = 0;
    // QRect::bottom() and right() are the last row and column inside the box, hence <=. A box at y
    // 100 with height 130 covers rows 100 to 229.
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) count += qGray(image.pixel(x, y)) > 40;
    }
    return count;
  };
  // The box leaves out the bars, so they cannot stand in for a missing sprite: the health bar ends
  // at row 92 and the agility bar starts at 237.
  EXPECT_GT(figurePixels(QRect(40, 100, 200, 130)), 3000) << "soldier";
  EXPECT_GT(figurePixels(QRect(575, 50, 200, 130)), 3000) << "orc";
  EXPECT_EQ(figurePixels(QRect(300, 250, 200, 150)), 0) << "empty middle";
  // Bars: the player's health bar is red, its mana bar blue.
  EXPECT_EQ(image.pixelColor(140, 88), scene_colors::red);
  // The player stands at (40, 100) and its mana bar at y 145 is 6 high, so (140, 247) lies in the
  // middle of the bar's width and inside its rows 245 to 250.
  EXPECT_GT(image.pixelColor(140, 247).blue(), 200);
}

}  // namespace
}  // namespace tallowmere
