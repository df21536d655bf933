#include "app/widgets/confirm_delete_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowmere {

ConfirmDeleteDialog::ConfirmDeleteDialog(QWidget* parent, const QString& title,
                                         const QString& message)
    : ModalDialog(parent, title, true) {
  text_ = new QLabel(message, this);
  text_->setObjectName(QStringLiteral("deleteText"));
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  text_->setMinimumWidth(400);
  content()->addWidget(text_);
  // Cancel is the default: Enter never deletes by accident.
  auto* cancel = addButton(QStringLiteral("Cancel"), true);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  auto* remove = addButton(QStringLiteral("Delete"));
  remove->setObjectName(QStringLiteral("deleteButton"));
  makeDestructive(remove);
  connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(this); });
  connect(remove, &QPushButton::clicked, this, [this] {
    closeDialog(this);
    emit confirmed();
  });
}

QString ConfirmDeleteDialog::message() const { return text_->text(); }

QString deleteQuestion(const QString& name, const QString& tail) {
  return QStringLiteral("Are you sure you want to delete \"") + name + QStringLiteral("\"") + tail;
}

}  // namespace tallowmere
