#pragma once

#include "app/app_export.h"

#include <QStyledItemDelegate>

namespace tallowmere {

// One square per day in its shade; today outlined, the chosen day ringed.
class APP_EXPORT HeatMapDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace tallowmere
