/*
 * An event filter, owned by the button it watches, turns a plain Enter key press into click() and
 * lets other keys and Enter with modifiers through.
 */
#include "app/widgets/enter_presses.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace tallowmere {

EnterPresses::EnterPresses(QAbstractButton* button) : QObject(button) {}

void EnterPresses::install(QAbstractButton* button) {
  button->installEventFilter(new EnterPresses(button));
}

bool EnterPresses::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  auto* button = static_cast<QAbstractButton*>(watched);
  if (!key->isAutoRepeat() && button->isEnabled()) button->click();
  // Enter is consumed even when it repeats or the button is disabled, so nothing further handles
  // it.
  return true;
}

}  // namespace tallowmere
