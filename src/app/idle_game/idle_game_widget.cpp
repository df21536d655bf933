/*
 * Builds the game screen from top to bottom: battle scene, save problem line, header, action bar
 * and upgrade panel. The scene is handed the same game state that the panels read, and a listener
 * on that state calls refresh(), which rewrites the texts only if a shown value differs, and then
 * checks for a pending talent. Dialogs are opened by buttons or, after a level-up, once the
 * current frame is over. The width of the surrounding window, watched through an event filter,
 * chooses between a wide and a compact arrangement.
 */
#include "app/idle_game/idle_game_widget.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/engine/game_view.h"
#include "app/event_loop.h"
#include "app/idle_game/idle_game.h"
#include "app/idle_game/save_problem_line.h"
#include "app/idle_game/talent_selection_dialog.h"
#include "app/platform/platform_services.h"
#include "app/widgets/accessible_events.h"
#include "app/widgets/decorative.h"
#include "app/widgets/enter_presses.h"
#include "app/widgets/icons.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/modal_dialog.h"
#include "app/widgets/outlined_text.h"
#include "app/widgets/scroll_to_focus.h"
#include "core/idle_game/game_state.h"

#include <QAccessible>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tallowmere {

namespace {

const QColor kAmber(0xFF, 0xC1, 0x07);
// The full-width buttons of the upgrade panel.
constexpr int kActionButtonHeight = 36;
const QColor kBlue(0x21, 0x96, 0xF3);

// A pixelSize of 0 keeps the inherited font size. The text is set as plain text, so characters
// that look like markup are shown literally. The colour goes through the palette, which leaves the
// style sheet free for callers such as the level badge.
QLabel* label(const QString& text, QWidget* parent, int pixelSize = 0, bool bold = false,
              const QColor& color = Qt::white) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  QFont f = l->font();
  if (pixelSize > 0) f.setPixelSize(pixelSize);
  f.setBold(bold);
  l->setFont(f);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, color);
  l->setPalette(p);
  return l;
}

QFrame* rule(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: #424242;"));
  markDecorative(line);
  return line;
}

QLabel* iconLabel(const char* name, int size, const QColor& color, QWidget* parent) {
  auto* l = new QLabel(parent);
  // The pixmap is made for the parent's device pixel ratio, because the new label need not be on a
  // screen yet and the icon should be sharp at its logical size.
  l->setPixmap(iconPixmap(QString::fromLatin1(name), size, color, parent->devicePixelRatioF()));
  l->setFixedSize(size, size);
  markDecorative(l);  // beside a text that says the same
  return l;
}

QString whole(double value) {
  // Truncated toward zero; values beyond the integer range are shown as they are.
  const double t = std::trunc(value);
  // 87.9 gives "87", and -0.4 gives "0" because the cast drops the sign of a negative zero. The
  // limit lies just under 2^53, up to which a double holds every whole number exactly, and well
  // inside qint64. Infinities and NaN fail the test and never reach the cast, which would be
  // undefined for them.
  if (std::isfinite(t) && std::fabs(t) < 9.0e15) return QString::number(static_cast<qint64>(t));
  return QString::number(t, 'g', 16);
}

// A box that keeps a 16:9 aspect ratio at its full width.
class AspectBox : public QFrame {
 public:
  explicit AspectBox(QWidget* parent) : QFrame(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Announces that the height depends on the width, so that layouts consult heightForWidth()
    // rather than only the size hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setObjectName(QStringLiteral("sceneBox"));
    setStyleSheet(QStringLiteral("#sceneBox { border: 1px solid #757575; background: #1b1b1b; }"));
  }
  bool hasHeightForWidth() const override { return true; }
  // Integer division rounds down: 480 gives 270, and 481 gives 270 as well.
  int heightForWidth(int width) const override { return width * 9 / 16; }
  QSize sizeHint() const override { return {480, 270}; }
};

}  // namespace

// The state is kept by reference and must outlive the widget. The listener is added only after
// every child exists, because refresh() writes into the labels, bars and buttons without checking
// them. The closing refresh() fills them for the first time; a talent already pending gets its
// dialog with the first notification, not here.
IdleGameWidget::IdleGameWidget(IdleGameState& gameState, QWidget* parent)
    : QWidget(parent), gameState_(gameState) {
  setObjectName(QStringLiteral("idleGameWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* box = new AspectBox(this);
  auto* boxLayout = new QVBoxLayout(box);
  // One pixel on each side keeps the scene from covering the box's border.
  boxLayout->setContentsMargins(1, 1, 1, 1);
  gameView_ = new engine::GameView(std::make_unique<IdleBattleGame>(gameState_), box);
  boxLayout->addWidget(gameView_);
  // While nobody can see the window, neither the battle nor the panel's
  // bars and texts are painted; all of it is painted again once it is seen.
  connect(gameView_, &engine::GameView::paintingChanged, this,
          [this](bool painting) { setUpdatesEnabled(painting); });
  layout->addWidget(box);
  layout->addWidget(new SaveProblemLine(DatabaseHelper::instance().status(), this));

  layout->addWidget(buildHeader());
  actionBar_ = new ActionBar(this);
  actionBar_->setObjectName(QStringLiteral("actionBar"));
  layout->addWidget(actionBar_);
  layout->addWidget(rule(this));
  // The only stretch factor in this column, so spare height goes to the upgrade panel.
  layout->addWidget(buildUpgradePanel(), 1);

  listener_ = gameState_.addListener([this] {
    refresh();
    _checkForLevelUp();
  });
  refresh();
}

// The callback captures this, so it has to be removed before the widget goes. The child widgets,
// the scene among them, are destroyed only afterwards by the base class, when no notification can
// reach refresh() any more.
IdleGameWidget::~IdleGameWidget() { gameState_.removeListener(listener_); }

QWidget* IdleGameWidget::buildHeader() {
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("gameHeader"));
  headerLayout_ = new QGridLayout(header_);
  headerLayout_->setContentsMargins(12, 10, 12, 10);

  levelBadge_ = label(QString(), header_, 13, true);
  levelBadge_->setObjectName(QStringLiteral("levelBadge"));
  levelBadge_->setStyleSheet(QStringLiteral("background: #1976D2; border-radius: 6px; padding: 3px 8px;"));

  souls_ = new QWidget(header_);
  auto* soulsLayout = new QHBoxLayout(souls_);
  soulsLayout->setContentsMargins(0, 0, 0, 0);
  soulsLayout->setSpacing(4);
  soulsLayout->addWidget(iconLabel(icons::kSouls, 16, kAmber, souls_));
  soulsText_ = label(QString(), souls_, 13, true, kAmber);
  soulsText_->setObjectName(QStringLiteral("soulsText"));
  soulsLayout->addWidget(soulsText_);

  xpBar_ = new XpBar(header_);
  xpBar_->setObjectName(QStringLiteral("xpBar"));
  layoutHeader();
  return header_;
}

// Places the same three widgets anew for the current compact_. buildHeader() calls this before the
// upgrade panel exists, so it may touch nothing outside the header. removeWidget() only takes a
// widget out of the layout; the widget keeps its parent and is not deleted.
void IdleGameWidget::layoutHeader() {
  headerLayout_->removeWidget(levelBadge_);
  headerLayout_->removeWidget(souls_);
  headerLayout_->removeWidget(xpBar_);
  // A grid keeps the stretch and minimum width of a column after its widgets have left, so the
  // values of the previous arrangement are cleared first. Otherwise column 0 or column 1 would go
  // on taking the spare width after a switch.
  for (int c = 0; c < 5; ++c) {
    headerLayout_->setColumnStretch(c, 0);
    headerLayout_->setColumnMinimumWidth(c, 0);
  }
  if (compact_) {
    // Badge and souls on a row, then the bar at full width.
    headerLayout_->setVerticalSpacing(8);
    headerLayout_->addWidget(levelBadge_, 0, 0, Qt::AlignLeft);
    headerLayout_->addWidget(souls_, 0, 2, Qt::AlignRight);
    // The empty middle column takes the spare width and so pushes the badge to the left edge and
    // the souls to the right.
    headerLayout_->setColumnStretch(1, 1);
    headerLayout_->addWidget(xpBar_, 1, 0, 1, 3);
  } else {
    headerLayout_->setVerticalSpacing(0);
    headerLayout_->setHorizontalSpacing(16);
    headerLayout_->addWidget(xpBar_, 0, 0);
    // Here the experience bar takes the spare width, while badge and souls keep their natural size
    // at its right.
    headerLayout_->setColumnStretch(0, 1);
    headerLayout_->addWidget(levelBadge_, 0, 1);
    headerLayout_->addWidget(souls_, 0, 2);
  }
}

// Creates the scrolling lower part once. Texts that depend on the state stay empty and the talent
// section is not yet hidden or shown; refresh() does both, through the pointers stored here.
QWidget* IdleGameWidget::buildUpgradePanel() {
  upgradeScroll_ = new QScrollArea(this);
  upgradeScroll_->setObjectName(QStringLiteral("upgradePanel"));
  upgradeScroll_->setWidgetResizable(true);
  // Not a Tab stop: the controls inside take the focus and are scrolled to.
  scrollToFocus(upgradeScroll_);
  upgradeScroll_->setFrameShape(QFrame::NoFrame);
  upgradeScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(upgradeScroll_);
  body->setObjectName(QStringLiteral("upgradeBody"));
  body->setStyleSheet(QStringLiteral("#upgradeBody { background: #212121; }"));
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(16, 12, 16, 16);
  col->setSpacing(0);

  col->addWidget(label(QStringLiteral("Player Stats"), body, 16, true));
  col->addSpacing(8);
  auto* stats = new QHBoxLayout();
  stats->setSpacing(16);
  // The order is a contract with the values array in refresh(), which fills statValues_ by the
  // same index. The labels also form the object names, such as "statHealth", so a changed label
  // changes the name too.
  static const char* const kLabels[9] = {"Health",       "Attack",       "Defense", "Strength", "Dexterity",
                                         "Constitution", "Intelligence", "Wisdom",  "Charisma"};
  for (int column = 0; column < 2; ++column) {
    auto* rows = new QVBoxLayout();
    rows->setSpacing(4);
    // Indexes 0 to 4 go to the left column and 5 to 8 to the right one, five rows beside four.
    const int first = column == 0 ? 0 : 5;
    const int last = column == 0 ? 5 : 9;
    for (int i = first; i < last; ++i) {
      auto* row = new QHBoxLayout();
      row->addWidget(label(QString::fromLatin1(kLabels[i]), body, 13, false, QColor(0xBD, 0xBD, 0xBD)));
      row->addStretch(1);
      statValues_[static_cast<size_t>(i)] = label(QString(), body, 13, true);
      statValues_[static_cast<size_t>(i)]->setObjectName(QStringLiteral("stat") + QString::fromLatin1(kLabels[i]));
      row->addWidget(statValues_[static_cast<size_t>(i)]);
      rows->addLayout(row);
    }
    // Takes up the height left over in a column, so the four rows on the right stay level with the
    // first four on the left instead of spreading out.
    rows->addStretch(1);
    stats->addLayout(rows, 1);
  }
  col->addLayout(stats);
  col->addSpacing(16);
  col->addWidget(rule(body));
  col->addSpacing(16);

  // Talents: shown only with a pending talent or talents taken.
  talentsSection_ = new QWidget(body);
  talentsSection_->setObjectName(QStringLiteral("talentsSection"));
  auto* talents = new QVBoxLayout(talentsSection_);
  talents->setContentsMargins(0, 0, 0, 0);
  talents->setSpacing(8);
  talents->addWidget(label(QStringLiteral("Talents"), talentsSection_, 16, true));
  pendingBox_ = new QWidget(talentsSection_);
  pendingBox_->setObjectName(QStringLiteral("pendingTalentBox"));
  // Makes the plain QWidget paint the background that its style sheet describes.
  pendingBox_->setAttribute(Qt::WA_StyledBackground);
  pendingBox_->setStyleSheet(QStringLiteral(
      "#pendingTalentBox { background: rgba(255, 193, 7, 60); border: 1px solid #FFC107; border-radius: 8px; }"));
  auto* pending = new QHBoxLayout(pendingBox_);
  pending->setContentsMargins(12, 8, 8, 8);
  pending->addWidget(iconLabel(icons::kStar, 20, kAmber, pendingBox_));
  pending->addWidget(label(QStringLiteral("Talent Point Available!"), pendingBox_, 14, true), 1);
  auto* select = new QPushButton(QStringLiteral("Select"), pendingBox_);
  select->setObjectName(QStringLiteral("selectTalentButton"));
  EnterPresses::install(select);
  // Opened as not closable from here, unlike the view button below, which passes true.
  connect(select, &QPushButton::clicked, this, [this] { openTalentsDialog(false); });
  pending->addWidget(select);
  talents->addWidget(pendingBox_);
  viewTalentsButton_ = new QPushButton(talentsSection_);
  viewTalentsButton_->setObjectName(QStringLiteral("viewTalentsButton"));
  viewTalentsButton_->setIcon(icon(QString::fromLatin1(icons::kStarOutline), kAmber));
  viewTalentsButton_->setMinimumHeight(kActionButtonHeight);
  EnterPresses::install(viewTalentsButton_);
  connect(viewTalentsButton_, &QPushButton::clicked, this, [this] { openTalentsDialog(true); });
  talents->addWidget(viewTalentsButton_);
  talents->addSpacing(8);
  talents->addWidget(rule(talentsSection_));
  talents->addSpacing(8);
  col->addWidget(talentsSection_);

  col->addWidget(label(QStringLiteral("Actions"), body, 16, true));
  col->addSpacing(8);
  struct Action {
    const char* text;
    const char* icon;
    const char* name;
    // Null stands for the talents dialog: openTalentsDialog() takes an argument and so does not
    // fit this pointer type. The click handler tests for null before it calls.
    void (IdleGameWidget::*run)();
  };
  const Action actions[] = {
      {"Talents", icons::kStars, "talentsButton", nullptr},
      {"Gear Slots", icons::kShield, "gearSlotsButton", &IdleGameWidget::_showGearSlotsDialog},
      {"Levels to Unlock", icons::kLockOpen, "levelsButton", &IdleGameWidget::_showLevelsDialog},
      {"Feedback", icons::kFeedback, "feedbackButton", &IdleGameWidget::openFeedback},
  };
  for (const Action& action : actions) {
    auto* button = new QPushButton(icon(QString::fromLatin1(action.icon), Qt::white),
                                   QString::fromLatin1(action.text), body);
    button->setObjectName(QString::fromLatin1(action.name));
    button->setMinimumHeight(kActionButtonHeight);
    EnterPresses::install(button);
    // Copied out because the actions array is local and gone by the time a button is clicked; the
    // handler must not hold a reference into it.
    auto run = action.run;
    connect(button, &QPushButton::clicked, this, [this, run] {
      if (run) {
        (this->*run)();
      } else {
        openTalentsDialog(true);
      }
    });
    col->addWidget(button);
    col->addSpacing(8);
  }
  col->addStretch(1);
  // Comes last, when the body has its complete layout to be measured by. The scroll area owns the
  // body from here on.
  upgradeScroll_->setWidget(body);
  return upgradeScroll_;
}

// Gathers every number and name on display into one Shown value, compares it with the previous one
// and returns early when they are equal. On the first call shown_ is empty, so everything is
// written. A value newly displayed here must also be added to Shown, or its changes will not
// appear until something else changes.
void IdleGameWidget::refresh() {
  const PlayerCharacter& player = gameState_.player();
  // Battle frames notify 25 times a second and mostly move only cooldowns:
  // texts are built again only when the numbers they show have changed.
  Shown shown{player.level,        gameState_.souls(),  player.xp,
              player.xpToLevel,    player.maxHealth,    player.attack,
              player.defense,      player.strength,     player.dexterity,
              player.constitution, player.intelligence, player.wisdom,
              player.charisma,     player.hasPendingTalent, player.talentIds.size(), {}, {}};
  // Both limits are needed: a player may have fewer abilities than there are slots, or more.
  // Cooldowns of 2.34 and 2.31 seconds both round to 23 tenths, so the bar is left alone between
  // them, while 2.36 gives 24. A cooldown of 0.04 gives 0, which still differs from the -1 of a
  // ready ability.
  for (size_t i = 0; i < ActionBar::kSlots && i < player.abilities.size(); ++i) {
    const Ability& ability = *player.abilities[i];
    shown.abilityNames[i] = ability.name;
    // The shown cooldown in tenths of a second; -1 when ready.
    shown.cooldownTenths[i] =
        ability.currentCooldown > 0 ? std::floor(ability.currentCooldown * 10.0 + 0.5) : -1;
  }
  if (shown_ && *shown_ == shown) return;
  shown_ = std::move(shown);

  levelBadge_->setText(QStringLiteral("Lv.") + QString::number(player.level));
  soulsText_->setText(QStringLiteral("Souls: ") + QString::number(gameState_.souls()));
  xpBar_->setValues(player.xp, player.xpToLevel);
  std::array<ActionBar::Slot, ActionBar::kSlots> cells;
  // Slots beyond the player's abilities keep their default content, and setSlots() replaces the
  // whole row at once.
  for (size_t i = 0; i < cells.size() && i < player.abilities.size(); ++i) {
    const Ability& ability = *player.abilities[i];
    cells[i].filled = true;
    cells[i].name = QString::fromStdString(ability.name);
    if (ability.currentCooldown > 0) cells[i].cooldownText = ActionBar::cooldownText(ability.currentCooldown);
  }
  actionBar_->setSlots(cells);

  // Must follow the order of kLabels. The first entry is the maximum health; current health is
  // neither shown in this panel nor part of Shown, so damage alone rebuilds nothing.
  const QString values[9] = {whole(player.maxHealth),           whole(player.attack),
                             whole(player.defense),             QString::number(player.strength),
                             QString::number(player.dexterity), QString::number(player.constitution),
                             QString::number(player.intelligence), QString::number(player.wisdom),
                             QString::number(player.charisma)};
  for (size_t i = 0; i < 9; ++i) statValues_[i]->setText(values[i]);

  const bool hasTalents = !player.talentIds.empty();
  // The section appears for either reason, and within it the box and the button each follow their
  // own condition.
  talentsSection_->setVisible(player.hasPendingTalent || hasTalents);
  pendingBox_->setVisible(player.hasPendingTalent);
  viewTalentsButton_->setVisible(hasTalents);
  if (hasTalents) {
    viewTalentsButton_->setText(QStringLiteral("View Talents (%1)").arg(player.talentIds.size()));
  }
}

// Runs on every notification, so the pending talent is seen many times before the player chooses.
// talentDialogPending_ is set before the deferred call and cleared only when the dialog reports
// back, which keeps this path to one dialog at a time. If a talent is still pending then, the next
// notification opens another.
void IdleGameWidget::_checkForLevelUp() {
  if (!gameState_.player().hasPendingTalent) return;
  if (talentDialogPending_) return;
  talentDialogPending_ = true;
  // Never open a dialog inside the notification: wait for the frame.
  runAfterFrame(this, [this] { _showTalentDialog(); });
}

void IdleGameWidget::_showTalentDialog() {
  // The dialog holds the callbacks beyond this call, so they go through a guarded pointer and do
  // nothing once the widget is gone.
  QPointer<IdleGameWidget> self(this);
  auto reportBack = [self] {
    if (!self) return;
    self->talentDialogPending_ = false;
    self->refresh();
  };
  // The same function serves as both callbacks, so whichever one the dialog uses releases the
  // flag. It is not closable, as the flag waits for an answer.
  auto* dialog = new TalentSelectionDialog(gameState_, reportBack, reportBack, false, this);
  dialog->setObjectName(QStringLiteral("levelUpTalentDialog"));
  dialog->openModal();
}

// The callbacks are empty because talentDialogPending_ belongs to the level-up dialog alone;
// clearing it from here could let a second one open over the first.
void IdleGameWidget::openTalentsDialog(bool closable) {
  auto* dialog = new TalentSelectionDialog(gameState_, [] {}, [] {}, closable, this);
  dialog->openModal();
}

namespace {

// The two "Coming Soon!" dialogs: closable, an icon before the title, a
// few lines of text and "Close".
ModalDialog* comingSoonDialog(QWidget* parent, const QString& title, const char* iconName,
                              const QColor& iconColor) {
  // Returned unopened: the caller adds its own lines to content() and then calls openModal().
  auto* dialog = new ModalDialog(parent, title, true);
  dialog->setTitleIcon(iconPixmap(QString::fromLatin1(iconName), 24, iconColor));
  auto* close = dialog->addButton(QStringLiteral("Close"), true);
  QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { closeDialog(dialog); });
  return dialog;
}

QLabel* greyText(const QString& text, QWidget* parent) {
  auto* l = label(text, parent, 13, false, QColor(0x9E, 0x9E, 0x9E));
  l->setWordWrap(true);
  // A label that wraps can shrink to a narrow column, so a minimum width keeps the lines readable.
  l->setMinimumWidth(360);
  return l;
}

}  // namespace

void IdleGameWidget::_showLevelsDialog() {
  auto* dialog = comingSoonDialog(this, QStringLiteral("Levels to Unlock"), icons::kLockOpen, QColor(0x4C, 0xAF, 0x50));
  dialog->setObjectName(QStringLiteral("levelsDialog"));
  // The level is read once, when the dialog is built; it does not follow a level-up that happens
  // while the dialog is open.
  dialog->content()->addWidget(
      label(QStringLiteral("Current Level: ") + QString::number(gameState_.player().level), dialog, 14));
  dialog->content()->addSpacing(8);
  dialog->content()->addWidget(label(QStringLiteral("Coming Soon!"), dialog, 14, true));
  dialog->content()->addWidget(greyText(QStringLiteral("This feature will show you what new abilities, talents, "
                                                       "and upgrades you'll unlock at future levels."),
                                        dialog));
  dialog->openModal();
}

void IdleGameWidget::_showGearSlotsDialog() {
  auto* dialog = comingSoonDialog(this, QStringLiteral("Gear Slots"), icons::kShield, kBlue);
  dialog->setObjectName(QStringLiteral("gearSlotsDialog"));
  dialog->content()->addWidget(label(QStringLiteral("Coming Soon!"), dialog, 14));
  dialog->content()->addSpacing(8);
  dialog->content()->addWidget(greyText(
      QStringLiteral("Gear slots will allow you to equip items that enhance your character's abilities."), dialog));
  dialog->openModal();
}

// Asks first whether the address can be opened and acts on the answer later, in the callback. The
// opener is captured by reference, which relies on it belonging to the PlatformServices instance
// rather than to this call.
void IdleGameWidget::openFeedback() {
  const QUrl url(QString::fromLatin1(kFeedbackUrl));
  LinkOpener& opener = PlatformServices::instance().linkOpener();
  QPointer<QScrollArea> panel(upgradeScroll_);
  whenDone(this, opener.canLaunch(url), [this, url, panel, &opener](const Outcome<bool>& outcome) {
    // The error is tested first, since the value is read only from a successful outcome. A failed
    // query and a plain "no" both lead to the message.
    if (outcome.ok() && *outcome.value) {
      opener.launch(url);
      return;
    }
    if (panel) MessageBar::showFrom(this, QStringLiteral("Could not open feedback page"));
  });
}

// The top-level window is looked up at each show because the widget can be placed in another
// window after it was built. The filter moves along with it, so a former window no longer switches
// the arrangement.
void IdleGameWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QWidget* top = window();
  if (top != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    top->installEventFilter(this);
  }
  // Applied at once, since the window may have got its size before the filter was there. A width
  // of 599 is compact and 600 is wide; eventFilter() must use the same limit.
  setCompact(top->width() < 600);
}

bool IdleGameWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) {
    setCompact(watchedWindow_->width() < 600);
  }
  // The event is only observed and passed on, so the window still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

void IdleGameWidget::setCompact(bool compact) {
  // Resizing sends many events, but the header and the panel are rearranged only when the limit is
  // crossed.
  if (compact == compact_) return;
  // Set before layoutHeader(), which reads it to choose the arrangement.
  compact_ = compact;
  layoutHeader();
  // Wide: the upgrade panel fills the rest and scrolls. Compact: it takes its
  // natural height and the panel grows to fit.
  if (compact_) {
    upgradeScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The minimum equals the body's preferred height, so nothing is cut off although the scroll
    // bar is switched off.
    upgradeScroll_->setMinimumHeight(upgradeScroll_->widget()->sizeHint().height());
  } else {
    upgradeScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lifts the compact minimum; with it still in place the panel could not become shorter than
    // its content and would not scroll.
    upgradeScroll_->setMinimumHeight(0);
  }
}

}  // namespace tallowmere
