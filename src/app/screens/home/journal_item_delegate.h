#pragma once

#include "app/app_export.h"

#include <QStyledItemDelegate>

#include <vector>

class QListView;

namespace tallowmere {

// Paints a journal item: title, "Created on: ", tag chips that wrap, and a
// "more" button at the end.
//
// Row heights are measured lazily: a row with tags is taken to need one line
// of chips until it is shown (the view asks measureRow then), so a list of
// 100,000 journals does not shape every chip text before its first paint.
class APP_EXPORT JournalItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit JournalItemDelegate(QListView* view);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The "more" button's area within an item's rect.
  static QRect moreButtonRect(const QRect& itemRect);

  // Measures the row's true height at the present width; true when it differs
  // from the height given so far (the view then lays its rows out again).
  bool measureRow(const QModelIndex& index) const;

 private:
  QList<QRect> chipRects(const QStringList& tags, int width, int* height) const;
  int exactHeight(const QModelIndex& index, int width) const;
  // Forgets measured heights when the width or the rows have changed.
  void syncCache(const QModelIndex& index, int width) const;

  QListView* view_;
  QFont titleFont_;
  QFont subtitleFont_;
  QFont chipFont_;
  int oneChipLine_ = 0;
  // Measured heights by row (0: not measured), valid for one width and one
  // model generation.
  mutable std::vector<int> heights_;
  mutable int cachedWidth_ = -1;
  mutable quint64 cachedGeneration_ = 0;
  mutable const void* cachedModel_ = nullptr;
};

}  // namespace tallowmere
