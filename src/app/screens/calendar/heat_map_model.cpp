/*
 * Lays the days of one year out in a grid of seven rows, column after column. Everything rests on
 * offset_, the number of blank cells before 1 January: dayOfYear() takes it off to get from a cell
 * to a day, and indexOf() and columnOfMonth() add it to get back. setYear() replaces the year, the
 * counts and the offset within one model reset, and until it is called the grid has no cells.
 */
#include "app/screens/calendar/heat_map_model.h"

#include "app/screens/calendar/calendar_texts.h"
#include "app/screens/calendar/heat_map_colors.h"

#include <QLocale>

namespace tallowmere {

HeatMapModel::HeatMapModel(QObject* parent) : QAbstractTableModel(parent) {}

void HeatMapModel::setYear(int year, Qt::DayOfWeek firstDayOfWeek, Counts counts,
                           const QDate& today) {
  beginResetModel();
  year_ = year;
  firstDay_ = firstDayOfWeek;
  const QDate first(year, 1, 1);
  // 1 January 2025 is a Wednesday (3): with weeks from Monday (1) that gives 2, with weeks from
  // Sunday (7) it gives 3. Adding 7 keeps the sum from going below zero.
  offset_ = (first.dayOfWeek() - firstDay_ + 7) % 7;
  days_ = first.daysInYear();
  counts_ = std::move(counts);
  // One pair for each day of the year: missing days count as zero and surplus ones are dropped.
  // data() relies on this when it indexes counts_ by day.
  counts_.resize(days_);
  today_ = today;
  endResetModel();
}

int HeatMapModel::dayOfYear(const QModelIndex& index) const {
  if (!index.isValid() || counts_.empty()) return -1;
  // With an offset of 2, the cell in row 0 of column 0 gives -2 and is blank; row 2 gives 0, which
  // is 1 January.
  const int day = index.column() * 7 + index.row() - offset_;
  return day >= 0 && day < days_ ? day : -1;
}

QModelIndex HeatMapModel::indexOf(const QDate& date) const {
  if (date.year() != year_) return {};
  // 1 February 2025 with weeks from Monday: 32 - 1 + 2 = 33, so row 5 of column 4.
  const int cell = date.dayOfYear() - 1 + offset_;
  return index(cell % 7, cell / 7);
}

QDate HeatMapModel::dateAt(const QModelIndex& index) const {
  const int day = dayOfYear(index);
  return day < 0 ? QDate() : QDate(year_, 1, 1).addDays(day);
}

int HeatMapModel::columnOfMonth(int month) const {
  return (QDate(year_, month, 1).dayOfYear() - 1 + offset_) / 7;
}

// Empty until it is given a year.
int HeatMapModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || counts_.empty() ? 0 : 7;
}

int HeatMapModel::columnCount(const QModelIndex& parent) const {
  // Rounded up to whole weeks: 2 + 365 days take 53 columns, and a leap year with an offset of 6
  // takes 54.
  return parent.isValid() || counts_.empty() ? 0 : (offset_ + days_ + 6) / 7;
}

QVariant HeatMapModel::data(const QModelIndex& index, int role) const {
  const int day = dayOfYear(index);
  if (day < 0) return {};
  const auto [entries, tasks] = counts_[day];
  switch (role) {
    case DateRole:
      return QDate(year_, 1, 1).addDays(day);
    case EntriesRole:
      return static_cast<qlonglong>(entries);
    case TasksRole:
      return static_cast<qlonglong>(tasks);
    case LevelRole:
      return heatMapColors::levelFor(entries + tasks);
    case TodayRole:
      return QDate(year_, 1, 1).addDays(day) == today_;
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
      return calendarTexts::spokenDay(QDate(year_, 1, 1).addDays(day), entries, tasks);
    default:
      return {};
  }
}

QVariant HeatMapModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const QLocale english(QLocale::English);
  if (orientation == Qt::Vertical) {
    // Qt counts weekdays from 1 to 7, so the sum is done from 0 and shifted back. With weeks from
    // Sunday, row 0 gives 7 and row 1 gives 1.
    const int weekday = (firstDay_ - 1 + section) % 7 + 1;
    if (role == Qt::DisplayRole) return english.dayName(weekday, QLocale::NarrowFormat);
    if (role == Qt::AccessibleTextRole) return english.dayName(weekday, QLocale::LongFormat);
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  for (int month = 1; month <= 12; ++month) {
    // Months are longer than a week, so no two of them can start in the same column.
    if (columnOfMonth(month) == section) {
      return english.monthName(
          month, role == Qt::DisplayRole ? QLocale::ShortFormat : QLocale::LongFormat);
    }
  }
  return QString();
}

Qt::ItemFlags HeatMapModel::flags(const QModelIndex& index) const {
  if (dayOfYear(index) < 0) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace tallowmere
