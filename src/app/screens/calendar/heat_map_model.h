#pragma once

#include "app/app_export.h"

#include <QAbstractTableModel>
#include <QDate>

#include <cstdint>
#include <utility>
#include <vector>

namespace tallowmere {

// One year of days as a grid: a row per weekday, starting at the locale's
// first day of the week, and a column per week. Cells before 1 January and
// after 31 December are empty and cannot be chosen.
class APP_EXPORT HeatMapModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Role {
    DateRole = Qt::UserRole + 1,  // QDate; invalid for the empty cells
    EntriesRole,
    TasksRole,
    LevelRole,  // the shade, 0 to 4
    TodayRole,  // bool
  };

  // counts[i]: entries and completed tasks of day i of the year (0 = 1 January).
  using Counts = std::vector<std::pair<int64_t, int64_t>>;

  explicit HeatMapModel(QObject* parent = nullptr);

  void setYear(int year, Qt::DayOfWeek firstDayOfWeek, Counts counts, const QDate& today);
  int year() const { return year_; }
  Qt::DayOfWeek firstDayOfWeek() const { return firstDay_; }

  QModelIndex indexOf(const QDate& date) const;
  QDate dateAt(const QModelIndex& index) const;
  // The column where each month's first day is.
  int columnOfMonth(int month) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  int dayOfYear(const QModelIndex& index) const;  // -1 for the empty cells

  int year_ = 2000;
  Qt::DayOfWeek firstDay_ = Qt::Monday;
  int offset_ = 0;  // row of 1 January in the first column
  int days_ = 366;
  Counts counts_;
  QDate today_;
};

}  // namespace tallowmere
