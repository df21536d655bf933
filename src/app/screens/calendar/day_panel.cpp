/*
 * Shows one day as a heading over a stack of two pages, the list of the day's rows or a message.
 * showItems and showError fill the model and then bring a page to the front, and that page is the
 * state message() and focusDay() go by. A click or Enter on a row ends in open(), which asks the
 * model what the row is and emits the matching signal. The event filter sits on both pages and
 * turns Escape into backRequested().
 */
#include "app/screens/calendar/day_panel.h"

#include "app/screens/calendar/calendar_texts.h"
#include "app/screens/calendar/day_item_delegate.h"
#include "app/screens/calendar/day_items_model.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tallowmere {

DayPanel::DayPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("dayPanel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("dayHeading"));
  heading_->setTextFormat(Qt::PlainText);
  QFont font = heading_->font();
  font.setPointSize(font.pointSize() + 3);
  font.setBold(true);
  heading_->setFont(font);
  heading_->setContentsMargins(16, 8, 16, 0);
  layout->addWidget(heading_);

  body_ = new QStackedWidget(this);
  message_ = new QLabel(body_);
  message_->setObjectName(QStringLiteral("dayMessage"));
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message_->setContentsMargins(16, 8, 16, 8);
  QPalette grey = message_->palette();
  grey.setColor(QPalette::WindowText, QColor(0xBD, 0xBD, 0xBD));
  message_->setPalette(grey);
  // Reached by Enter on an empty day, so that a screen reader says it.
  message_->setFocusPolicy(Qt::StrongFocus);
  // The label and the list get the keys, not the panel, so the panel has to watch both of them to
  // see Escape.
  message_->installEventFilter(this);
  body_->addWidget(message_);

  list_ = new QListView(body_);
  list_->setObjectName(QStringLiteral("dayItems"));
  model_ = new DayItemsModel(list_);
  list_->setModel(model_);
  list_->setItemDelegate(new DayItemDelegate(list_));
  list_->setUniformItemSizes(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setMouseTracking(true);
  list_->viewport()->setAutoFillBackground(false);
  list_->installEventFilter(this);
  connect(list_, &QListView::clicked, this, &DayPanel::open);
  body_->addWidget(list_);
  layout->addWidget(body_, 1);
}

void DayPanel::showItems(const QDate& date, calendar::DayItems items) {
  date_ = date;
  heading_->setText(calendarTexts::dayInWords(date));
  // Worked out before the move below, after which items may no longer hold its rows.
  const bool empty = items.entries.empty() && items.tasks.empty();
  model_->setItems(std::move(items));
  list_->setAccessibleName(calendarTexts::dayInWords(date));
  if (empty) {
    message_->setText(QStringLiteral("No writing on this day."));
    message_->setAccessibleName(message_->text());
    body_->setCurrentWidget(message_);
  } else {
    body_->setCurrentWidget(list_);
  }
}

void DayPanel::showError(const QDate& date, const QString& error) {
  date_ = date;
  heading_->setText(calendarTexts::dayInWords(date));
  // Takes out the rows of the day shown before, which model() would otherwise still hand out
  // behind the message.
  model_->setItems({});
  message_->setText(QStringLiteral("This day could not be read: ") + error);
  message_->setAccessibleName(message_->text());
  body_->setCurrentWidget(message_);
}

QString DayPanel::message() const {
  return body_->currentWidget() == message_ ? message_->text() : QString();
}

void DayPanel::focusDay() {
  if (body_->currentWidget() == message_) {
    message_->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Headings cannot be chosen, so the first row of another kind becomes current. On a day with
  // entries, row 0 is their heading and row 1 is taken.
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (model_->kind(row) != DayItemsModel::Kind::Heading) {
      list_->setCurrentIndex(model_->index(row));
      break;
    }
  }
  list_->setFocus(Qt::OtherFocusReason);
}

// Headings give null from both entry() and task(), so a click on one emits nothing.
void DayPanel::open(const QModelIndex& index) {
  if (!index.isValid()) return;
  if (const calendar::DayItem* entry = model_->entry(index.row())) {
    emit entryOpenRequested(*entry);
  } else if (const calendar::DayItem* task = model_->task(index.row())) {
    emit taskOpenRequested(*task);
  }
}

bool DayPanel::eventFilter(QObject* watched, QEvent* event) {
  // Escape here goes back to the squares, not out of the calendar.
  if (event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Accepting the override tells Qt to deliver Escape as an ordinary key press instead of firing
    // a shortcut. That press comes back to this filter and is handled below.
    event->accept();
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      emit backRequested();
      return true;
    }
    // Return and Enter stop here on the list. On the message page they go on to the base class.
    // Without a current row, open() gets an invalid index and does nothing.
    if (watched == list_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      open(list_->currentIndex());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tallowmere
