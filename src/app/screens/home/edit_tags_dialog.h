#pragma once

#include "app/app_export.h"
#include "app/widgets/modal_dialog.h"

class QPushButton;

namespace tallowmere {

class TagSelector;

// "Edit Tags": the tag selector with the journal's tags chosen at first.
class APP_EXPORT EditTagsDialog : public ModalDialog {
  Q_OBJECT
 public:
  EditTagsDialog(QWidget* parent, const QStringList& initialTags, const QString& storedText);

  TagSelector* selector() const { return selector_; }
  QPushButton* saveButton() const { return save_; }
  // The chosen tags joined by ", ", trimmed.
  QString tagsText() const { return tagsText_.trimmed(); }

 signals:
  void saveRequested();

 private:
  TagSelector* selector_;
  QPushButton* save_;
  QString tagsText_;
};

}  // namespace tallowmere
