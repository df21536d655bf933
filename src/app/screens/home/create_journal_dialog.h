#pragma once

#include "app/app_export.h"
#include "app/widgets/modal_dialog.h"

class QLineEdit;
class QPushButton;

namespace tallowmere {

// "Create New Journal": the title field and the tag section. Cancel, Escape
// and the close button close it; Create asks the owner to store the journal.
class APP_EXPORT CreateJournalDialog : public ModalDialog {
  Q_OBJECT
 public:
  CreateJournalDialog(QWidget* parent, const QStringList& knownTags);

  QLineEdit* titleField() const { return field_; }
  QPushButton* createButton() const { return create_; }
  // The chosen tags joined by ", ", trimmed.
  QString tagsText() const { return tagsText_.trimmed(); }

 signals:
  // Create was pressed with a title (an empty field asks nothing).
  void createRequested();

 private:
  QLineEdit* field_;
  QPushButton* create_;
  QString tagsText_;
};

}  // namespace tallowmere
