#include "app/screens/home/edit_tags_dialog.h"

#include "app/widgets/fitting_scroll_area.h"
#include "app/widgets/tag_selector.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tallowmere {

EditTagsDialog::EditTagsDialog(QWidget* parent, const QStringList& initialTags,
                               const QString& storedText)
    : ModalDialog(parent, QStringLiteral("Edit Tags"), true), tagsText_(storedText) {
  setObjectName(QStringLiteral("editTagsDialog"));
  // Known names arrive later (setAvailableTags); until then none are offered.
  selector_ = new TagSelector(
      {}, initialTags,
      [this](const QStringList& names) { tagsText_ = names.join(QStringLiteral(", ")); },
      QStringLiteral("Add a tag"), this);
  selector_->setMinimumWidth(420);
  // Grows with the tags (also when the known ones arrive) up to the window's
  // height, then scrolls.
  setScrollingContent(selector_);
  auto* cancel = addButton(QStringLiteral("Cancel"));
  save_ = addButton(QStringLiteral("Save"), true);
  save_->setObjectName(QStringLiteral("saveButton"));
  connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(this); });
  connect(save_, &QPushButton::clicked, this, &EditTagsDialog::saveRequested);
}

}  // namespace tallowmere
