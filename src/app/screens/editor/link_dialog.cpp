/*
 * Edits one link address and reports the result by signal; changing the text is left to the
 * receiver. applied() carries the trimmed address and removed() asks for the link to go, each
 * emitted before the dialog closes. Cancel closes it without either.
 */
#include "app/screens/editor/link_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowmere {

LinkDialog::LinkDialog(const QString& currentLink, QWidget* parent)
    : ModalDialog(parent, QStringLiteral("Link"), true) {
  setObjectName(QStringLiteral("linkDialog"));
  field_ = new QLineEdit(currentLink, this);
  field_->setObjectName(QStringLiteral("linkField"));
  field_->setPlaceholderText(QStringLiteral("https://"));
  field_->setAccessibleName(QStringLiteral("Link address"));
  field_->setMinimumWidth(380);
  content()->addWidget(field_);
  auto* note = new QLabel(QStringLiteral("Links open with Ctrl+click."), this);
  note->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
  content()->addWidget(note);

  remove_ = addButton(QStringLiteral("Remove Link"));
  remove_->setObjectName(QStringLiteral("removeLinkButton"));
  // Without a link there is nothing to remove.
  remove_->setVisible(!currentLink.isEmpty());
  auto* cancel = addButton(QStringLiteral("Cancel"));
  apply_ = addButton(QStringLiteral("Apply"), true);
  apply_->setObjectName(QStringLiteral("applyLinkButton"));
  connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(this); });
  connect(remove_, &QPushButton::clicked, this, [this] {
    emit removed();
    closeDialog(this);
  });
  connect(apply_, &QPushButton::clicked, this, [this] {
    const QString link = field_->text().trimmed();
    // Applying an emptied or blank field counts as removing the link, so applied() does not carry
    // an empty address.
    if (link.isEmpty()) {
      emit removed();
    } else {
      emit applied(link);
    }
    closeDialog(this);
  });
  // Typing replaces the old address at once.
  field_->selectAll();
}

}  // namespace tallowmere
