#pragma once

#include "app/app_export.h"

#include <QDate>
#include <QFrame>

class QPushButton;
class QTimer;
class QToolButton;

namespace tallowmere {

// One line at the top of the home screen's list when earlier years have
// entries made on today's month and day: "On this day: 3 entries from 2024
// and 2025". It opens that day in the calendar; closed, it stays away until
// tomorrow (also over a restart). Hidden otherwise.
class APP_EXPORT OnThisDayBar : public QFrame {
  Q_OBJECT
 public:
  // The setting that holds the day it was closed on.
  static constexpr const char* kClosedOnKey = "calendar/onThisDayClosedOn";

  explicit OnThisDayBar(QWidget* parent = nullptr);

  // Asks the store again (today may be another day by now).
  void refresh();
  QPushButton* openButton() const { return open_; }
  QToolButton* closeButton() const { return close_; }
  // The latest earlier day with entries, the one it opens.
  QDate day() const { return day_; }

 signals:
  void openRequested(const QDate& day);
  // After every refresh, shown or not (tests wait on it).
  void refreshed();

 private:
  void closeForToday();

  QPushButton* open_;
  QToolButton* close_;
  QTimer* midnight_;
  QDate day_;
  quint64 serial_ = 0;
};

}  // namespace tallowmere
