/*
 * Builds the dialog's single text field and its two buttons, and turns a click on Save into the
 * saveRequested signal.
 */
#include "app/screens/journal/task_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowmere {

TaskDialog::TaskDialog(QWidget* parent, bool editing, const QString& description)
    : ModalDialog(parent, editing ? QStringLiteral("Edit Task") : QStringLiteral("Add Task"),
                  true) {
  setObjectName(QStringLiteral("taskDialog"));
  field_ = new QLineEdit(description, this);
  field_->setObjectName(QStringLiteral("taskField"));
  field_->setPlaceholderText(QStringLiteral("Task description..."));
  // Reuses the placeholder, which disappears once there is text, as the name assistive tools read.
  field_->setAccessibleName(field_->placeholderText());
  field_->setMinimumWidth(380);
  content()->addWidget(field_);
  auto* cancel = addButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("cancelButton"));
  // The default button: Enter in the field saves.
  save_ = addButton(QStringLiteral("Save"), true);
  save_->setObjectName(QStringLiteral("saveButton"));
  connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(this); });
  // This handler only emits and, unlike Cancel's, does not close the dialog. The emptiness test is
  // untrimmed, so a single space is emitted as it is.
  connect(save_, &QPushButton::clicked, this, [this] {
    if (!field_->text().isEmpty()) emit saveRequested(field_->text());
  });
}

}  // namespace tallowmere
