/*
 * Shows a line that leads to an earlier day with entries, or hides itself when there is none or it
 * was closed today. refresh() starts the database read and its callback fills or hides the bar.
 * serial_ ties the two together: refresh() and closeForToday() both raise it, so a result from
 * before either of them is dropped. openRequested() carries day_, which the last result taken up
 * has set.
 */
#include "app/screens/calendar/on_this_day_bar.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/platform/app_folders.h"
#include "app/screens/calendar/calendar_texts.h"
#include "app/widgets/enter_presses.h"
#include "app/widgets/icons.h"
#include "core/calendar/writing_days.h"
#include "core/diagnostics.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

namespace tallowmere {

OnThisDayBar::OnThisDayBar(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("onThisDay"));
  setStyleSheet(QStringLiteral(
      "#onThisDay { background: #263545; border-bottom: 1px solid #3A4A5C; }"
      "#onThisDay QPushButton { color: white; text-align: left; border: none; padding: 8px 0px; "
      "background: transparent; font-weight: bold; }"
      "#onThisDay QPushButton:hover { text-decoration: underline; }"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 0, 8, 0);
  layout->setSpacing(4);
  open_ = new QPushButton(this);
  open_->setObjectName(QStringLiteral("onThisDayOpen"));
  open_->setCursor(Qt::PointingHandCursor);
  // The width of the text is ignored in the layout, so a long line cannot force the window wider.
  open_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  EnterPresses::install(open_);
  connect(open_, &QPushButton::clicked, this, [this] { emit openRequested(day_); });
  layout->addWidget(open_, 1);
  close_ = new QToolButton(this);
  close_->setObjectName(QStringLiteral("onThisDayClose"));
  close_->setToolTip(QStringLiteral("Close for today"));
  close_->setAccessibleName(QStringLiteral("Close On this day for today"));
  close_->setIcon(icons::icon(icons::kClose, Qt::white));
  close_->setIconSize(QSize(18, 18));
  close_->setAutoRaise(true);
  EnterPresses::install(close_);
  connect(close_, &QToolButton::clicked, this, &OnThisDayBar::closeForToday);
  layout->addWidget(close_);
  // A program left open over midnight shows the new day's line.
  midnight_ = new QTimer(this);
  midnight_->setSingleShot(true);
  connect(midnight_, &QTimer::timeout, this, &OnThisDayBar::refresh);
  // Stays hidden until a refresh() finds something to show.
  hide();
}

void OnThisDayBar::refresh() {
  const QDate today = QDate::currentDate();
  // Started before the check for a closed bar, so that a bar closed today is looked at again
  // tomorrow. At 23:00 sharp it waits 3,599,999 + 1000 ms and fires just under a second past
  // midnight. A further refresh() restarts the timer.
  midnight_->start(QTime::currentTime().msecsTo(QTime(23, 59, 59, 999)) + 1000);
  const quint64 serial = ++serial_;
  // The setting holds the date of closing and not a flag, so it lapses by itself the next day.
  if (AppFolders::settings()->value(QString::fromLatin1(kClosedOnKey)).toDate() == today) {
    hide();
    emit refreshed();
    return;
  }
  const calendar::Date date{today.year(), today.month(), today.day()};
  auto read = DatabaseHelper::instance().run(
      [date](data::Database& db) { return calendar::loadOnThisDay(db, date); });
  whenDone(this, read, [this, serial](Outcome<calendar::OnThisDay> outcome) {
    // An overtaken result leaves the bar as it is and does not emit refreshed().
    if (serial != serial_) return;
    if (!outcome.ok()) {
      // Only a line of its own is missing; the list says what is wrong with the store.
      logDiagnostic("Error reading On this day: ", outcome.error.toStdString());
    }
    // A failed read counts as nothing found, which hides the bar below.
    const calendar::OnThisDay found = outcome.ok() ? *outcome.value : calendar::OnThisDay{};
    // latest has to be there as well, since it is read in the next line.
    if (found.entries > 0 && found.latest) {
      day_ = QDate(found.latest->year, found.latest->month, found.latest->day);
      open_->setText(calendarTexts::onThisDayLine(found.entries, found.years));
      open_->setAccessibleName(open_->text());
      open_->setToolTip(QStringLiteral("Open this day in the calendar"));
      show();
    } else {
      day_ = QDate();
      hide();
    }
    emit refreshed();
  });
}

void OnThisDayBar::closeForToday() {
  AppFolders::settings()->setValue(QString::fromLatin1(kClosedOnKey), QDate::currentDate());
  // Without this, a read begun before the click could still call show() on the closed bar.
  ++serial_;  // a refresh under way shows nothing now
  hide();     // the focus, if it was here, goes on to the list
}

}  // namespace tallowmere
