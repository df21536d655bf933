/*
 * Shows the model's grid of days and lets the user move through it by date. The chosen day is
 * simply the table's current index: keys, clicks and setCurrentDate() change that, and
 * currentChanged() then reports it with dayChosen(). A key that leads out of the year changes
 * nothing here and emits otherYearRequested() instead. fitSquares() sets the size of the squares
 * and the view's fixed height, and runs again when the width or the model's year changes.
 */
#include "app/screens/calendar/heat_map_view.h"

#include "app/screens/calendar/heat_map_delegate.h"
#include "app/screens/calendar/heat_map_header.h"
#include "app/screens/calendar/heat_map_model.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

namespace tallowmere {

HeatMapView::HeatMapView(QWidget* parent) : QTableView(parent) {
  setObjectName(QStringLiteral("heatMap"));
  setHorizontalHeader(new HeatMapHeader(Qt::Horizontal, this));
  setVerticalHeader(new HeatMapHeader(Qt::Vertical, this));
  setItemDelegate(new HeatMapDelegate(this));
  setShowGrid(false);
  // The current cell alone marks the chosen day, and the delegate draws its ring.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setCornerButtonEnabled(false);
  setFrameShape(QFrame::NoFrame);
  // fitSquares() makes the view tall enough for the seven rows.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Squares on the page's own background. (No style sheets: they cost an
  // opening more than all else on the screen.)
  viewport()->setAutoFillBackground(false);
  // The corner between the headers stays empty (the view shows it again
  // whenever both headers show).
  if (auto* corner = findChild<QAbstractButton*>()) corner->installEventFilter(this);
  setFocusPolicy(Qt::StrongFocus);
  // Tab leaves the squares (a table view would walk its cells with it).
  setTabKeyNavigation(false);
  connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (const QDate date = model_ ? model_->dateAt(index) : QDate(); date.isValid()) {
      emit dayActivated(date);
    }
  });
}

bool HeatMapView::eventFilter(QObject* watched, QEvent* event) {
  // The button may be shown again by the view, but with its paint events swallowed nothing of it
  // is drawn.
  if (event->type() == QEvent::Paint && qobject_cast<QAbstractButton*>(watched)) return true;
  return QTableView::eventFilter(watched, event);
}

void HeatMapView::setHeatMap(HeatMapModel* model) {
  model_ = model;
  setModel(model);
  // Another year may need another number of columns, so the squares are fitted again after each
  // reset.
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    fitSquares();
    setAccessibleName(QStringLiteral("Days of ") + QString::number(model_->year()));
  });
  fitSquares();
}

QDate HeatMapView::currentDate() const { return model_ ? model_->dateAt(currentIndex()) : QDate(); }

void HeatMapView::setCurrentDate(const QDate& date) {
  if (!model_) return;
  const QModelIndex index = model_->indexOf(date);
  // Passing on an invalid index would clear the chosen day.
  if (index.isValid()) setCurrentIndex(index);
}

QRect HeatMapView::squareRect(const QDate& date) const {
  return model_ ? visualRect(model_->indexOf(date)) : QRect();
}

void HeatMapView::keyPressEvent(QKeyEvent* event) {
  const QDate from = currentDate();
  // With no day chosen there is no date to count from, so the table handles the key itself.
  if (!from.isValid()) {
    QTableView::keyPressEvent(event);
    return;
  }
  // On a Wednesday with weeks from Monday this is (3 - 1 + 7) % 7 = 2: Home goes back 2 days to
  // Monday, End goes on 6 - 2 = 4 to Sunday.
  const int sinceWeekStart = (from.dayOfWeek() - model_->firstDayOfWeek() + 7) % 7;
  QDate to;
  switch (event->key()) {
    // Every arrow moves a day: Up and Down along the week's column, Left
    // and Right through the days in order (a week is Home and End away).
    case Qt::Key_Up:
    case Qt::Key_Left:
      to = from.addDays(-1);
      break;
    case Qt::Key_Down:
    case Qt::Key_Right:
      to = from.addDays(1);
      break;
    case Qt::Key_PageUp:
      // Qt shortens the day where the month has no such date: 31 March goes to the last day of
      // February.
      to = from.addMonths(-1);
      break;
    case Qt::Key_PageDown:
      to = from.addMonths(1);
      break;
    case Qt::Key_Home:
      to = from.addDays(-sinceWeekStart);
      break;
    case Qt::Key_End:
      to = from.addDays(6 - sinceWeekStart);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      emit dayActivated(from);
      return;
    default:
      QTableView::keyPressEvent(event);
      return;
  }
  event->accept();
  if (to.year() < 1 || to.year() > 9999) return;
  // The model holds one year and has no cell for this date. The chosen day stays as it is until
  // whoever receives the signal acts on it.
  if (to.year() != model_->year()) {
    emit otherYearRequested(to);
  } else {
    setCurrentDate(to);
  }
}

void HeatMapView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // The rings move: both squares are drawn again.
  viewport()->update(visualRect(previous));
  viewport()->update(visualRect(current));
  // A blank cell or a cleared index has no date and is not reported.
  if (const QDate date = model_ ? model_->dateAt(current) : QDate(); date.isValid()) {
    scrollTo(current);
    emit dayChosen(date);
  }
}

void HeatMapView::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  // The ring is thicker with the focus than without it, so it has to be drawn again.
  viewport()->update();
}

void HeatMapView::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  viewport()->update();
}

void HeatMapView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  fitSquares();
}

void HeatMapView::fitSquares() {
  // 53 columns stand in until there is a model. A model without a year has none, and the 1 keeps
  // the division below from being by zero.
  const int columns = std::max(1, model_ ? model_->columnCount() : 53);
  const int side = verticalHeader()->width();
  const int available = width() - side - 2 * frameWidth();
  // 880 pixels over 53 columns give squares of 16. With 300 the division gives 5, which is raised
  // to kMinPitch, and the view scrolls.
  const int pitch = std::clamp(available / columns, kMinPitch, kMaxPitch);
  const int content = side + columns * pitch + 2 * frameWidth();
  QFont labels = font();
  labels.setPixelSize(std::clamp(pitch - 2, 9, 12));
  // pitch_ starts at kMaxPitch, so the header is asked too; otherwise a first fit at that very
  // size would leave the sections at Qt's default.
  if (pitch != pitch_ || horizontalHeader()->defaultSectionSize() != pitch) {
    pitch_ = pitch;
    // Qt keeps the default size at or above the minimum, and a style's minimum can be larger than
    // these squares, so it is lowered first.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(pitch);
    verticalHeader()->setDefaultSectionSize(pitch);
  }
  horizontalHeader()->setFont(labels);
  verticalHeader()->setFont(labels);
  const int labelHeight = QFontMetrics(labels).height() + 4;
  horizontalHeader()->setFixedHeight(labelHeight);
  verticalHeader()->setFixedWidth(QFontMetrics(labels).horizontalAdvance(QLatin1Char('W')) + 8);
  const bool scrolls = columns * pitch > available;
  const int height = labelHeight + 7 * pitch + 2 * frameWidth() +
                     (scrolls ? horizontalScrollBar()->sizeHint().height() : 0);
  // Setting the height can bring another resizeEvent() and so another call of this method; leaving
  // an unchanged height alone ends that round.
  if (minimumHeight() != height || maximumHeight() != height) setFixedHeight(height);
  if (content != contentWidth_) {
    contentWidth_ = content;
    emit contentWidthChanged(content);
  }
}

}  // namespace tallowmere
