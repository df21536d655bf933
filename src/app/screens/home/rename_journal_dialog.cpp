/*
 * Builds a modal dialog with one text field and two buttons; Cancel closes it, while Save only
 * emits the trimmed text and leaves the dialog open.
 */
#include "app/screens/home/rename_journal_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowmere {

RenameJournalDialog::RenameJournalDialog(QWidget* parent, const QString& currentTitle)
    : ModalDialog(parent, QStringLiteral("Rename Topic"), true) {
  setObjectName(QStringLiteral("renameDialog"));
  field_ = new QLineEdit(currentTitle, this);
  field_->setObjectName(QStringLiteral("titleField"));
  field_->setPlaceholderText(QStringLiteral("New topic name"));
  // The field has no label beside it, so assistive tools get the placeholder text as its name.
  field_->setAccessibleName(field_->placeholderText());
  field_->setMinimumWidth(360);
  content()->addWidget(field_);
  auto* cancel = addButton(QStringLiteral("Cancel"));
  save_ = addButton(QStringLiteral("Save"), true);
  save_->setObjectName(QStringLiteral("saveButton"));
  connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(this); });
  // The text is read at the click, not earlier. A title of spaces alone arrives as an empty
  // string.
  connect(save_, &QPushButton::clicked, this,
          [this] { emit saveRequested(field_->text().trimmed()); });
}

}  // namespace tallowmere
