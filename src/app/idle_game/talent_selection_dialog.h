#pragma once

#include "app/app_export.h"
#include "app/widgets/modal_dialog.h"
#include "core/idle_game/game_state.h"
#include "core/idle_game/talent.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <vector>

class QLabel;

namespace tallowmere {

class IconLabel;

// One talent of the catalogue as a card: badge, name, description and cost.
// Only a selectable card (affordable and not taken) is enabled, takes focus
// and reacts to a click or to Space/Enter.
class APP_EXPORT TalentCard : public QAbstractButton {
  Q_OBJECT
 public:
  TalentCard(const Talent& talent, bool affordable, bool taken, QWidget* parent = nullptr);

  const Talent& talent() const { return talent_; }
  bool isAffordable() const { return affordable_; }
  bool isTaken() const { return taken_; }
  bool isSelectable() const { return affordable_ && !taken_; }
  QColor backgroundColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Talent talent_;
  bool affordable_;
  bool taken_;
};

// The modal dialog in which the player buys the level's talent or passes the
// choice. It reads the model once, when built, and does not follow later
// changes (the fight goes on behind it). Open it with open().
//
// closable: whether Escape and the window's close button close it (then
// neither callback runs and the pending talent stays pending).
class APP_EXPORT TalentSelectionDialog : public ModalDialog {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 500;
  static constexpr int kContentHeight = 600;

  // onTalentSelected runs after a purchase has closed the dialog; onSkip
  // after "Skip Talent Selection" has closed it. Either may be empty.
  TalentSelectionDialog(IdleGameState& gameState, std::function<void()> onTalentSelected,
                        std::function<void()> onSkip, bool closable, QWidget* parent = nullptr);

  // The colour of the talent's type.
  static QColor _getTalentColor(const Talent& talent);
  // The icon name (see icons.h) of a talent type.
  static const char* talentIconName(TalentType type);

  const std::vector<TalentCard*>& cards() const { return cards_; }
  QAbstractButton* skipButton() const { return skipButton_; }

 public slots:
  // Escape: closes a closable dialog; otherwise puts the focus on "Skip
  // Talent Selection".
  void reject() override;

 private:
  void _selectTalent(const Talent& talent);
  void _skip();

  IdleGameState& gameState_;
  std::function<void()> onTalentSelected_;
  std::function<void()> onSkip_;
  std::vector<TalentCard*> cards_;
  QAbstractButton* skipButton_ = nullptr;
};

}  // namespace tallowmere
