#pragma once

#include "app/app_export.h"

#include <QDate>
#include <QObject>

class QAction;

namespace tallowmere {

class CalendarScreen;
class HomeLayout;
class HomeScreen;
class OnThisDayBar;

// Where the calendar meets the home screen: "Calendar" (Ctrl+Shift+C) in the
// menu of the header's ⋮ button, a third tab "Calendar" in the narrow
// layout, and the "On this day" line above the journal list.
class APP_EXPORT CalendarHookup : public QObject {
  Q_OBJECT
 public:
  static CalendarHookup* install(HomeScreen* home);
  // The hookup of that home screen, or null.
  static CalendarHookup* of(const HomeScreen* home);

  // Opens the calendar on the day (today when invalid): the tab in the
  // narrow layout, a page above the home screen otherwise.
  void openCalendar(const QDate& day = {});

  QAction* action() const { return action_; }
  OnThisDayBar* onThisDay() const { return bar_; }
  CalendarScreen* tab() const { return tab_; }

 private:
  explicit CalendarHookup(HomeScreen* home);

  HomeScreen* home_;
  HomeLayout* layout_;
  QAction* action_;
  OnThisDayBar* bar_;
  CalendarScreen* tab_;
};

}  // namespace tallowmere
