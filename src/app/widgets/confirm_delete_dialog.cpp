#include "app/widgets/confirm_delete_dialog.h"

#include "app/widgets/wrapping_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowmere {

ConfirmDeleteDialog::ConfirmDeleteDialog(QWidget* parent, const QString& title,
                                         const QString& message)
    : ModalDialog(parent, title, true) {
  // A long name without blanks wraps too: the closing quote and the question
  // stay in sight.
  text_ = new WrappingLabel(message, this);
  text_->setObjectName(QStringLiteral("deleteText"));
  text_->setMinimumWidth(400);
  content()->addWidget(text_);
  // Cancel is the primary button: Enter from elsewhere never deletes by
  // accident; Enter on a focused "Delete" deletes.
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
