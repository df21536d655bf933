/*
 * Asks for one of the given tags and reports it through one of two signals, one for each kind of
 * export. Both buttons make the same check, so a click with nothing chosen does nothing. The
 * export itself is left to the receiver, and neither export button closes the dialog.
 */
#include "app/screens/home/export_by_tag_dialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowmere {

ExportByTagDialog::ExportByTagDialog(QWidget* parent, const QStringList& tags)
    : ModalDialog(parent, QStringLiteral("Export Journals by Tag"), true) {
  setObjectName(QStringLiteral("exportByTagDialog"));
  choice_ = new QComboBox(this);
  choice_->setObjectName(QStringLiteral("tagChoice"));
  choice_->addItems(tags);
  choice_->setPlaceholderText(QStringLiteral("Select a tag"));
  choice_->setAccessibleName(choice_->placeholderText());
  // Filling an empty combo box selects its first entry. Going back to -1 shows the placeholder and
  // makes the user pick a tag before an export can start.
  choice_->setCurrentIndex(-1);
  choice_->setMinimumWidth(320);
  content()->addWidget(choice_);
  // Beside "Export", before "Cancel".
  withPictures_ = addButton(QStringLiteral("Export with Pictures"));
  withPictures_->setObjectName(QStringLiteral("exportWithPicturesButton"));
  auto* cancel = addButton(QStringLiteral("Cancel"));
  export_ = addButton(QStringLiteral("Export"), true);
  export_->setObjectName(QStringLiteral("exportButton"));
  connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(this); });
  connect(export_, &QPushButton::clicked, this, [this] {
    const QString tag = choice_->currentIndex() >= 0 ? choice_->currentText() : QString();
    if (!tag.isEmpty()) emit exportRequested(tag);
  });
  connect(withPictures_, &QPushButton::clicked, this, [this] {
    const QString tag = choice_->currentIndex() >= 0 ? choice_->currentText() : QString();
    if (!tag.isEmpty()) emit exportWithPicturesRequested(tag);
  });
}

}  // namespace tallowmere
