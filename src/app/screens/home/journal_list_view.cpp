/*
 * Turns mouse, keyboard and context menu input on the journal rows into two signals, one to open a
 * row and one to show its options, and settles row heights before rows are drawn. A press stores
 * its row, and the release counts as a click only on that same row. Painting and scrolling both
 * ask the delegate to measure rows first, and lay the list out again only when a height changed.
 * With another type of delegate the measuring is skipped and plain QListView behaviour remains.
 */
#include "app/screens/home/journal_list_view.h"

#include "app/screens/home/journal_item_delegate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tallowmere {

JournalListView::JournalListView(QWidget* parent) : QListView(parent) {}

// The button's rect is in viewport coordinates, so only its corner needs mapping to the screen;
// the size carries over.
QRect JournalListView::moreButtonAt(const QModelIndex& index) const {
  const QRect more = JournalItemDelegate::moreButtonRect(visualRect(index));
  return QRect(viewport()->mapToGlobal(more.topLeft()), more.size());
}

void JournalListView::measureShownRows() {
  const auto* delegate = qobject_cast<const JournalItemDelegate*>(itemDelegate());
  if (!delegate || !model() || model()->rowCount() == 0) return;
  // A pending layout has to run first, or indexAt and visualRect below would answer from outdated
  // positions.
  executeDelayedItemsLayout();
  const QRect area = viewport()->rect();
  QModelIndex index = indexAt(QPoint(area.center().x(), area.top()));
  // No row at the top centre point: start from the first row and walk down.
  if (!index.isValid()) index = model()->index(0, 0);
  // Measured rows only grow, so the rows shown after the new layout are among
  // those measured here.
  bool changed = false;
  for (int row = index.row(); row < model()->rowCount(); ++row) {
    const QModelIndex at = model()->index(row, 0);
    if (visualRect(at).top() > area.bottom()) break;
    // Uses |= rather than ||, so that measureRow runs for each row even after one has changed.
    changed |= delegate->measureRow(at);
  }
  // One layout after the loop, so the positions the loop reads do not shift under it.
  if (changed) doItemsLayout();
}

void JournalListView::paintEvent(QPaintEvent* event) {
  measureShownRows();
  QListView::paintEvent(event);
}

void JournalListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const auto* delegate = qobject_cast<const JournalItemDelegate*>(itemDelegate());
  if (delegate && index.isValid() && model()) {
    // The row scrolled to and a screenful of rows on either side get their
    // true heights first, so that the scroll lands where it should.
    const int rows = model()->rowCount();
    const int reach = viewport()->height();
    bool changed = false;
    for (int step : {-1, 1}) {
      int covered = 0;
      // Both passes begin at the target row and count its height. With a 600 pixel viewport and
      // rows of 100, each pass covers six rows: the target and five beyond it.
      for (int row = index.row(); row >= 0 && row < rows && covered < reach; row += step) {
        const QModelIndex at = model()->index(row, 0);
        changed |= delegate->measureRow(at);
        covered += delegate->sizeHint(QStyleOptionViewItem(), at).height();
      }
    }
    if (changed) doItemsLayout();
  }
  QListView::scrollTo(index, hint);
}

void JournalListView::mousePressEvent(QMouseEvent* event) {
  // Kept as a persistent index, so it follows its row if the model inserts or removes others
  // before the release.
  pressed_ = indexAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton) {
    // The row under the pointer becomes current without being scrolled to:
    // the options open where the user clicked.
    const bool autoScrolling = hasAutoScroll();
    setAutoScroll(false);
    QListView::mousePressEvent(event);
    setAutoScroll(autoScrolling);
    return;
  }
  QListView::mousePressEvent(event);
}

void JournalListView::mouseMoveEvent(QMouseEvent* event) {
  setHoverPos(event->position().toPoint());
  QListView::mouseMoveEvent(event);
}

void JournalListView::leaveEvent(QEvent* event) {
  setHoverPos(QPoint(-1, -1));
  QListView::leaveEvent(event);
}

void JournalListView::setHoverPos(const QPoint& pos) {
  const QModelIndex before = indexAt(hoverPos_);
  const QModelIndex now = indexAt(pos);
  const auto overButton = [this](const QModelIndex& index, const QPoint& at) {
    return index.isValid() && JournalItemDelegate::moreButtonRect(visualRect(index)).contains(at);
  };
  // Repaints only when the pointer enters another row or crosses the edge of a "more" button;
  // moves within one area cost no painting.
  const bool changed = before != now || overButton(before, hoverPos_) != overButton(now, pos);
  hoverPos_ = pos;
  if (!changed) return;
  if (before.isValid()) viewport()->update(visualRect(before));
  if (now.isValid()) viewport()->update(visualRect(now));
}

void JournalListView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const QModelIndex index = indexAt(pos);
  const bool click = event->button() == Qt::LeftButton && index.isValid() && index == pressed_;
  // The comparison above needs the pressed row, so it is cleared only now; a later release without
  // a press then matches nothing.
  pressed_ = QPersistentModelIndex();
  QListView::mouseReleaseEvent(event);
  if (!click) return;
  if (JournalItemDelegate::moreButtonRect(visualRect(index)).contains(pos)) {
    emit optionsRequested(index, moreButtonAt(index), false);
  } else {
    emit openRequested(index);
  }
}

void JournalListView::requestOptionsFromKeyboard() {
  const QModelIndex index = currentIndex();
  if (!index.isValid()) return;
  // Scrolled into view before the anchor is computed, since moreButtonAt depends on where the row
  // then lies.
  scrollTo(index);
  emit optionsRequested(index, moreButtonAt(index), true);
}

void JournalListView::keyPressEvent(QKeyEvent* event) {
  // Enter on the numeric keypad carries KeypadModifier; without masking it out, that key would not
  // count as unmodified.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      modifiers == Qt::NoModifier && currentIndex().isValid()) {
    emit openRequested(currentIndex());
    return;
  }
  if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
    requestOptionsFromKeyboard();
    return;
  }
  QListView::keyPressEvent(event);
}

void JournalListView::contextMenuEvent(QContextMenuEvent* event) {
  // Requests not made by the mouse concern the current row, wherever the pointer is.
  if (event->reason() != QContextMenuEvent::Mouse) {
    requestOptionsFromKeyboard();
    return;
  }
  const QModelIndex index = indexAt(event->pos());
  if (!index.isValid()) return;
  emit optionsRequested(index, QRect(event->globalPos(), QSize(1, 1)), false);
}

}  // namespace tallowmere
