#include "app/screens/home/journal_list_view.h"

#include "app/screens/home/journal_item_delegate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tallowmere {

JournalListView::JournalListView(QWidget* parent) : QListView(parent) {}

QRect JournalListView::moreButtonAt(const QModelIndex& index) const {
  const QRect more = JournalItemDelegate::moreButtonRect(visualRect(index));
  return QRect(viewport()->mapToGlobal(more.topLeft()), more.size());
}

void JournalListView::mousePressEvent(QMouseEvent* event) {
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
  scrollTo(index);
  emit optionsRequested(index, moreButtonAt(index), true);
}

void JournalListView::keyPressEvent(QKeyEvent* event) {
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
  if (event->reason() != QContextMenuEvent::Mouse) {
    requestOptionsFromKeyboard();
    return;
  }
  const QModelIndex index = indexAt(event->pos());
  if (!index.isValid()) return;
  emit optionsRequested(index, QRect(event->globalPos(), QSize(1, 1)), false);
}

}  // namespace tallowmere
