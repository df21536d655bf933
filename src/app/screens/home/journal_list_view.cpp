#include "app/screens/home/journal_list_view.h"

#include "app/screens/home/journal_item_delegate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tallowmere {

JournalListView::JournalListView(QWidget* parent) : QListView(parent) {}

void JournalListView::mousePressEvent(QMouseEvent* event) {
  pressed_ = indexAt(event->position().toPoint());
  QListView::mousePressEvent(event);
}

void JournalListView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const QModelIndex index = indexAt(pos);
  const bool click = event->button() == Qt::LeftButton && index.isValid() && index == pressed_;
  pressed_ = QPersistentModelIndex();
  QListView::mouseReleaseEvent(event);
  if (!click) return;
  const QRect more = JournalItemDelegate::moreButtonRect(visualRect(index));
  if (more.contains(pos)) {
    emit optionsRequested(index, viewport()->mapToGlobal(more.bottomLeft()));
  } else {
    emit openRequested(index);
  }
}

void JournalListView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentIndex().isValid()) {
    emit openRequested(currentIndex());
    return;
  }
  QListView::keyPressEvent(event);
}

void JournalListView::contextMenuEvent(QContextMenuEvent* event) {
  const bool mouse = event->reason() == QContextMenuEvent::Mouse;
  const QModelIndex index = mouse ? indexAt(event->pos()) : currentIndex();
  if (!index.isValid()) return;
  const QPoint at =
      mouse ? event->globalPos() : viewport()->mapToGlobal(visualRect(index).center());
  emit optionsRequested(index, at);
}

}  // namespace tallowmere
