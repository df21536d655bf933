/*
 * Blocks input to a window by filtering events for the whole application. show() registers a
 * dialog with the single barrier, and eventFilter() then looks up, for the window of the widget
 * receiving input, a visible dialog whose parent lives there. Input for such a window is
 * swallowed; close requests are not among the filtered types and pass through. Nothing unregisters
 * a dialog on hiding: the lookup skips hidden ones, and add() prunes deleted ones.
 */
#include "app/widgets/modal_barrier.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace tallowmere {

namespace {

bool isInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

}  // namespace

ModalBarrier::ModalBarrier(QObject* parent) : QObject(parent) {}

ModalBarrier* ModalBarrier::instance() {
  // The barrier is a child of qApp and dies with it; the QPointer then goes null, so a later
  // application object gets a new one.
  static QPointer<ModalBarrier> barrier;
  if (!barrier) {
    barrier = new ModalBarrier(qApp);
    qApp->installEventFilter(barrier);
  }
  return barrier;
}

void ModalBarrier::show(QWidget* dialog) {
  // Not modal to the toolkit: the barrier does the blocking.
  dialog->setWindowModality(Qt::NonModal);
  instance()->add(dialog);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

bool ModalBarrier::blocks(const QWidget* window) {
  return instance()->dialogOver(window) != nullptr;
}

void ModalBarrier::add(QWidget* dialog) {
  prune();
  if (!dialogs_.contains(dialog)) dialogs_.append(dialog);
}

void ModalBarrier::prune() {
  dialogs_.removeIf([](const QPointer<QWidget>& d) { return d.isNull(); });
}

QWidget* ModalBarrier::dialogOver(const QWidget* window) const {
  if (!window) return nullptr;
  // Last opened first. With dialog B over dialog A over a window, A blocks the window and B blocks
  // A, while B itself stays usable.
  for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
    QWidget* dialog = *it;
    if (!dialog || !dialog->isVisible() || !dialog->parentWidget()) continue;
    if (dialog->parentWidget()->window() == window) return dialog;
  }
  return nullptr;
}

bool ModalBarrier::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (!watched->isWidgetType() || (!isInput(type) && type != QEvent::WindowActivate)) {
    return QObject::eventFilter(watched, event);
  }
  auto* widget = static_cast<QWidget*>(watched);
  QWidget* dialog = dialogOver(widget->window());
  if (!dialog) return QObject::eventFilter(watched, event);
  if (type == QEvent::WindowActivate) {
    // The window was brought forward (a click on it): its dialog goes on top.
    QPointer<QWidget> guard(dialog);
    // Deferred to the event loop so that the current activation finishes first; the timer is
    // dropped if the dialog dies before.
    QTimer::singleShot(0, dialog, [guard] {
      if (!guard || !guard->isVisible()) return;
      guard->raise();
      guard->activateWindow();
    });
    return QObject::eventFilter(watched, event);
  }
  // Accepting the override keeps the window's shortcuts from firing.
  if (type == QEvent::ShortcutOverride) event->accept();
  return true;
}

}  // namespace tallowmere
