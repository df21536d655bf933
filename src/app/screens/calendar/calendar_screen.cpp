/*
 * Shows a year of writing counts as a heat map with the chosen day's items below, and reads both
 * from the store asynchronously. When the application shows the screen, reload fetches the counts,
 * showYear cuts one year out of them for the model, and the map is moved to the wanted day. Days
 * picked on the map go through chooseDay or activateDay to loadDay, which fills the panel. Each
 * kind of read has its own serial number, so an answer overtaken by a newer request is dropped.
 * Until the first counts arrive, a requested day waits in pendingDay_.
 */
#include "app/screens/calendar/calendar_screen.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/screens/calendar/calendar_texts.h"
#include "app/screens/calendar/day_panel.h"
#include "app/screens/calendar/heat_map_legend.h"
#include "app/screens/calendar/heat_map_model.h"
#include "app/screens/calendar/heat_map_view.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/search/search_result_opener.h"
#include "app/widgets/back_button.h"
#include "app/widgets/drawn_icons.h"
#include "app/widgets/navigator.h"
#include "core/diagnostics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tallowmere {

namespace {

// Moving through the days with a key held down reads only the day it stops on.
constexpr int kDayDelayMs = 120;

// Day numbers rise by one per day, so showYear can use the difference of two as an index.
calendar::DayNumber dayNumberOf(const QDate& date) {
  return calendar::dayNumber({date.year(), date.month(), date.day()});
}

calendar::Date dateOf(const QDate& date) { return {date.year(), date.month(), date.day()}; }

// A chevron pointing left or right, drawn for both pixel ratios.
QIcon chevron(bool left) {
  QPixmap pixmap(40, 40);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // In the square of 20 by 20 logical units the tip lies at x = 7 for left and x = 13 for right,
  // with the open ends at the other value.
  const qreal tip = left ? 7 : 13;
  const qreal back = left ? 13 : 7;
  painter.drawPolyline(QPolygonF({QPointF(back, 4), QPointF(tip, 10), QPointF(back, 16)}));
  return QIcon(pixmap);
}

void greyText(QLabel* label) {
  QPalette grey = label->palette();
  grey.setColor(QPalette::WindowText, QColor(0xBD, 0xBD, 0xBD));
  label->setPalette(grey);
}

// The button has no text, so the name serves both as its tooltip and for screen readers.
QToolButton* yearButton(bool left, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(chevron(left));
  button->setToolTip(name);
  button->setAccessibleName(name);
  button->setAutoRaise(true);
  button->setIconSize(QSize(20, 20));
  return button;
}

}  // namespace

// Reads nothing yet: the first show event starts the load. An invalid day is allowed and makes
// that load choose today. Only a page takes the focus after its first load by itself; a tab does
// so only if showDay asked for it.
CalendarScreen::CalendarScreen(Mode mode, const QDate& day, QWidget* parent)
    : QWidget(parent),
      firstDay_(QLocale::system().firstDayOfWeek()),
      today_(QDate::currentDate()),
      pendingDay_(day),
      focusMapOnLoad_(mode == Mode::Page) {
  setObjectName(mode == Mode::Page ? QStringLiteral("calendarScreen")
                                   : QStringLiteral("calendarTab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildHeader(mode));

  auto* body = new QWidget(this);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(12, 4, 12, 8);
  bodyLayout->setSpacing(6);
  streak_ = new QLabel(body);
  streak_->setObjectName(QStringLiteral("streakLine"));
  streak_->setTextFormat(Qt::PlainText);
  streak_->setWordWrap(true);
  QFont streakFont = streak_->font();
  streakFont.setPointSize(streakFont.pointSize() + 1);
  streak_->setFont(streakFont);
  bodyLayout->addWidget(streak_);

  model_ = new HeatMapModel(this);
  map_ = new HeatMapView(body);
  map_->setHeatMap(model_);
  bodyLayout->addWidget(map_);

  // The note and the legend end where the squares do.
  auto* belowRow = new QWidget(body);
  auto* below = new QHBoxLayout(belowRow);
  below->setContentsMargins(0, 0, 0, 0);
  note_ = new QLabel(body);
  note_->setObjectName(QStringLiteral("calendarNote"));
  note_->setTextFormat(Qt::PlainText);
  note_->setWordWrap(true);
  greyText(note_);
  below->addWidget(note_, 1);
  below->addWidget(new HeatMapLegend(body), 0, Qt::AlignTop);
  bodyLayout->addWidget(belowRow);
  connect(map_, &HeatMapView::contentWidthChanged, belowRow, &QWidget::setMaximumWidth);
  layout->addWidget(body);
  layout->addWidget(divider(Qt::Horizontal, this));

  day_ = new DayPanel(this);
  layout->addWidget(day_, 1);

  dayTimer_ = new QTimer(this);
  dayTimer_->setSingleShot(true);
  dayTimer_->setInterval(kDayDelayMs);
  // Reads timedDay_ when the timer fires, not when it starts, so the last day chosen is the one
  // loaded.
  connect(dayTimer_, &QTimer::timeout, this, [this] { loadDay(timedDay_); });
  connect(map_, &HeatMapView::dayChosen, this, &CalendarScreen::chooseDay);
  connect(map_, &HeatMapView::dayActivated, this, &CalendarScreen::activateDay);
  connect(map_, &HeatMapView::otherYearRequested, this,
          [this](const QDate& date) { showYear(date); });
  connect(day_, &DayPanel::entryOpenRequested, this,
          [this](const calendar::DayItem& entry) { openItem(data::RowKind::Entry, entry); });
  connect(day_, &DayPanel::taskOpenRequested, this,
          [this](const calendar::DayItem& task) { openItem(data::RowKind::Task, task); });
  connect(day_, &DayPanel::backRequested, this, [this] { map_->setFocus(Qt::OtherFocusReason); });

  if (mode == Mode::Page) {
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
      auto* shortcut = new QShortcut(keys, this);
      // The keys work only while the focus is on this page or inside it.
      shortcut->setContext(Qt::WidgetWithChildrenShortcut);
      connect(shortcut, &QShortcut::activated, this, &CalendarScreen::leave);
    }
  }
  // Whoever gives the screen the focus gives it to the map, so the arrow keys reach the days.
  setFocusProxy(map_);
}

QWidget* CalendarScreen::buildHeader(Mode mode) {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(mode == Mode::Page ? 8 : 12, 8, 12, 0);
  row->setSpacing(4);
  if (mode == Mode::Page) {
    QToolButton* back = backButton(header);
    connect(back, &QToolButton::clicked, this, &CalendarScreen::leave);
    row->addWidget(back);
    auto* title = new QLabel(QStringLiteral("Calendar"), header);
    QFont font = title->font();
    font.setPointSize(20);
    font.setBold(true);
    title->setFont(font);
    row->addWidget(title);
    row->addSpacing(16);
  }
  previous_ = yearButton(true, QStringLiteral("Previous year"), header);
  previous_->setObjectName(QStringLiteral("previousYear"));
  yearLabel_ = new QLabel(header);
  yearLabel_->setObjectName(QStringLiteral("yearLabel"));
  QFont font = yearLabel_->font();
  font.setPointSize(16);
  font.setBold(true);
  yearLabel_->setFont(font);
  yearLabel_->setAlignment(Qt::AlignCenter);
  // Room for four digits, so the arrows keep their place as the year changes.
  yearLabel_->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("0000")) + 8);
  next_ = yearButton(false, QStringLiteral("Next year"), header);
  next_->setObjectName(QStringLiteral("nextYear"));
  // The same day in the other year (29 February: the 28th in a common year).
  connect(previous_, &QToolButton::clicked, this, [this] {
    // Ignored before the first load, when there are no counts to show for any year.
    if (loaded_) showYear(currentDate().addYears(-1));
  });
  connect(next_, &QToolButton::clicked, this, [this] {
    if (loaded_) showYear(currentDate().addYears(1));
  });
  row->addWidget(previous_);
  row->addWidget(yearLabel_);
  row->addWidget(next_);
  row->addStretch(1);
  return header;
}

int CalendarScreen::year() const { return model_->year(); }

QDate CalendarScreen::currentDate() const { return map_->currentDate(); }

void CalendarScreen::setFirstDayOfWeek(Qt::DayOfWeek day) {
  firstDay_ = day;
  // Before the first load it is enough to store the day, since showYear passes it to the model
  // later.
  if (loaded_) showYear(currentDate());
}

void CalendarScreen::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, as when a minimised window is restored,
  // and start no new read.
  QWidget::showEvent(event);
  // Shown again after a page above it closed: what it shows may have changed.
  if (!event->spontaneous()) reload();
}

void CalendarScreen::reload() {
  const quint64 serial = ++loadSerial_;
  auto read = DatabaseHelper::instance().run(
      [](data::Database& db) { return calendar::loadWritingDays(db); });
  whenDone(this, read, [this, serial](Outcome<calendar::WritingDays> outcome) {
    if (serial != loadSerial_) return;  // a newer load replaced this one
    // A failed read replaces only the streak line. The old counts and the year stay, and a pending
    // day is kept for the next load; loaded() is not emitted.
    if (!outcome.ok()) {
      logDiagnostic("Error reading the calendar: ", outcome.error.toStdString());
      streak_->setText(QStringLiteral("The calendar could not be read: ") + outcome.error);
      return;
    }
    writing_ = std::move(*outcome.value);
    // Taken anew at each load, as midnight may have passed since the screen was made.
    today_ = QDate::currentDate();
    streak_->setText(calendarTexts::streakLine(calendar::streaksOf(writing_, dayNumberOf(today_))));
    // A requested day comes first and is cleared, so that later reloads keep the day the user has
    // moved to. Without one, the first load shows today. loaded_ is set only after this choice,
    // which depends on its old value.
    QDate day = std::exchange(pendingDay_, QDate());
    if (!day.isValid()) day = loaded_ ? currentDate() : today_;
    loaded_ = true;
    showYear(day);
    // The exchange comes first in the condition, so the request is used up even when the screen is
    // hidden and cannot take the focus at some later reload.
    if (std::exchange(focusMapOnLoad_, false) && isVisible()) map_->setFocus(Qt::OtherFocusReason);
    emit loaded();
  });
}

// Once loaded, the day is shown from the counts in memory, without a read. Before that, the day
// and the wish for focus are stored for the load to pick up, and a later call replaces an earlier
// day.
void CalendarScreen::showDay(const QDate& date) {
  if (!date.isValid()) return;
  if (!loaded_) {
    pendingDay_ = date;
    focusMapOnLoad_ = true;
    return;
  }
  showYear(date);
  map_->setFocus(Qt::OtherFocusReason);
}

void CalendarScreen::showYear(const QDate& wanted) {
  QDate day = wanted;
  // An invalid date or a year outside the supported range falls back to today.
  if (!day.isValid() || day.year() < calendar::kFirstYear || day.year() > calendar::kLastYear) {
    day = today_;
  }
  const int shown = day.year();
  const calendar::DayNumber first = dayNumberOf(QDate(shown, 1, 1));
  const calendar::DayNumber last = dayNumberOf(QDate(shown, 12, 31));
  // One slot per day, with 1 January at index 0. In 2024 there are 366 slots and 1 March is at 31
  // + 29 = 60. Days without writing keep the default counts.
  HeatMapModel::Counts counts(last - first + 1);
  // The binary search needs writing_.days in ascending order of day. It finds the first day with
  // writing in or after this year, and the loop stops at the first one past 31 December.
  auto it = std::lower_bound(
      writing_.days.begin(), writing_.days.end(), first,
      [](const calendar::DayCount& c, calendar::DayNumber d) { return c.day < d; });
  bool any = false;
  for (; it != writing_.days.end() && it->day <= last; ++it) {
    counts[it->day - first] = {it->entries, it->tasks};
    any = true;
  }
  model_->setYear(shown, firstDay_, std::move(counts), today_);
  yearLabel_->setText(QString::number(shown));
  // Disabled at the ends of the range; a step beyond them would be out of range and jump to today.
  previous_->setEnabled(shown > calendar::kFirstYear);
  next_->setEnabled(shown < calendar::kLastYear);
  QStringList notes;
  if (!any) notes << calendarTexts::emptyYearLine(shown);
  if (writing_.undatedEntries > 0) notes << calendarTexts::undatedLine(writing_.undatedEntries);
  note_->setText(notes.join(QLatin1Char('\n')));
  // Comes last, so that the model already holds the day's year when the map moves to it.
  map_->setCurrentDate(day);
}

// Other choices wait for the timer. Going from the 3rd to the 4th and back within the delay also
// waits, although the panel still shows the 3rd: the running timer must be turned from the 4th to
// the 3rd, or it would load the wrong day.
void CalendarScreen::chooseDay(const QDate& date) {
  // The first day shown, and every reload, read at once.
  if (!day_->date().isValid() || (!dayTimer_->isActive() && date == day_->date())) {
    loadDay(date);
    return;
  }
  timedDay_ = date;
  // Starting a running timer restarts it, so the delay counts from the latest choice.
  dayTimer_->start();
}

void CalendarScreen::loadDay(const QDate& date) {
  // A day still waiting for the timer would otherwise load later and replace this one.
  dayTimer_->stop();
  const quint64 serial = ++daySerial_;
  const calendar::Date day = dateOf(date);
  auto read = DatabaseHelper::instance().run(
      [day](data::Database& db) { return calendar::loadDayItems(db, day); });
  whenDone(this, read, [this, serial, date](Outcome<calendar::DayItems> outcome) {
    // An overtaken answer leaves before the focus request is used, so the request stays for the
    // newer read.
    if (serial != daySerial_) return;
    if (outcome.ok()) {
      day_->showItems(date, std::move(*outcome.value));
    } else {
      logDiagnostic("Error reading a day: ", outcome.error.toStdString());
      day_->showError(date, outcome.error);
    }
    // Done after an error too, so the focus still moves to the panel and the request does not
    // linger until another day loads.
    if (std::exchange(focusDayWhenLoaded_, false)) day_->focusDay();
    emit dayLoaded();
  });
}

// If the panel already has this day and the timer waits for no other, only the focus moves.
// Otherwise the day is loaded without the delay, and the focus follows when the answer is in,
// because the panel has nothing of that day to focus before.
void CalendarScreen::activateDay(const QDate& date) {
  if (day_->date() == date && !dayTimer_->isActive() && daySerial_ > 0) {
    day_->focusDay();
    return;
  }
  focusDayWhenLoaded_ = true;
  loadDay(date);
}

void CalendarScreen::openItem(data::RowKind kind, const calendar::DayItem& item) {
  // As search results open: an entry in the editor above its journal, a
  // task's journal.
  Navigator* navigator = Navigator::of(this);
  // The home screen is expected as the lowest page of the navigator. With no navigator, no pages
  // or another kind of page there, the click does nothing.
  auto* home = navigator ? qobject_cast<HomeScreen*>(navigator->pages().value(0)) : nullptr;
  if (!home) return;
  search::SearchHit hit;
  hit.kind = kind;
  hit.id = item.id;
  hit.journalId = item.journalId;
  hit.journalTitle = item.journalTitle;
  hit.journalTags = item.journalTags;
  openSearchResult(home, hit, QString());
}

void CalendarScreen::leave() {
  Navigator* navigator = Navigator::of(this);
  // Pops only while this screen is on top, so a repeated key press or click cannot close a
  // different page.
  if (navigator && navigator->top() == this) navigator->pop();
}

}  // namespace tallowmere
