#pragma once

#include "app/app_export.h"

#include <QStyledItemDelegate>

class QListView;

namespace tallowmere {

// Paints a journal item: title, "Created on: ", tag chips that wrap, and a
// "more" button at the end.
class APP_EXPORT JournalItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit JournalItemDelegate(QListView* view);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The "more" button's area within an item's rect.
  static QRect moreButtonRect(const QRect& itemRect);

 private:
  QList<QRect> chipRects(const QStringList& tags, int width, int* height) const;

  QListView* view_;
  QFont titleFont_;
  QFont subtitleFont_;
  QFont chipFont_;
};

}  // namespace tallowmere
