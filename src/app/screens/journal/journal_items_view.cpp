/*
 * Turns mouse and keyboard input on the journal rows into signals, leaving the model's contents
 * untouched. A press remembers its row and the release on that same row makes the click, which is
 * then tested against the delegate's hit areas within the row's rectangle. Keys act on the current
 * row, and moveCursor keeps that row on a title, task or entry. Mouse and keyboard requests for
 * options end in the same signal, differing in anchor and in the fromKeyboard flag.
 */
#include "app/screens/journal/journal_items_view.h"

#include "app/screens/journal/journal_items_delegate.h"
#include "app/widgets/plain_tool_tip.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

namespace tallowmere {

namespace {
using RowKind = JournalItemsModel::RowKind;
}  // namespace

// Takes ownership of the model by becoming its parent, so the model must not be null and must not
// be deleted elsewhere while the view lives.
JournalItemsView::JournalItemsView(JournalItemsModel* model, QWidget* parent)
    : QListView(parent), model_(model) {
  model_->setParent(this);
  setModel(model_);
  setItemDelegate(new JournalItemsDelegate(this));
  setMouseTracking(true);
  setResizeMode(QListView::Adjust);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalScrollBar()->setSingleStep(24);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  setSpacing(0);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

JournalItemsModel::RowKind JournalItemsView::kindAt(const QModelIndex& index) const {
  return model_->kind(index.row());
}

// Titles count although they are not items, because Enter on one asks for a new item.
bool JournalItemsView::focusable(const QModelIndex& index) const {
  if (!index.isValid()) return false;
  const RowKind kind = kindAt(index);
  return kind == RowKind::SectionTitle || JournalItemsModel::isItem(kind);
}

void JournalItemsView::focusRow(const QModelIndex& index) {
  if (!index.isValid()) return;
  setCurrentIndex(index);
  scrollTo(index);
}

// visualRect works in viewport coordinates, so the corner is mapped through the viewport to give
// the global rectangle that optionsRequested promises.
QRect JournalItemsView::moreButtonAt(const QModelIndex& index) const {
  const QRect more = JournalItemsDelegate::moreButtonRect(visualRect(index));
  return QRect(viewport()->mapToGlobal(more.topLeft()), more.size());
}

// The pressed row is kept as a persistent index: it follows its row if rows move and turns invalid
// on a model reset, so a release after a reset is no click.
void JournalItemsView::mousePressEvent(QMouseEvent* event) {
  pressed_ = indexAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton) {
    // The row under the pointer becomes current without being scrolled to:
    // its options open where the user clicked.
    const bool autoScrolling = hasAutoScroll();
    setAutoScroll(false);
    QListView::mousePressEvent(event);
    setAutoScroll(autoScrolling);
    return;
  }
  QListView::mousePressEvent(event);
}

void JournalItemsView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const QModelIndex index = indexAt(pos);
  const bool click = event->button() == Qt::LeftButton && index.isValid() && index == pressed_;
  // Forgotten on any release. The double click handler does not set it again, so the release that
  // ends a double click finds no pressed row and does nothing.
  pressed_ = QPersistentModelIndex();
  QListView::mouseReleaseEvent(event);
  if (!click) return;
  const QRect rect = visualRect(index);
  switch (kindAt(index)) {
    case RowKind::SectionTitle:
      if (JournalItemsDelegate::addButtonRect(rect).contains(pos)) {
        emit addRequested(model_->section(index.row()));
      }
      return;
    case RowKind::Task:
      if (JournalItemsDelegate::checkBoxRect(rect).contains(pos)) {
        // Asks for the opposite of what is shown, pending checks included: a task displayed as
        // completed sends false, even if the store has not caught up.
        emit toggleRequested(index, !index.data(JournalItemsModel::CompletedRole).toBool());
        return;
      }
      // Outside the check box, a task row behaves like an entry: options from its button, opening
      // from its card.
      [[fallthrough]];
    case RowKind::Entry:
      // Tested before the card, so that a click on the button does not open the row.
      if (JournalItemsDelegate::moreButtonRect(rect).contains(pos)) {
        emit optionsRequested(index, moreButtonAt(index), false);
      } else if (JournalItemsDelegate::cardRect(rect).contains(pos)) {
        emit openRequested(index);
      }
      return;
    default:
      return;
  }
}

void JournalItemsView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click is two clicks here: the second one must not act again
  // (a task checked twice, a page opened twice).
  event->accept();
}

void JournalItemsView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  // Enter on the numeric keypad carries the keypad modifier; left in, it would fail the test for
  // no modifiers below.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  // Shift+F10 opens the options as the menu key does.
  if (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
    if (current.isValid() && JournalItemsModel::isItem(kindAt(current))) {
      requestOptionsFromKeyboard(current);
    }
    // Consumed even when the current row is no item, so the key combination does not reach
    // QListView.
    return;
  }
  if (current.isValid() && mods == Qt::NoModifier) {
    const RowKind kind = kindAt(current);
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (kind == RowKind::SectionTitle) {
          emit addRequested(model_->section(current.row()));
          return;
        }
        if (JournalItemsModel::isItem(kind)) {
          emit openRequested(current);
          return;
        }
        break;
      case Qt::Key_Space:
        if (kind == RowKind::Task) {
          emit toggleRequested(current, !current.data(JournalItemsModel::CompletedRole).toBool());
          return;
        }
        break;
      case Qt::Key_Delete:
        if (JournalItemsModel::isItem(kind)) {
          emit deleteRequested(current);
          return;
        }
        break;
      default:
        break;
    }
  }
  // Keys without a meaning for the current row, such as Space on an entry or Delete on a title,
  // keep the QListView behaviour.
  QListView::keyPressEvent(event);
}

// A mouse request is about the row under the pointer, which may be none; any other is about the
// current row. Titles, gaps and empty texts have no options.
void JournalItemsView::contextMenuEvent(QContextMenuEvent* event) {
  const bool mouse = event->reason() == QContextMenuEvent::Mouse;
  const QModelIndex index = mouse ? indexAt(event->pos()) : currentIndex();
  if (!index.isValid() || !JournalItemsModel::isItem(kindAt(index))) return;
  if (mouse) {
    emit optionsRequested(index, QRect(event->globalPos(), QSize(1, 1)), false);
  } else {
    requestOptionsFromKeyboard(index);
  }
}

void JournalItemsView::requestOptionsFromKeyboard(const QModelIndex& index) {
  // At the row's "more" button.
  scrollTo(index);
  // Measured after the scroll, since the anchor depends on where the row now lies in the viewport.
  emit optionsRequested(index, moreButtonAt(index), true);
}

// Handles tool tips by area: the add button of a title, the "more" button of an item, then the
// rest of a task row, which shows its description. Elsewhere the tip stays empty and one still
// open is hidden.
bool JournalItemsView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    QString tip;
    if (index.isValid()) {
      const QRect rect = visualRect(index);
      const RowKind kind = kindAt(index);
      if (kind == RowKind::SectionTitle &&
          JournalItemsDelegate::addButtonRect(rect).contains(help->pos())) {
        tip = index.data(Qt::ToolTipRole).toString();
      } else if (JournalItemsModel::isItem(kind) &&
                 JournalItemsDelegate::moreButtonRect(rect).contains(help->pos())) {
        tip = QStringLiteral("More options");
      } else if (kind == RowKind::Task) {
        tip = index.data(Qt::ToolTipRole).toString();
      }
    }
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), plainToolTip(tip), viewport());
    }
    // Handled in all cases, so the base class does not show a tip of its own from the row's tool
    // tip data.
    return true;
  }
  return QListView::viewportEvent(event);
}

QModelIndex JournalItemsView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // Skip the rows one cannot act on (gap, empty texts).
  const QModelIndex start = currentIndex();
  QModelIndex index = QListView::moveCursor(action, modifiers);
  // The end of the list is searched upwards, the start downwards. If MoveEnd lands on the empty
  // text in row 5, the step back reaches the title in row 4.
  const int step = (action == MoveUp || action == MovePageUp || action == MoveEnd) ? -1 : 1;
  while (index.isValid() && !focusable(index)) {
    const int row = index.row() + step;
    // Nothing to act on in that direction, so the current row stays.
    if (row < 0 || row >= model_->rowCount()) return start;
    index = model_->index(row);
  }
  return index;
}

}  // namespace tallowmere
