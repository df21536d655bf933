/*
 * Builds the form for a new journal: a title field, a tag selector and the buttons Cancel and
 * Create. The selector's callback keeps tagsText_ in step with the chosen tags, and Create emits
 * createRequested once the title is not empty. The dialog stores nothing and does not close itself
 * on Create, so the receiver reads titleField() and tagsText() and decides what follows.
 */
#include "app/screens/home/create_journal_dialog.h"

#include "app/widgets/fitting_scroll_area.h"
#include "app/widgets/tag_selector.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowmere {

CreateJournalDialog::CreateJournalDialog(QWidget* parent, const QStringList& knownTags)
    : ModalDialog(parent, QStringLiteral("Create New Journal"), true) {
  setObjectName(QStringLiteral("createDialog"));
  auto* body = new QWidget(this);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  auto* question = new QLabel(QStringLiteral("What topic are you working on?"), body);
  bodyLayout->addWidget(question);
  field_ = new QLineEdit(body);
  field_->setObjectName(QStringLiteral("titleField"));
  field_->setPlaceholderText(QStringLiteral("Topic Title"));
  question->setBuddy(field_);
  field_->setAccessibleName(question->text());
  bodyLayout->addWidget(field_);
  bodyLayout->addSpacing(16);
  bodyLayout->addWidget(new QLabel(QStringLiteral("Select game tags (or add new):"), body));
  // No tag is chosen at first. The callback replaces the whole text instead of adding to it, so
  // choosing "rpg" and "co-op" leaves "rpg, co-op" in tagsText_.
  auto* selector = new TagSelector(
      knownTags, {},
      [this](const QStringList& names) { tagsText_ = names.join(QStringLiteral(", ")); },
      QStringLiteral("Add a tag"), body);
  bodyLayout->addWidget(selector);
  bodyLayout->addStretch(1);
  body->setMinimumWidth(460);
  // Grows with the tags up to the window's height, then scrolls.
  setScrollingContent(body);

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
