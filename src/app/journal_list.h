#pragma once

#include "app/app_export.h"
#include "core/data/records.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QStyledItemDelegate>

class QListView;

namespace tallowmere {

// A text column of a record; empty when absent or not text.
APP_EXPORT QString recordText(const data::Record& record, const char* key);

// The home screen's journals, one row per journal record, in the order given.
class APP_EXPORT JournalListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Roles { TitleRole = Qt::UserRole + 1, CreatedAtRole, TagsRole, IdRole };

  using QAbstractListModel::QAbstractListModel;
  void setJournals(data::Records journals);
  const data::Record& journal(int row) const { return journals_.at(static_cast<size_t>(row)).record; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  struct Row {
    data::Record record;
    QString title;
    QString createdAt;
    QStringList tags;  // display form: duplicates kept
  };
  std::vector<Row> journals_;
};

// Paints a journal item: title, "Created on: ", tag chips that wrap, and a
// "more" button at the end.
class APP_EXPORT JournalItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit JournalItemDelegate(QListView* view);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // The "more" button's area within an item's rect.
  static QRect moreButtonRect(const QRect& itemRect);

 signals:
  void moreClicked(const QModelIndex& index, const QPoint& globalPos);

 private:
  QList<QRect> chipRects(const QStringList& tags, int width, int* height) const;

  QListView* view_;
  QFont titleFont_;
  QFont subtitleFont_;
  QFont chipFont_;
};

}  // namespace tallowmere
