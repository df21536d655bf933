#pragma once

#include "app/app_export.h"
#include "core/calendar/writing_days.h"
#include "core/data/row_observer.h"

#include <QDate>
#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;

namespace tallowmere {

class DayPanel;
class HeatMapModel;
class HeatMapView;

// The calendar of the user's writing: a year of days shaded by the entries
// made and the tasks completed on each, the current and longest streak of
// days with new entries above it, and the chosen day's entries and tasks
// below. Opened as a page from the home screen's menu (with a back button,
// Escape and Alt+Left to leave) or shown as a tab of the narrow home screen.
// It reads the store whenever it is shown, so it is current after a journal
// or the editor opened from it closes.
class APP_EXPORT CalendarScreen : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { Page, Tab };

  explicit CalendarScreen(Mode mode, const QDate& day = {}, QWidget* parent = nullptr);

  // Shows the day (and its year); after the next load if one is under way.
  void showDay(const QDate& date);
  // Reads every day's counts again, keeping the day shown.
  void reload();
  // The locale's first day of the week by default.
  void setFirstDayOfWeek(Qt::DayOfWeek day);

  bool isLoaded() const { return loaded_; }
  int year() const;
  QDate currentDate() const;
  HeatMapView* heatMap() const { return map_; }
  HeatMapModel* heatMapModel() const { return model_; }
  DayPanel* dayPanel() const { return day_; }
  QLabel* streakLabel() const { return streak_; }
  QLabel* yearLabel() const { return yearLabel_; }
  QLabel* noteLabel() const { return note_; }
  QToolButton* previousYearButton() const { return previous_; }
  QToolButton* nextYearButton() const { return next_; }

 signals:
  // The counts were read and the year shown (tests wait on it).
  void loaded();
  // The chosen day's entries and tasks are shown.
  void dayLoaded();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildHeader(Mode mode);
  void showYear(const QDate& day);
  void chooseDay(const QDate& date);
  void loadDay(const QDate& date);
  void activateDay(const QDate& date);
  void openItem(data::RowKind kind, const calendar::DayItem& item);
  void leave();

  HeatMapModel* model_;
  HeatMapView* map_;
  DayPanel* day_;
  QLabel* streak_ = nullptr;
  QLabel* yearLabel_ = nullptr;
  QLabel* note_ = nullptr;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QTimer* dayTimer_;

  calendar::WritingDays writing_;
  Qt::DayOfWeek firstDay_;
  QDate today_;
  QDate pendingDay_;
  QDate timedDay_;
  bool focusMapOnLoad_;
  bool loaded_ = false;
  bool focusDayWhenLoaded_ = false;
  quint64 loadSerial_ = 0;
  quint64 daySerial_ = 0;
};

}  // namespace tallowmere
