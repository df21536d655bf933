#pragma once

#include "app/app_export.h"

#include <QStyledItemDelegate>

namespace tallowmere {

// A row of a day: a heading in small grey capitals, or an entry or task with
// its journal and time below it. Every row is as high as the others, so a
// day of 100,000 entries lays out at once.
class APP_EXPORT DayItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace tallowmere
