#pragma once

#include "app/app_export.h"
#include "core/calendar/writing_days.h"

#include <QAbstractListModel>

namespace tallowmere {

// The rows of a day: the heading "Entries" and the entries made that day,
// then "Completed tasks" and the tasks completed on it. Headings only for
// what the day has; they cannot be chosen.
class APP_EXPORT DayItemsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum class Kind { Heading, Entry, Task };
  enum Role { KindRole = Qt::UserRole + 1, DetailRole };

  explicit DayItemsModel(QObject* parent = nullptr);

  void setItems(calendar::DayItems items);
  const calendar::DayItems& items() const { return items_; }
  Kind kind(int row) const;
  // Null for rows of the other kinds.
  const calendar::DayItem* entry(int row) const;
  const calendar::DayItem* task(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  int entriesStart() const { return items_.entries.empty() ? 0 : 1; }
  int tasksHeading() const;  // -1 without tasks

  calendar::DayItems items_;
};

}  // namespace tallowmere
