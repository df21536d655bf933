/*
 * Builds the cards from which a talent is bought, and the modal dialog around them. The dialog
 * takes a snapshot of souls and owned talents, makes one card per catalogue entry and derives each
 * card's look and enabled state from that snapshot. A click on a card goes to _selectTalent, which
 * lets the game state decide on the purchase; the button below goes to _skip, which clears the
 * pending flag. Both close the dialog before running their callback, while a refused purchase
 * leaves it open.
 */
#include "app/idle_game/talent_selection_dialog.h"

#include "app/widgets/decorative.h"
#include "app/widgets/icons.h"
#include "app/widgets/scroll_to_focus.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tallowmere {

namespace {

const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kGreen(0x38, 0x8E, 0x3C);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kPrimary(0x21, 0x96, 0xF3);
// The dimmed shades mark a card that is not selectable, whether it is taken or too expensive.
const QColor kNameDimmed(0x75, 0x75, 0x75);
const QColor kDescription(0xBD, 0xBD, 0xBD);
const QColor kDescriptionDimmed(0x61, 0x61, 0x61);
const QColor kHint(0x9E, 0x9E, 0x9E);
const QColor kCardTaken(0x42, 0x42, 0x42);
const QColor kCardSelectable(0x30, 0x30, 0x30);
const QColor kCardOther(0x21, 0x21, 0x21);

QString qstr(const std::string& s) { return QString::fromStdString(s); }

// A label whose text colour holds in every state: the cards of talents that
// cannot be bought are disabled, and their own colours must still show. The
// role is fixed because inside a button a label would paint with ButtonText.
QLabel* makeLabel(const QString& content, const QColor& color, int pixelSize, bool bold,
                  QWidget* parent) {
  auto* label = new QLabel(content, parent);
  // Plain text keeps Qt from reading markup into a name or description that happens to contain
  // tags.
  label->setTextFormat(Qt::PlainText);
  label->setForegroundRole(QPalette::WindowText);
  QPalette palette = label->palette();
  // Without a colour group, setColor writes the active, inactive and disabled groups at once. That
  // is what keeps the colour when the card is disabled.
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

// A round badge in the talent type's colour with the type's icon in white.
class TypeBadge final : public QWidget {
 public:
  TypeBadge(const QColor& color, const char* iconName, const QString& typeName, QWidget* parent)
      : QWidget(parent), color_(color), iconName_(QString::fromLatin1(iconName)) {
    // The fixed square makes the ellipse a circle and lets the icon be centred with constants: (44
    // - 24) / 2 leaves 10 pixels on each side.
    setFixedSize(kSize, kSize);
    setAccessibleName(typeName);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(rect());
    // The pixmap is requested at paint time with the current device pixel ratio, so it follows the
    // widget to a screen with another scale.
    const QPixmap pm = iconPixmap(iconName_, kIconSize, kWhite, devicePixelRatioF());
    painter.drawPixmap((kSize - kIconSize) / 2, (kSize - kIconSize) / 2, pm);
  }

 private:
  static constexpr int kSize = 44;
  static constexpr int kIconSize = 24;
  QColor color_;
  QString iconName_;
};

}  // namespace

// ---- TalentCard ----

TalentCard::TalentCard(const Talent& talent, bool affordable, bool taken, QWidget* parent)
    : QAbstractButton(parent), talent_(talent), affordable_(affordable), taken_(taken) {
  // Reads affordable_ and taken_, which the initialiser list has already set. The same value
  // drives the cursor, focus policy, text colours and enabled state, so these cannot disagree.
  // talent_ is a copy, so the card does not depend on the lifetime of the argument.
  const bool selectable = isSelectable();
  setObjectName(QStringLiteral("talentCard_") + qstr(talent.id));
  setAccessibleName(qstr(talent.name));
  // What the card shows besides its name: the description and the cost.
  QString costText = QStringLiteral("Cost: %1 Souls.").arg(talent.soulCost);
  // A taken card leaves this sentence out, since it cannot be bought whatever the balance is.
  if (!affordable && !taken) costText += QStringLiteral(" Not enough Souls.");
  setAccessibleDescription(qstr(talent.description) + QLatin1Char(' ') + costText);
  // Makes Qt repaint the card when the pointer enters or leaves; paintEvent relies on that for its
  // hover shade.
  setAttribute(Qt::WA_Hover);
  setCursor(selectable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Cards that cannot be chosen are left out of the Tab order, so the keyboard moves between the
  // selectable ones only.
  setFocusPolicy(selectable ? Qt::StrongFocus : Qt::NoFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(14);
  // "TalentType.health" reads as "Health".
  QString typeName = qstr(toString(talent.type)).section(QLatin1Char('.'), 1);
  // section() gives an empty string when there is no dot, and indexing its first character would
  // then be out of range.
  if (!typeName.isEmpty()) typeName[0] = typeName[0].toUpper();
  row->addWidget(new TypeBadge(TalentSelectionDialog::_getTalentColor(talent),
                               TalentSelectionDialog::talentIconName(talent.type), typeName, this),
                 0, Qt::AlignVCenter);

  auto* column = new QVBoxLayout();
  column->setSpacing(4);
  row->addLayout(column, 1);

  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(8);
  auto* name = makeLabel(qstr(talent.name), selectable ? kWhite : kNameDimmed, 15, true, this);
  name->setObjectName(QStringLiteral("talentName"));
  titleRow->addWidget(name);
  if (taken) {
    auto* badge = makeLabel(QStringLiteral("SELECTED"), kWhite, 10, true, this);
    badge->setObjectName(QStringLiteral("selectedBadge"));
    // The style sheet supplies the rounded background and the padding, which the palette set by
    // makeLabel cannot express.
    badge->setStyleSheet(
        QStringLiteral("QLabel { color: white; background-color: #388E3C; border-radius: 4px;"
                       " padding: 2px 6px; }"));
    titleRow->addWidget(badge, 0, Qt::AlignVCenter);
  }
  titleRow->addStretch(1);
  column->addLayout(titleRow);

  auto* description = makeLabel(qstr(talent.description),
                                selectable ? kDescription : kDescriptionDimmed, 13, false, this);
  description->setObjectName(QStringLiteral("talentDescription"));
  // Wrapping lets a long description grow downwards; the list has no horizontal scroll bar to
  // reach text beyond its width.
  description->setWordWrap(true);
  column->addWidget(description);

  // Depends on the balance alone and not on taken_, unlike the name and description colours.
  const QColor costColor = affordable ? kAmber : kRed;
  auto* costRow = new QHBoxLayout();
  costRow->setSpacing(4);
  auto* soulsIcon = new IconLabel(icons::kSouls, 14, costColor, this);
  soulsIcon->setObjectName(QStringLiteral("costIcon"));
  markDecorative(soulsIcon);
  costRow->addWidget(soulsIcon, 0, Qt::AlignVCenter);
  auto* cost = makeLabel(QString::number(talent.soulCost) + QStringLiteral(" Souls"), costColor, 13,
                         true, this);
  cost->setObjectName(QStringLiteral("talentCost"));
  costRow->addWidget(cost);
  costRow->addStretch(1);
  column->addLayout(costRow);

  // Last, so the colours above are already fixed for the disabled state.
  setEnabled(selectable);
}

// Taken is tested first because a taken card is never selectable and would otherwise end up with
// the colour of an unaffordable one.
QColor TalentCard::backgroundColor() const {
  if (taken_) return kCardTaken;
  if (isSelectable()) return kCardSelectable;
  return kCardOther;
}

void TalentCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on its path, so half a pixel of inset puts the one pixel border exactly on
  // the outermost pixel row instead of blurring it over two.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = backgroundColor();
  // Pressed wins over hover, as the pointer is normally over the card during a press. Both factors
  // are percentages: 135 makes the fill 35 percent brighter.
  if (isEnabled() && isDown()) {
    fill = fill.lighter(135);
  } else if (isEnabled() && underMouse()) {
    fill = fill.lighter(118);
  }
  QPen border(hasFocus() ? kPrimary : QColor(0xFF, 0xFF, 0xFF, 0x1F));
  border.setWidthF(hasFocus() ? 2.0 : 1.0);
  painter.setPen(border);
  painter.setBrush(fill);
  // The focus border is 2 wide and needs 1 pixel of inset in total, 0.5 from box and 0.5 from
  // here, so that its outer edge still meets the widget's edge and is not cut off.
  const qreal inset = hasFocus() ? 0.5 : 0.0;
  painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), 8, 8);
}

// Enter goes through click(), so it takes the same clicked signal as the mouse. Auto-repeats are
// excluded, so holding the key down chooses once. Accepting the event stops it from travelling on
// to the parent widgets; other keys keep the base class behaviour.
void TalentCard::keyPressEvent(QKeyEvent* event) {
  // Space is a button's own key; Enter reads as "choose this one" too.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    if (isEnabled()) click();
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

// ---- TalentSelectionDialog ----

TalentSelectionDialog::TalentSelectionDialog(IdleGameState& gameState,
                                             std::function<void()> onTalentSelected,
                                             std::function<void()> onSkip, bool closable,
                                             QWidget* parent)
    : ModalDialog(parent, QStringLiteral("Level %1 Talent").arg(gameState.player().level),
                  closable),
      gameState_(gameState),
      onTalentSelected_(std::move(onTalentSelected)),
      onSkip_(std::move(onSkip)) {
  setObjectName(QStringLiteral("talentSelectionDialog"));

  // Everything below is read once: the dialog shows the model as it was when
  // it opened.
  const std::int64_t souls = gameState.souls();
  // A copy, matching the snapshot rule above. The live state is consulted again only when a
  // purchase or a skip is carried out.
  const std::vector<std::string> taken = gameState.player().talentIds;

  setTitleIcon(iconPixmap(icons::kStar, 26, kAmber, devicePixelRatioF()));

  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("talentContent"));
  // The height is fixed, so the card list receives what the information panel, the souls line and
  // the heading leave of it, and scrolls within that.
  body->setFixedSize(kContentWidth, kContentHeight);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Scaled up on a small screen the area is taller than the screen: it
  // scrolls, and "Skip Talent Selection" stays in sight below it.
  setScrollingContent(body);

  // Information panel.
  auto* info = new QFrame(body);
  info->setObjectName(QStringLiteral("infoPanel"));
  // The id selector limits the border to the panel. A QLabel is a QFrame too, so a selector by
  // that type would also frame the labels inside.
  info->setStyleSheet(
      QStringLiteral("#infoPanel { background-color: rgba(33, 150, 243, 28);"
                     " border: 1px solid rgba(33, 150, 243, 110); border-radius: 8px; }"));
  auto* infoRow = new QHBoxLayout(info);
  infoRow->setContentsMargins(12, 12, 12, 12);
  infoRow->setSpacing(12);
  auto* infoIcon = new IconLabel(icons::kInformation, 24, QColor(0x64, 0xB5, 0xF6), info);
  markDecorative(infoIcon);
  infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
  auto* infoText = new QVBoxLayout();
  infoText->setSpacing(4);
  infoText->addWidget(makeLabel(QStringLiteral("Choose One Talent"), kWhite, 15, true, info));
  auto* hint = makeLabel(QStringLiteral("You can select one talent per level. Talents cost souls."),
                         kHint, 12, false, info);
  hint->setWordWrap(true);
  infoText->addWidget(hint);
  infoRow->addLayout(infoText, 1);
  column->addWidget(info);
  column->addSpacing(16);

  // Souls line.
  auto* soulsRow = new QHBoxLayout();
  soulsRow->setSpacing(6);
  auto* soulsIcon = new IconLabel(icons::kSouls, 20, kAmber, body);
  markDecorative(soulsIcon);
  soulsRow->addWidget(soulsIcon, 0, Qt::AlignVCenter);
  auto* soulsLabel = makeLabel(QStringLiteral("Available Souls: ") + QString::number(souls), kAmber,
                               16, true, body);
  soulsLabel->setObjectName(QStringLiteral("availableSouls"));
  soulsRow->addWidget(soulsLabel);
  soulsRow->addStretch(1);
  column->addLayout(soulsRow);
  column->addSpacing(16);

  column->addWidget(makeLabel(QStringLiteral("Available Talents:"), kWhite, 15, true, body));
  column->addSpacing(8);

  // The card list.
  auto* scroll = new QScrollArea(body);
  scroll->setObjectName(QStringLiteral("talentList"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The list follows the width of the viewport, which makes the descriptions wrap and the
  // horizontal scroll bar unnecessary.
  scroll->setWidgetResizable(true);
  // Not a Tab stop: the controls inside take the focus and are scrolled to.
  scrollToFocus(scroll);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* list = new QWidget();
  list->setAutoFillBackground(false);
  auto* cards = new QVBoxLayout(list);
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(8);
  for (const Talent& talent : TalentFactory::getAllTalents()) {
    // Owned talents are matched by id, not by name or position in the catalogue.
    const bool isTaken = std::find(taken.begin(), taken.end(), talent.id) != taken.end();
    // An exact balance is enough: with 100 souls a talent costing 100 is affordable and one
    // costing 101 is not.
    auto* card = new TalentCard(talent, souls >= talent.soulCost, isTaken, list);
    // Captures the card and not the loop variable, which is gone by the time of a click;
    // card->talent() refers to the card's own copy.
    connect(card, &QAbstractButton::clicked, this, [this, card] { _selectTalent(card->talent()); });
    cards->addWidget(card);
    // cards_ only observes. The cards belong to list through Qt's parent relation, and their order
    // is that of the catalogue.
    cards_.push_back(card);
  }
  // Takes up spare height, so that a short list stays at the top instead of spreading its cards
  // out.
  cards->addStretch(1);
  // Called after the layout is in place, as QScrollArea requires; it also hands ownership of list
  // to the scroll area.
  scroll->setWidget(list);
  column->addWidget(scroll, 1);

  auto* skip = addButton(QStringLiteral("Skip Talent Selection"));
  skip->setObjectName(QStringLiteral("skipButton"));
  skip->setFlat(true);
  skip->setCursor(Qt::PointingHandCursor);
  // The focus rule swaps padding for border, 2 + 6 = 8 and 2 + 10 = 12, so the button keeps its
  // size when it gains or loses focus.
  skip->setStyleSheet(
      QStringLiteral("QPushButton { color: #64B5F6; font-weight: bold; border: none;"
                     " border-radius: 4px; padding: 8px 12px; background: transparent; }"
                     "QPushButton:hover, QPushButton:focus { background: rgba(33, 150, 243, 40); }"
                     "QPushButton:focus { border: 2px solid #BBDEFB; padding: 6px 10px; }"
                     "QPushButton:pressed { background: rgba(33, 150, 243, 80); }"));
  connect(skip, &QPushButton::clicked, this, [this] { _skip(); });
  skipButton_ = skip;
  // It may pop up while the user is typing: it opens with the focus on
  // itself, where a stray Enter or Space buys nothing. Tab reaches the cards.
  setFocus();
}

// In the non-closable case this uses skipButton_, which is set near the end of the constructor, so
// it must not run before that.
void TalentSelectionDialog::reject() {
  if (isClosable()) {
    ModalDialog::reject();
    return;
  }
  // Escape cannot close the level-up dialog (the choice must be made or
  // passed), but it leads the keyboard to the way out.
  skipButton_->setFocus(Qt::ShortcutFocusReason);
}

// A new talent type needs a case here and in talentIconName; until then it falls through to the
// neutral grey and the star.
QColor TalentSelectionDialog::_getTalentColor(const Talent& talent) {
  switch (talent.type) {
    case TalentType::health:
      return QColor(0xF4, 0x43, 0x36);
    case TalentType::attack:
      return QColor(0xFF, 0x98, 0x00);
    case TalentType::defense:
      return QColor(0x21, 0x96, 0xF3);
    case TalentType::agility:
      return QColor(0xFB, 0xC0, 0x2D);
    case TalentType::mana:
      return QColor(0x9C, 0x27, 0xB0);
    case TalentType::strength:
      return QColor(0xD3, 0x2F, 0x2F);
    case TalentType::dexterity:
      return QColor(0x4C, 0xAF, 0x50);
    case TalentType::constitution:
      return QColor(0x79, 0x55, 0x48);
    case TalentType::intelligence:
      return QColor(0x3F, 0x51, 0xB5);
    case TalentType::wisdom:
      return QColor(0x00, 0x96, 0x88);
    case TalentType::charisma:
      return QColor(0xE9, 0x1E, 0x63);
  }
  return QColor(0x9E, 0x9E, 0x9E);
}

const char* TalentSelectionDialog::talentIconName(TalentType type) {
  switch (type) {
    case TalentType::health:
      return icons::kHeart;
    case TalentType::attack:
      return icons::kLightningBolt;
    case TalentType::defense:
      return icons::kShield;
    case TalentType::agility:
      return icons::kSpeedometer;
    case TalentType::mana:
      return icons::kWaterDrop;
    case TalentType::strength:
      return icons::kDumbbell;
    case TalentType::dexterity:
      return icons::kHand;
    case TalentType::constitution:
      return icons::kShieldCross;
    case TalentType::intelligence:
      return icons::kHeadCog;
    case TalentType::wisdom:
      return icons::kMeditation;
    case TalentType::charisma:
      return icons::kSmile;
  }
  return icons::kStar;
}

// The cards show the souls of the moment the dialog opened, while selectTalent works on the
// current state. When it returns false nothing closes and no callback runs, so the player can pick
// again. The talent reference points into a card of this dialog and is not used after closing.
void TalentSelectionDialog::_selectTalent(const Talent& talent) {
  if (!gameState_.selectTalent(talent)) return;
  // Copied first: the dialog is on its way out once closed.
  auto callback = onTalentSelected_;
  closeDialog(this);
  if (callback) callback();
}

// Spends nothing and only drops the pending choice. The flag is cleared before the callback, so
// code run from there already sees the choice as settled.
void TalentSelectionDialog::_skip() {
  // Deliberately without notifying: the running battle's next notification
  // carries the change to the save.
  gameState_.player().hasPendingTalent = false;
  // Same order as in _selectTalent: copy, close, then call if a callback was given.
  auto callback = onSkip_;
  closeDialog(this);
  if (callback) callback();
}

}  // namespace tallowmere
