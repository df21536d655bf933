#pragma once

#include "app/app_export.h"
#include "app/idle_game/action_bar.h"
#include "app/idle_game/xp_bar.h"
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
