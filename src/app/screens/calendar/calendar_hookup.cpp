#include "app/screens/calendar/calendar_hookup.h"

#include "app/screens/backups/home_menu_button.h"
#include "app/screens/calendar/calendar_screen.h"
#include "app/screens/calendar/on_this_day_bar.h"
#include "app/screens/home/home_layout.h"
#include "app/screens/home/home_screen.h"
#include "app/widgets/navigator.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace tallowmere {

CalendarHookup* CalendarHookup::install(HomeScreen* home) { return new CalendarHookup(home); }

CalendarHookup* CalendarHookup::of(const HomeScreen* home) {
  return home->findChild<CalendarHookup*>(QString(), Qt::FindDirectChildrenOnly);
}

CalendarHookup::CalendarHookup(HomeScreen* home)
    : QObject(home), home_(home), layout_(home->findChild<HomeLayout*>()) {
  action_ = new QAction(QStringLiteral("Calendar"), this);
  action_->setObjectName(QStringLiteral("calendarAction"));
  action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  // Anywhere in the window while the home screen shows, even when nothing
  // has the focus (after a narrowing hid the focused control).
  action_->setShortcutContext(Qt::WindowShortcut);
  connect(action_, &QAction::triggered, this, [this] { openCalendar(); });
  // The menu lists it first.
  home_->addAction(action_);
  if (auto* menuButton = home_->findChild<HomeMenuButton*>()) {
    QMenu* menu = menuButton->menu();
    menu->insertAction(menu->actions().value(0), action_);
  }

  tab_ = new CalendarScreen(CalendarScreen::Mode::Tab);
  layout_->addNarrowTab(tab_, QStringLiteral("Calendar"));

  // Above the list, below the read-only notice.
  bar_ = new OnThisDayBar();
  auto* banner = home_->findChild<QLabel*>(QStringLiteral("readOnlyBanner"));
  auto* column = qobject_cast<QBoxLayout*>(banner->parentWidget()->layout());
  column->insertWidget(column->indexOf(banner) + 1, bar_);
  // Read before the list, as it is shown.
  QWidget* list = home_->journalList();
  QWidget::setTabOrder(list->previousInFocusChain(), bar_->openButton());
  QWidget::setTabOrder(bar_->openButton(), bar_->closeButton());
  connect(bar_, &OnThisDayBar::openRequested, this,
          [this](const QDate& day) { openCalendar(day); });
  // Every reload of the list (a change, a restore, a return from a page)
  // looks again.
  connect(home_, &HomeScreen::journalsLoaded, bar_, &OnThisDayBar::refresh);
}

void CalendarHookup::openCalendar(const QDate& day) {
  if (!layout_->isWide() && layout_->tabs()) {
    layout_->tabs()->setCurrentWidget(tab_);
    tab_->showDay(day.isValid() ? day : QDate::currentDate());
    return;
  }
  Navigator* navigator = Navigator::of(home_);
  if (!navigator) return;
  navigator->push(new CalendarScreen(CalendarScreen::Mode::Page, day));
}

}  // namespace tallowmere
