/*
 * Adapts a list view to rows of which some cannot be selected. isResult reads that from the
 * model's item flags, and stepFrom builds on it to find the nearest result in either direction;
 * cursor moves, entry from above and the Up key rely on it. Opening, leaving and typing are only
 * signalled, so what follows is up to the receiver.
 */
#include "app/screens/search/search_results_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tallowmere {

SearchResultsView::SearchResultsView(QWidget* parent) : QListView(parent) {
  setObjectName(QStringLiteral("searchResults"));
  setAccessibleName(QStringLiteral("Search results"));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(false);
  setMouseTracking(true);
  setFrameShape(QFrame::NoFrame);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

bool SearchResultsView::isResult(int row) const {
  if (!model() || row < 0 || row >= model()->rowCount()) return false;
  return model()->flags(model()->index(row, 0)) & Qt::ItemIsSelectable;
}

// The starting row itself is not tested, so -1 with direction 1 searches from the top, and the row
// count with -1 from the bottom. With headings at rows 0 and 3 of five, stepping down from 2 gives
// 4. An invalid index means there is no result that way.
QModelIndex SearchResultsView::stepFrom(int row, int direction) const {
  for (int r = row + direction; model() && r >= 0 && r < model()->rowCount(); r += direction) {
    if (isResult(r)) return model()->index(r, 0);
  }
  return {};
}

void SearchResultsView::enterFromAbove() {
  const QModelIndex first = stepFrom(-1, 1);
  if (!first.isValid()) return;
  setCurrentIndex(first);
  scrollTo(first);
  setFocus();
}

QModelIndex SearchResultsView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const int row = currentIndex().isValid() ? currentIndex().row() : -1;
  switch (action) {
    case MoveUp:
    case MovePrevious:
      // With no result further on, the cursor stays where it is.
      return stepFrom(row, -1).isValid() ? stepFrom(row, -1) : currentIndex();
    case MoveDown:
    case MoveNext:
      return stepFrom(row, 1).isValid() ? stepFrom(row, 1) : currentIndex();
    case MoveHome:
      return stepFrom(-1, 1);
    case MoveEnd:
      return model() ? stepFrom(model()->rowCount(), -1) : QModelIndex();
    default: {
      // Page moves may land on a heading: the next result after it.
      QModelIndex index = QListView::moveCursor(action, modifiers);
      if (index.isValid() && !isResult(index.row())) {
        const QModelIndex next = stepFrom(index.row(), 1);
        index = next.isValid() ? next : stepFrom(index.row(), -1);
      }
      return index;
    }
  }
}

void SearchResultsView::keyPressEvent(QKeyEvent* event) {
  const int row = currentIndex().isValid() ? currentIndex().row() : -1;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (isResult(row)) emit openRequested(row);
      return;
    case Qt::Key_Escape:
      emit leftAtTop();
      return;
    case Qt::Key_Up:
      // Without a current row, row is -1 and Up leaves the list as well.
      if (!stepFrom(row, -1).isValid()) {
        emit leftAtTop();
        return;
      }
      break;
    default:
      // Printable keys stop here, or the base class would use them for its own search by typing.
      // Ctrl+A carries a control character and goes on to it.
      if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        emit typed(event);
        return;
      }
  }
  QListView::keyPressEvent(event);
}

void SearchResultsView::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  // The row under the pointer at release counts, so letting go over a heading or empty space opens
  // nothing.
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid() && isResult(index.row())) {
    emit openRequested(index.row());
  }
}

}  // namespace tallowmere
