#pragma once

#include "app/app_export.h"
#include "core/change_notifier.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>
#include <string>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tallowmere {

class IdleGameState;
namespace engine {
class GameView;
}

// Experience bar: a rounded track with a light blue fill and the text
// "XP: x / y" over it.
class APP_EXPORT XpBar : public QWidget {
  Q_OBJECT
 public:
  explicit XpBar(QWidget* parent = nullptr);
  void setValues(std::int64_t xp, std::int64_t xpToLevel);
  double progress() const { return progress_; }
  QString text() const { return text_; }
  std::int64_t xp() const { return xp_; }
  std::int64_t xpToLevel() const { return xpToLevel_; }
  QSize sizeHint() const override { return {200, 18}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double progress_ = 0;
  QString text_;
  std::int64_t xp_ = 0;
  std::int64_t xpToLevel_ = 0;
};

// The five ability slots, painted in one widget.
class APP_EXPORT ActionBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSlots = 5;
  struct Slot {
    bool filled = false;
    QString name;
    QString cooldownText;  // empty when ready
    bool operator==(const Slot&) const = default;
  };

  explicit ActionBar(QWidget* parent = nullptr);
  void setSlots(const std::array<Slot, kSlots>& cells);
  const std::array<Slot, kSlots>& cells() const { return cells_; }
  QSize sizeHint() const override;

  // Seconds left shown with one decimal, halves rounded up (1.25 -> 1.3).
  static QString cooldownText(double seconds);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void renderBase();

  std::array<Slot, kSlots> cells_;
  // Slots without their cooldown covers, and one cover: drawn once, blitted
  // on every repaint (cooldowns change ten times a second).
  QPixmap base_;
  QPixmap cover_;
};

// The game panel: the battle scene, the header with level, souls and
// experience, the action bar, and the upgrade panel with stats, talents and
// actions. It opens the talent dialog by itself after a level-up.
class APP_EXPORT IdleGameWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kFeedbackUrl = "https://tallowmere.app/contact";

  explicit IdleGameWidget(IdleGameState& gameState, QWidget* parent = nullptr);
  ~IdleGameWidget() override;

  IdleGameState& gameState() const { return gameState_; }
  bool isCompact() const { return compact_; }
  bool talentDialogPending() const { return talentDialogPending_; }
  engine::GameView* gameView() const { return gameView_; }
  XpBar* xpBar() const { return xpBar_; }
  ActionBar* actionBar() const { return actionBar_; }

  void _checkForLevelUp();
  void _showTalentDialog();
  void _showLevelsDialog();
  void _showGearSlotsDialog();
  void openFeedback();

  // Re-reads the model into texts and bars (each notification).
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildUpgradePanel();
  void setCompact(bool compact);
  void layoutHeader();
  void openTalentsDialog(bool closable);

  // The numbers the panel's texts were last built from.
  struct Shown {
    std::int64_t level, souls, xp, xpToLevel;
    double maxHealth, attack, defense;
    std::int64_t strength, dexterity, constitution, intelligence, wisdom, charisma;
    bool hasPendingTalent;
    size_t talentCount;
    std::array<std::string, ActionBar::kSlots> abilityNames;
    std::array<double, ActionBar::kSlots> cooldownTenths;
    bool operator==(const Shown&) const = default;
  };

  IdleGameState& gameState_;
  std::optional<Shown> shown_;
  ListenerToken listener_ = 0;
  bool talentDialogPending_ = false;
  bool compact_ = false;
  QPointer<QWidget> watchedWindow_;

  engine::GameView* gameView_ = nullptr;
  QWidget* header_ = nullptr;
  QGridLayout* headerLayout_ = nullptr;
  QLabel* levelBadge_ = nullptr;
  QWidget* souls_ = nullptr;
  QLabel* soulsText_ = nullptr;
  XpBar* xpBar_ = nullptr;
  ActionBar* actionBar_ = nullptr;
  QScrollArea* upgradeScroll_ = nullptr;
  std::array<QLabel*, 9> statValues_{};
  QWidget* talentsSection_ = nullptr;
  QWidget* pendingBox_ = nullptr;
  QPushButton* viewTalentsButton_ = nullptr;
};

}  // namespace tallowmere
