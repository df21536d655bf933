#include "app/widgets/message_bar.h"

#include "app/widgets/accessible_events.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace tallowmere {

MessageBar::MessageBar(QWidget* parent) : QFrame(parent), label_(new QLabel(this)) {
  setObjectName(QStringLiteral("messageBar"));
  setStyleSheet(QStringLiteral(
      "#messageBar { background: #323232; border-radius: 4px; }"
      "#messageBar QLabel { color: white; font-size: 14px; }"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  // Messages carry text from files and the store (titles, column names,
  // paths): shown as written, never as markup.
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label_);
  timer_.setSingleShot(true);
  timer_.setInterval(kDurationMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Kept while the user reads it: under the pointer or with the focus (the
    // text can be selected and copied). Looked at again a second later.
    if (isHeld()) {
      timer_.start(kRecheckMs);
      return;
    }
    hide();
  });
  parent->installEventFilter(this);
  markLive(this, true);
  hide();
}

bool MessageBar::isHeld() const {
  const QWidget* focus = QApplication::focusWidget();
  return underMouse() || (focus && (focus == this || isAncestorOf(focus)));
}

void MessageBar::showFrom(const QWidget* from, const QString& text) {
  for (const QWidget* widget = from; widget; widget = widget->parentWidget()) {
    if (auto* bar = widget->findChild<MessageBar*>(QString(), Qt::FindDirectChildrenOnly)) {
      bar->showMessage(text);
      return;
    }
  }
}

void MessageBar::showMessage(const QString& text) {
  const bool shownAlready = isVisible();
  label_->setText(text);
  setAccessibleName(text);
  place();
  show();
  raise();
  timer_.start(kDurationMs);
  // Screen readers speak it at once, wherever the user is.
  QAccessibleEvent alert(this, QAccessible::Alert);
  notifyAccessible(alert);
  // What the desktop's readers hear: showing the bar says it; a bar shown
  // already is shown anew.
  if (shownAlready) announce(this);
}

QString MessageBar::text() const { return isVisible() ? label_->text() : QString(); }

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
  return QFrame::eventFilter(watched, event);
}

void MessageBar::place() {
  const QWidget* host = parentWidget();
  const int width = std::min(host->width() - 32, 640);
  setFixedWidth(std::max(width, 200));
  adjustSize();
  move((host->width() - this->width()) / 2, host->height() - height() - 16);
}

}  // namespace tallowmere
