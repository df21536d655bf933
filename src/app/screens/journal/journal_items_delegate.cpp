/*
 * Draws the rows of a journal list and fixes where the controls inside them lie. sizeHint gives
 * each row kind a constant height, and paint uses the same kind to choose the drawing routine. The
 * button and check box areas are calculated from the row's rectangle alone, so code that matches
 * clicks against these functions agrees with what is drawn. Fonts and the add icon are prepared
 * once in the constructor and reused for each row.
 */
#include "app/screens/journal/journal_items_delegate.h"

#include "app/screens/journal/elided_text.h"
#include "app/screens/journal/journal_items_model.h"
#include "app/widgets/drawn_icons.h"
#include "app/widgets/focus_ring_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace tallowmere {

namespace {

using RowKind = JournalItemsModel::RowKind;

constexpr int kSide = 8;        // list edge to card
constexpr int kPadX = 16;       // card edge to text
constexpr int kMoreWidth = 48;  // the "more" button's column
// In an entry card the text takes 12 + 22 + 4 + 2 * 19 = 76 pixels from the card's top. With the 4
// pixel margins of cardRect above and below, kEntryHeight needs at least 84 to hold it.
constexpr int kTitleLine = 22;
constexpr int kPreviewLine = 19;
const QColor kCard(0x2c, 0x2c, 0x2c);
const QColor kCardHover(0x36, 0x36, 0x36);
const QColor kMuted(0x9e, 0x9e, 0x9e);
const QColor kPreview(0xbd, 0xbd, 0xbd);

// A row without this role reads as 0 and is treated as the RowKind with that value.
RowKind kindOf(const QModelIndex& index) {
  return static_cast<RowKind>(index.data(JournalItemsModel::KindRole).toInt());
}

void paintCard(QPainter* painter, const QStyleOptionViewItem& option, const QRect& card) {
  QPainterPath path;
  // The half pixel inset keeps the smoothed edge inside the card. The corner radius of 8 is
  // repeated for the focus ring below, so change both together.
  path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  painter->fillPath(path, option.state & QStyle::State_MouseOver ? kCardHover : kCard);
  // The same ring as every other control's.
  if (option.state & QStyle::State_HasFocus) drawFocusRing(*painter, QRectF(card), 8);
}

}  // namespace

JournalItemsDelegate::JournalItemsDelegate(QObject* parent) : QStyledItemDelegate(parent) {
  // Sizes are set in pixels because the row heights are constants in pixels too. The application
  // font is copied here, so a later change of it does not reach these fonts.
  const QFont base = QApplication::font();
  sectionFont_ = base;
  sectionFont_.setPixelSize(18);
  sectionFont_.setBold(true);
  titleFont_ = base;
  titleFont_.setPixelSize(15);
  titleFont_.setBold(true);
  textFont_ = base;
  textFont_.setPixelSize(14);
  previewFont_ = base;
  previewFont_.setPixelSize(13);
  addIcon_ = drawnIcons::plusInCircle(24, QColor(0x64, 0xB5, 0xF6));
}

QRect JournalItemsDelegate::addButtonRect(const QRect& rowRect) {
  // QRect::right() is the last pixel inside, hence the + 1. In a row from 0 to 399 the button
  // starts at 399 - 8 - 40 + 1 = 352 and ends at 391, leaving 8 pixels to the edge.
  return QRect(rowRect.right() - kSide - 40 + 1, rowRect.top() + (rowRect.height() - 40) / 2, 40,
               40);
}

QRect JournalItemsDelegate::cardRect(const QRect& rowRect) {
  return rowRect.adjusted(kSide, 4, -kSide, -4);
}

// The area is 36 pixels square, twice the side of the 18 pixel box drawn in it, which makes it
// easier to hit.
QRect JournalItemsDelegate::checkBoxRect(const QRect& rowRect) {
  const QRect card = cardRect(rowRect);
  return QRect(card.left() + 6, card.top() + (card.height() - 36) / 2, 36, 36);
}

QRect JournalItemsDelegate::moreButtonRect(const QRect& rowRect) {
  const QRect card = cardRect(rowRect);
  // Centres the 40 pixel button in the 48 pixel column: for a card ending at 391 the column is 344
  // to 391 and the button 348 to 387, with 4 pixels free on each side.
  return QRect(card.right() - kMoreWidth + 5, card.top() + (card.height() - 40) / 2, 40, 40);
}

QSize JournalItemsDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  // The list stretches every row to its own width.
  constexpr int width = 0;
  switch (kindOf(index)) {
    case RowKind::SectionTitle:
      return {width, kSectionTitleHeight};
    case RowKind::Gap:
      return {width, kGapHeight};
    case RowKind::EmptyText:
      return {width, kEmptyTextHeight};
    case RowKind::Task:
      return {width, kTaskHeight};
    case RowKind::Entry:
      return {width, kEntryHeight};
  }
  // Reached for a value outside the enumerators, which then takes the height of a gap.
  return {width, kGapHeight};
}

bool JournalItemsDelegate::hovered(const QStyleOptionViewItem& option, const QRect& area) const {
  if (!(option.state & QStyle::State_MouseOver)) return false;
  auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  if (!view) return false;
  return area.contains(view->viewport()->mapFromGlobal(QCursor::pos()));
}

void JournalItemsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  // Paired with restore() at the end, so the font, pen and brush of one row do not carry over into
  // the next.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  switch (kindOf(index)) {
    case RowKind::SectionTitle:
      _buildSectionTitle(painter, option, index);
      break;
    case RowKind::Task:
      _buildTaskTile(painter, option, index);
      break;
    case RowKind::Entry:
      _buildEntryCard(painter, option, index);
      break;
    case RowKind::EmptyText:
      painter->setFont(textFont_);
      painter->setPen(kMuted);
      // The indent of 8 + 16 = 24 pixels lines this text up with the titles in the entry cards.
      painter->drawText(option.rect.adjusted(kSide + kPadX, 0, -kSide, 0),
                        Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
      break;
    case RowKind::Gap:
      break;
  }
  painter->restore();
}

void JournalItemsDelegate::_buildSectionTitle(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
  const QRect add = addButtonRect(option.rect);
  painter->setFont(sectionFont_);
  painter->setPen(Qt::white);
  // In a row from 0 to 399 the text starts at 12 and is 352 - 0 - 8 - 8 = 336 wide. It ends at
  // 347, 4 pixels short of the add button.
  painter->drawText(QRect(option.rect.left() + kSide + 4, option.rect.top(),
                          add.left() - option.rect.left() - kSide - 8, option.rect.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
  // Focus on a title row is shown on its add button, with a stronger disc than hovering (alpha 36
  // against 20) and a ring.
  if (hovered(option, add) || (option.state & QStyle::State_HasFocus)) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, option.state & QStyle::State_HasFocus ? 36 : 20));
    painter->drawEllipse(add);
    if (option.state & QStyle::State_HasFocus) {
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(QPen(kFocusRing, 2));
      painter->setBrush(Qt::NoBrush);
      // Half of the 2 pixel pen falls outside the path, so an inset of 1 keeps the ring within the
      // button's area.
      painter->drawEllipse(QRectF(add).adjusted(1, 1, -1, -1));
    }
  }
  // 40 less 8 on both sides leaves 24, the size the icon was made for.
  addIcon_.paint(painter, add.adjusted(8, 8, -8, -8));
}

void JournalItemsDelegate::_buildTaskTile(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  const QRect card = cardRect(option.rect);
  paintCard(painter, option, card);
  const bool completed = index.data(JournalItemsModel::CompletedRole).toBool();
  const QColor primary = option.palette.color(QPalette::Highlight);

  // The check box: a rounded square, filled with a tick when completed.
  const QRect hit = checkBoxRect(option.rect);
  // QRect::center() rounds to whole pixels: an area from 14 to 49 has its centre at 31, so the box
  // runs from 22 to 40.
  const QRectF box = QRectF(hit.center().x() - 9, hit.center().y() - 9, 18, 18);
  if (hovered(option, hit)) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 20));
    painter->drawEllipse(hit);
  }
  if (completed) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(primary);
    painter->drawRoundedRect(box, 3, 3);
    painter->setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPolyline(
        QPolygonF({box.topLeft() + QPointF(4, 9.5), box.topLeft() + QPointF(7.5, 13),
                   box.topLeft() + QPointF(14, 5.5)}));
  } else {
    painter->setPen(QPen(QColor(0xbd, 0xbd, 0xbd), 2));
    painter->setBrush(Qt::NoBrush);
    // The inset of 1 makes up for the 2 pixel outline, so an empty box has the same outer size as
    // a filled one.
    painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
  }

  // Works on a copy, since the strike-out belongs to this row and textFont_ is shared by all of
  // them.
  QFont font = textFont_;
  font.setStrikeOut(completed);
  painter->setFont(font);
  painter->setPen(completed ? kMuted : Qt::white);
  // With the check area ending at 49 and the card at 391, the text starts at 57 and is 391 - 48 -
  // 49 - 8 = 286 wide. It ends at 342, just before the "more" column at 344.
  const QRect text(hit.right() + 8, card.top(), card.right() - kMoreWidth - hit.right() - 8,
                   card.height());
  painter->drawText(
      text, Qt::AlignLeft | Qt::AlignVCenter,
      QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
  paintMoreButton(painter, option, option.rect);
}

void JournalItemsDelegate::_buildEntryCard(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
  const QRect card = cardRect(option.rect);
  paintCard(painter, option, card);
  // A card 384 pixels wide leaves 384 - 16 - 48 = 320 for text, from the left padding up to the
  // "more" column.
  const int textWidth = card.width() - kPadX - kMoreWidth;
  int y = card.top() + 12;
  painter->setFont(titleFont_);
  painter->setPen(Qt::white);
  painter->drawText(
      QRect(card.left() + kPadX, y, textWidth, kTitleLine), Qt::AlignLeft | Qt::AlignVCenter,
      QFontMetrics(titleFont_).elidedText(index.data().toString(), Qt::ElideRight, textWidth));
  y += kTitleLine + 4;
  painter->setFont(previewFont_);
  painter->setPen(kPreview);
  // The lines are measured with the same font and width they are drawn with, otherwise they could
  // run past the column. An empty result leaves the area below the title blank.
  const QStringList lines = elidedLines(index.data(JournalItemsModel::PreviewRole).toString(),
                                        previewFont_, textWidth, 2);
  for (const QString& line : lines) {
    painter->drawText(QRect(card.left() + kPadX, y, textWidth, kPreviewLine),
                      Qt::AlignLeft | Qt::AlignVCenter, line);
    y += kPreviewLine;
  }
  paintMoreButton(painter, option, option.rect);
}

void JournalItemsDelegate::paintMoreButton(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QRect& rowRect) const {
  const QRect more = moreButtonRect(rowRect);
  // The disc is drawn before the dots so that they stay visible on top of it.
  if (hovered(option, more)) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 24));
    painter->drawEllipse(more);
  }
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor(0xe0, 0xe0, 0xe0));
  const QPointF centre = QRectF(more).center();
  // Three dots of radius 2.2, with centres 6 pixels above, on and below the middle, make a column
  // 2 * 6 + 4.4 = 16.4 pixels high.
  for (int i = -1; i <= 1; ++i) painter->drawEllipse(centre + QPointF(0, i * 6), 2.2, 2.2);
}

}  // namespace tallowmere
