#pragma once

#include "app/app_export.h"
#include "core/calendar/writing_days.h"

#include <QDate>
#include <QWidget>

class QLabel;
class QListView;
class QStackedWidget;

namespace tallowmere {

class DayItemsModel;

// A day under the calendar: its date in words, then its entries and the
// tasks completed on it, or "No writing on this day.". Enter or a click on
// an entry asks to open it; Escape goes back to the squares.
class APP_EXPORT DayPanel : public QWidget {
  Q_OBJECT
 public:
  explicit DayPanel(QWidget* parent = nullptr);

  void showItems(const QDate& date, calendar::DayItems items);
  void showError(const QDate& date, const QString& error);
  // The focus to the day's first row (or to what it says instead).
  void focusDay();

  QDate date() const { return date_; }
  QLabel* heading() const { return heading_; }
  QListView* list() const { return list_; }
  DayItemsModel* model() const { return model_; }
  // "No writing on this day." or the error, when that is what is shown.
  QString message() const;

 signals:
  void entryOpenRequested(const calendar::DayItem& entry);
  void taskOpenRequested(const calendar::DayItem& task);
  void backRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void open(const QModelIndex& index);

  QDate date_;
  QLabel* heading_;
  QStackedWidget* body_;
  QLabel* message_;
  QListView* list_;
  DayItemsModel* model_;
};

}  // namespace tallowmere
