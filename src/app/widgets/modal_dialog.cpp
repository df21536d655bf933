#include "app/widgets/modal_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowmere {

ModalDialog::ModalDialog(QWidget* parent, const QString& title, bool closable)
    : QDialog(parent), closable_(closable) {
  setWindowTitle(title);
  setWindowModality(Qt::WindowModal);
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
  layout->addWidget(buttons_);
  if (!closable) setWindowFlag(Qt::WindowCloseButtonHint, false);
}

void ModalDialog::setTitleIcon(const QPixmap& pixmap) {
  titleIcon_->setPixmap(pixmap);
  titleIcon_->setVisible(!pixmap.isNull());
}

QPushButton* ModalDialog::addButton(const QString& text, bool primary) {
  auto* button = buttons_->addButton(text, primary ? QDialogButtonBox::AcceptRole
                                                   : QDialogButtonBox::RejectRole);
  button->setAutoDefault(primary);
  button->setDefault(primary);
  return button;
}

void ModalDialog::openModal() { open(); }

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

void closeDialog(ModalDialog* dialog) {
  if (!dialog) return;
  dialog->closingByCode_ = true;
  dialog->done(QDialog::Accepted);
}

void makeDestructive(QPushButton* button) {
  button->setStyleSheet(QStringLiteral("QPushButton { color: #EF5350; font-weight: bold; }"));
}

}  // namespace tallowmere
