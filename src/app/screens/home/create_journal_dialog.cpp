#include "app/screens/home/create_journal_dialog.h"

#include "app/widgets/tag_selector.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tallowmere {

CreateJournalDialog::CreateJournalDialog(QWidget* parent, const QStringList& knownTags)
    : ModalDialog(parent, QStringLiteral("Create New Journal"), false) {
  setObjectName(QStringLiteral("createDialog"));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->addWidget(new QLabel(QStringLiteral("What topic are you working on?"), body));
  field_ = new QLineEdit(body);
  field_->setObjectName(QStringLiteral("titleField"));
  field_->setPlaceholderText(QStringLiteral("Topic Title"));
  bodyLayout->addWidget(field_);
  bodyLayout->addSpacing(16);
  bodyLayout->addWidget(new QLabel(QStringLiteral("Select game tags (or add new):"), body));
  auto* selector = new TagSelector(
      knownTags, {},
      [this](const QStringList& names) { tagsText_ = names.join(QStringLiteral(", ")); },
      QStringLiteral("Add a tag"), body);
  bodyLayout->addWidget(selector);
  bodyLayout->addStretch(1);
  scroll->setWidget(body);
  scroll->setMinimumSize(460, 280);
  content()->addWidget(scroll);

  auto* cancel = addButton(QStringLiteral("Cancel"));
  create_ = addButton(QStringLiteral("Create"), true);
  create_->setObjectName(QStringLiteral("createButton"));
  connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(this); });
  connect(create_, &QPushButton::clicked, this, [this] {
    // The title is stored exactly as typed; only an empty field is refused.
    if (!field_->text().isEmpty()) emit createRequested();
  });
}

}  // namespace tallowmere
