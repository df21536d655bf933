/*
 * Draws each journal as a rounded card and tells the view how tall its row is. Heights start as a
 * cheap estimate from sizeHint; measureRow later replaces a row's estimate with the exact height
 * and reports whether the two differ. Both go through syncCache first, which drops the measured
 * heights when they no longer fit the width or the rows. Measuring and painting share chipRects
 * and the same margins, so the chips wrap in the painted card as they were measured.
 */
#include "app/screens/home/journal_item_delegate.h"

#include "app/screens/home/journal_list_model.h"
#include "app/screens/home/journal_list_view.h"
#include "app/widgets/chip.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/focus_ring_style.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>

namespace tallowmere {

namespace {

constexpr int kMarginX = 16;
constexpr int kMarginY = 12;
constexpr int kMoreWidth = 48;
constexpr int kTitleHeight = 22;
constexpr int kSubtitleHeight = 18;
constexpr int kChipGap = 8;
// Split in half above and below the card, so each card is inset by 2 pixels at the top and bottom
// and neighbours are 4 apart.
constexpr int kItemSpacing = 4;

}  // namespace

JournalItemDelegate::JournalItemDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {
  titleFont_ = view->font();
  titleFont_.setPixelSize(16);
  titleFont_.setBold(true);
  subtitleFont_ = view->font();
  subtitleFont_.setPixelSize(12);
  chipFont_ = chipFont(view->font());
  // Only the height matters here, so any short text will do; sizeHint uses it as the estimate for
  // one line of chips.
  oneChipLine_ = chipSize(chipFont_, QStringLiteral("x"), false).height();
}

// Needs only the item's rectangle, so hit tests can share paint's geometry. For an item at 0,0 of
// 400 x 68 the card spans x 8 to 391 and is 64 high, which puts the button at 344,14. The + 1 is
// there because QRect::right() is the last pixel inside, not the edge after it.
QRect JournalItemDelegate::moreButtonRect(const QRect& itemRect) {
  const QRect card = itemRect.adjusted(8, kItemSpacing / 2, -8, -kItemSpacing / 2);
  return QRect(card.right() - kMoreWidth + 1, card.top() + (card.height() - 40) / 2, 40, 40);
}

// The rectangles are relative to the chip area, and paint moves them into the card. The height
// pointer may be null, as paint passes it.
QList<QRect> JournalItemDelegate::chipRects(const QStringList& tags, int width, int* height) const {
  QList<QSize> sizes;
  sizes.reserve(tags.size());
  for (const QString& tag : tags) sizes << chipSize(chipFont_, tag, false);
  return flowRects(sizes, width, 6, 6, height);
}

int JournalItemDelegate::exactHeight(const QModelIndex& index, int width) const {
  // Without tags this is 24 + 22 + 18 + 4 = 68.
  int height = kMarginY * 2 + kTitleHeight + kSubtitleHeight + kItemSpacing;
  const QStringList tags = index.data(JournalListModel::TagsRole).toStringList();
  if (!tags.isEmpty()) {
    int chipsHeight = 0;
    // Must match textWidth in paint, or the chips would wrap differently from the measured height.
    // At a width of 400 this gives 400 - 16 - 32 - 48 = 304; in paint the card is 384 wide, and
    // 384 - 32 - 48 is 304 too.
    chipRects(tags, width - 16 - 2 * kMarginX - kMoreWidth, &chipsHeight);
    height += kChipGap + chipsHeight;
  }
  return height;
}

void JournalItemDelegate::syncCache(const QModelIndex& index, int width) const {
  const auto* model = qobject_cast<const JournalListModel*>(index.model());
  const quint64 generation = model ? model->generation() : 0;
  const auto rows = static_cast<size_t>(index.model()->rowCount());
  // The generation catches a new list of the same length, which the row count alone would miss.
  if (width == cachedWidth_ && generation == cachedGeneration_ && model == cachedModel_ &&
      heights_.size() == rows) {
    return;
  }
  // Zero can stand for "not measured" because a measured row is at least 68 high.
  heights_.assign(rows, 0);
  cachedWidth_ = width;
  cachedGeneration_ = generation;
  cachedModel_ = model;
}

QSize JournalItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const int width = view_->viewport()->width();
  syncCache(index, width);
  const auto row = static_cast<size_t>(index.row());
  if (row < heights_.size() && heights_[row] > 0) return {width, heights_[row]};
  const int plain = kMarginY * 2 + kTitleHeight + kSubtitleHeight + kItemSpacing;
  const auto* model = qobject_cast<const JournalListModel*>(index.model());
  // The quick tag test belongs to JournalListModel, so rows of another model are measured right
  // away.
  if (!model) return {width, exactHeight(index, width)};
  // Until the row is shown: one line of chips when it has tags (exact
  // without; the chips never take less than a line).
  return {width, model->hasTags(index.row()) ? plain + kChipGap + oneChipLine_ : plain};
}

bool JournalItemDelegate::measureRow(const QModelIndex& index) const {
  if (!index.isValid()) return false;
  const int width = view_->viewport()->width();
  syncCache(index, width);
  const auto row = static_cast<size_t>(index.row());
  // A row already measured gives false, so it can't ask for a new layout again until the cache is
  // cleared.
  if (row >= heights_.size() || heights_[row] > 0) return false;
  const int given = sizeHint(QStyleOptionViewItem(), index).height();
  heights_[row] = exactHeight(index, width);
  return heights_[row] != given;
}

void JournalItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect card = option.rect.adjusted(8, kItemSpacing / 2, -8, -kItemSpacing / 2);
  QPainterPath path;
  path.addRoundedRect(QRectF(card), 8, 8);
  QColor background(0x2c, 0x2c, 0x2c);
  if (option.state & QStyle::State_MouseOver) background = QColor(0x36, 0x36, 0x36);
  painter->fillPath(path, background);
  // The same ring as every other control's.
  if (option.state & QStyle::State_HasFocus) drawFocusRing(*painter, QRectF(card), 8);

  const int textWidth = card.width() - 2 * kMarginX - kMoreWidth;
  int y = card.top() + kMarginY;
  painter->setFont(titleFont_);
  painter->setPen(Qt::white);
  const QString title = index.data(JournalListModel::TitleRole).toString();
  painter->drawText(QRect(card.left() + kMarginX, y, textWidth, kTitleHeight),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(titleFont_).elidedText(title, Qt::ElideRight, textWidth));
  y += kTitleHeight;
  painter->setFont(subtitleFont_);
  painter->setPen(QColor(0xbd, 0xbd, 0xbd));
  painter->drawText(
      QRect(card.left() + kMarginX, y, textWidth, kSubtitleHeight),
      Qt::AlignLeft | Qt::AlignVCenter,
      QStringLiteral("Created on: ") + index.data(JournalListModel::CreatedAtRole).toString());
  y += kSubtitleHeight;

  const QStringList tags = index.data(JournalListModel::TagsRole).toStringList();
  if (!tags.isEmpty()) {
    y += kChipGap;
    const QList<QRect> rects = chipRects(tags, textWidth, nullptr);
    ChipStyle style;
    for (int i = 0; i < tags.size(); ++i) {
      paintChip(*painter, rects[i].translated(card.left() + kMarginX, y), chipFont_, tags[i],
                style);
    }
  }

  // The "more" button: three dots, lit only while the pointer is on it.
  const QRect more = moreButtonRect(option.rect);
  // For a view of another type the cast gives null, and the button is drawn without its highlight.
  const auto* list = qobject_cast<const JournalListView*>(view_);
  if ((option.state & QStyle::State_MouseOver) && list && more.contains(list->hoverPos())) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 20));
    painter->drawEllipse(more);
  }
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor(0xe0, 0xe0, 0xe0));
  // QRectF gives the true middle, 20 pixels in, where QRect::center() would round to 19 and set
  // the dots off centre.
  const QPointF centre = QRectF(more).center();
  for (int i = -1; i <= 1; ++i) painter->drawEllipse(centre + QPointF(0, i * 6), 2.2, 2.2);
  painter->restore();
}

}  // namespace tallowmere
