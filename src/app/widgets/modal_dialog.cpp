#include "app/widgets/modal_dialog.h"

#include "app/widgets/enter_presses.h"
#include "app/widgets/fitting_scroll_area.h"
#include "app/widgets/modal_barrier.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tallowmere {

namespace {

// Room left between a dialog and the edges of its window.
constexpr int kWindowMargin = 16;

// The primary button is filled; the focused button, whichever it is, has a
// ring, so the two never look alike.
const char* const kButtonStyle =
    "QPushButton { min-width: 64px; min-height: 22px; padding: 4px 14px; border-radius: 4px;"
    " border: 1px solid #616161; background: #424242; color: white; }"
    "QPushButton:hover { background: #4C4C4C; }"
    "QPushButton:pressed { background: #363636; }"
    "QPushButton[primary=\"true\"] { background: #1976D2; border-color: #1976D2; }"
    "QPushButton[primary=\"true\"]:hover { background: #1E88E5; }"
    "QPushButton[primary=\"true\"]:pressed { background: #1565C0; }"
    "QPushButton:focus { border: 2px solid #BBDEFB; padding: 3px 13px; }"
    "QPushButton:disabled { color: #9E9E9E; background: #383838; border-color: #424242; }";

}  // namespace

ModalDialog::ModalDialog(QWidget* parent, const QString& title, bool closable)
    : QDialog(parent), closable_(closable) {
  setWindowTitle(title);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(16);
  auto* heading = new QLabel(title, this);
  heading->setObjectName(QStringLiteral("dialogTitle"));
  QFont font = heading->font();
  font.setPixelSize(20);
  font.setBold(true);
  heading->setFont(font);
  heading->setTextFormat(Qt::PlainText);
  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(8);
  titleIcon_ = new QLabel(this);
  titleIcon_->hide();
  titleRow->addWidget(titleIcon_);
  titleRow->addWidget(heading, 1);
  layout->addLayout(titleRow);
  content_ = new QVBoxLayout();
  content_->setSpacing(8);
  layout->addLayout(content_, 1);
  buttons_ = new QDialogButtonBox(this);
  buttons_->setObjectName(QStringLiteral("dialogButtons"));
  buttons_->setStyleSheet(QString::fromLatin1(kButtonStyle));
  layout->addWidget(buttons_);
  if (!closable) setWindowFlag(Qt::WindowCloseButtonHint, false);
}

FittingScrollArea* ModalDialog::setScrollingContent(QWidget* body) {
  scroll_ = new FittingScrollArea(body, this);
  scroll_->setObjectName(QStringLiteral("dialogScroll"));
  content_->addWidget(scroll_, 1);
  connect(scroll_, &FittingScrollArea::contentResized, this, &ModalDialog::fitToContent);
  return scroll_;
}

void ModalDialog::setTitleIcon(const QPixmap& pixmap) {
  titleIcon_->setPixmap(pixmap);
  titleIcon_->setVisible(!pixmap.isNull());
}

QPushButton* ModalDialog::addButton(const QString& text, bool primary) {
  auto* button = new QPushButton(text, buttons_);
  // Set before the style sheet first styles the button.
  button->setProperty("primary", primary);
  buttons_->addButton(button,
                      primary ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole);
  // Enter presses the focused button; elsewhere it presses the primary one.
  // Not auto-default: the toolkit would make the first such button the
  // default of a dialog without a primary one, and Enter would press it.
  button->setAutoDefault(false);
  button->setDefault(primary);
  EnterPresses::install(button);
  return button;
}

void ModalDialog::openModal() {
  fitToContent();
  // Blocks its window like a window-modal dialog, but leaves the window
  // closable.
  ModalBarrier::show(this);
}

QRect ModalDialog::availableArea() const {
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  // Large scale factors leave little room: the screen's free area bounds the
  // dialog as much as its window does.
  const QRect screen = screenArea();
  if (owner && owner->isVisible()) {
    const QRect window = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()).intersected(screen);
    if (!window.isEmpty()) return window;
  }
  return screen;
}

QRect ModalDialog::screenArea() const {
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  const QScreen* s = owner ? owner->screen() : screen();
  return s ? s->availableGeometry() : QRect(0, 0, 800, 600);
}

int ModalDialog::heightLimit() const {
  return std::max(availableArea().height() - 2 * kWindowMargin, 200);
}

void ModalDialog::fitToContent() {
  QLayout* main = layout();
  const int limit = heightLimit();
  if (scroll_) {
    // Everything but the scrolling content keeps its height; the content
    // gets what the window leaves.
    scroll_->setHeightLimit(QWIDGETSIZE_MAX);
    main->invalidate();
    const int chrome = main->totalSizeHint().height() - scroll_->sizeHint().height();
    scroll_->setHeightLimit(std::max(limit - chrome, 80));
  }
  main->invalidate();
  // Once shown, the dialog only ever widens (a scroll bar came), so it does
  // not jump under the user.
  int width = main->totalSizeHint().width();
  if (isVisible()) width = std::max(width, this->width());
  width = std::min(width, std::max(screenArea().width() - 2 * kWindowMargin, minimumSizeHint().width()));
  int height =
      main->hasHeightForWidth() ? main->totalHeightForWidth(width) : main->totalSizeHint().height();
  height = std::min(height, limit);
  resize(width, height);
  // Grown while shown: keep it inside its window.
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  if (isVisible() && owner && owner->isVisible()) {
    const QRect area = availableArea();
    const QRect frame = frameGeometry();
    if (frame.bottom() > area.bottom() || frame.top() < area.top()) {
      move(x(), area.top() + std::max(0, (area.height() - frame.height()) / 2));
    }
  }
}

void ModalDialog::reject() {
  if (closable_ || closingByCode_) QDialog::reject();
}

void ModalDialog::closeEvent(QCloseEvent* event) {
  if (!closable_ && !closingByCode_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void ModalDialog::dismissAll(QWidget* window) {
  const QWidgetList tops = QApplication::topLevelWidgets();
  for (QWidget* top : tops) {
    auto* dialog = qobject_cast<QDialog*>(top);
    if (!dialog || !dialog->isVisible() || !dialog->parentWidget() ||
        dialog->parentWidget()->window() != window) {
      continue;
    }
    QPointer<QDialog> guard(dialog);
    dismissAll(dialog);  // dialogs opened over this one go first
    if (!guard) continue;
    if (auto* modal = qobject_cast<ModalDialog*>(dialog)) {
      modal->closingByCode_ = true;
      modal->done(QDialog::Rejected);
    } else {
      dialog->reject();
    }
  }
}

void closeDialog(ModalDialog* dialog) {
  if (!dialog) return;
  dialog->closingByCode_ = true;
  dialog->done(QDialog::Accepted);
}

void makeDestructive(QPushButton* button) {
  // White on a red fill: red text on the dark buttons would be hard to read.
  button->setStyleSheet(QStringLiteral(
      "QPushButton { background: #C62828; border-color: #C62828; color: white; font-weight: bold; }"
      "QPushButton:hover { background: #D32F2F; }"
      "QPushButton:pressed { background: #B71C1C; }"
      "QPushButton:focus { border: 2px solid #BBDEFB; }"));
}

}  // namespace tallowmere
