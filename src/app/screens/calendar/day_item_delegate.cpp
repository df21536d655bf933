/*
 * Paints a day's list with rows of one fixed height: a heading as a single line, an entry or task
 * as a title above its detail. Texts and row kind come from DayItemsModel through its roles.
 * sizeHint and paint use the same padding and font, so a change to one must be matched in the
 * other.
 */
#include "app/screens/calendar/day_item_delegate.h"

#include "app/screens/calendar/day_items_model.h"
#include "app/widgets/theme_colors.h"

#include <QAbstractItemView>
#include <QPainter>

namespace tallowmere {

namespace {

constexpr int kPadding = 8;

}  // namespace

QSize DayItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const QFontMetrics metrics(option.font);
  // Two text lines and the padding: a font 16 pixels high gives 32 + 16 = 48. The index is not
  // looked at, which keeps the cost per row small.
  return {200, 2 * metrics.height() + 2 * kPadding};
}

void DayItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  // Both ways out restore the painter, so the font and pen set here do not reach the next row.
  painter->save();
  const auto kind = static_cast<DayItemsModel::Kind>(index.data(DayItemsModel::KindRole).toInt());
  const QRect area = option.rect.adjusted(16, kPadding, -16, -kPadding);
  const QFontMetrics metrics(option.font);
  if (kind == DayItemsModel::Kind::Heading) {
    QFont font = option.font;
    font.setBold(true);
    font.setCapitalization(QFont::AllUppercase);
    // Three quarters of the line height but at least 10 pixels: 16 gives 12.
    font.setPixelSize(std::max(10, metrics.height() * 3 / 4));
    painter->setFont(font);
    painter->setPen(QColor(0xBD, 0xBD, 0xBD));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignBottom, index.data().toString());
    painter->restore();
    return;
  }
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  const bool current = view && view->currentIndex() == index;
  if (current) {
    // Without the focus the current row stays marked, but in grey.
    painter->fillRect(option.rect, view->hasFocus() ? kPopupHighlight : QColor(0x42, 0x42, 0x42));
  } else if (option.state & QStyle::State_MouseOver) {
    painter->fillRect(option.rect, QColor(0x3A, 0x3A, 0x3A));
  }
  QRect line = area;
  line.setHeight(metrics.height());
  painter->setFont(option.font);
  painter->setPen(Qt::white);
  painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(index.data().toString(), Qt::ElideRight, line.width()));
  line.translate(0, metrics.height());
  painter->setPen(current && view->hasFocus() ? QColor(0xE3, 0xF2, 0xFD)
                                              : QColor(0xBD, 0xBD, 0xBD));
  painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(index.data(DayItemsModel::DetailRole).toString(),
                                       Qt::ElideRight, line.width()));
  painter->restore();
}

}  // namespace tallowmere
