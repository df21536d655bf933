// The home screen's journal actions: the options menu, rename, delete,
// create and edit tags. Store failures are shown and the dialogs stay open.

#include "app/async.h"
#include "app/data/backup_service.h"
#include "app/data/database_helper.h"
#include "app/export/journal_document_exports.h"
#include "app/screens/home/create_journal_dialog.h"
#include "app/screens/home/edit_tags_dialog.h"
#include "app/screens/home/journal_exchange_actions.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/home/rename_journal_dialog.h"
#include "app/screens/home/tag_names.h"
#include "app/data/record_values.h"
#include "app/utf8_text.h"
#include "app/widgets/confirm_delete_dialog.h"
#include "app/widgets/options_menu.h"
#include "app/widgets/tag_selector.h"
#include "core/data/journal_store.h"
#include "core/data/tags_text.h"
#include "core/data/time_text.h"
#include "core/diagnostics.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace tallowmere {

// The prefix and the error are joined as they stand, so callers end the prefix with a colon and a
// space: "Error renaming topic: " and "disk full" give "Error renaming topic: disk full".
void HomeScreen::reportFailure(const char* prefix, const QString& error) {
  logDiagnostic(prefix, error.toStdString());
  showMessage(QString::fromUtf8(prefix) + error);
}

void HomeScreen::_showJournalOptions(const data::Record& journal, const QPoint& globalPos) {
  _showJournalOptions(journal, QRect(globalPos, QSize(1, 1)), false);
}

// Each row's callback holds its own copy of the record, since it may run after this function has
// returned and the reference has ended. Markdown and PDF go to documentExports_, the export with
// pictures goes to exchange_, and the other rows call this screen's own methods.
void HomeScreen::_showJournalOptions(const data::Record& journal, const QRect& anchor,
                                     bool fromKeyboard) {
  auto* menu = new OptionsMenu(this);
  menu->setObjectName(QStringLiteral("journalOptions"));
  menu->addRow(QStringLiteral("Export Topic"), [this, journal] { _exportSingleJournal(journal); });
  menu->addRow(QStringLiteral("Export with Pictures"),
               [this, journal] { exchange_->exportWithPictures(journal); });
  using Format = exporting::JournalDocumentExports::Format;
  menu->addRow(QStringLiteral("Export as Markdown"),
               [this, journal] { documentExports_->exportJournal(journal, Format::Markdown); });
  menu->addRow(QStringLiteral("Export as PDF"),
               [this, journal] { documentExports_->exportJournal(journal, Format::Pdf); });
  menu->addRow(QStringLiteral("Rename Topic"),
               [this, journal] { _showRenameJournalDialog(journal); });
  menu->addRow(QStringLiteral("Edit Tags"), [this, journal] { _showEditTagsDialog(journal); });
  menu->addDestructiveRow(QStringLiteral("Delete Topic"),
                          [this, journal] { _confirmDeleteJournal(journal); });
  menu->openAt(anchor, fromKeyboard);
}

// The title and the id are read up front and captured by value, so the handlers don't depend on
// the caller's record. A successful write closes the dialog and reloads the list; a failed one
// leaves both as they are.
void HomeScreen::_showRenameJournalDialog(const data::Record& journal) {
  const QString current = recordText(journal, "game_title");
  const qint64 id = recordId(journal);
  auto* dialog = new RenameJournalDialog(this, current);
  // Turns null when the dialog is destroyed, which can happen while a write is still running. The
  // reply therefore tests it before touching the dialog.
  QPointer<RenameJournalDialog> guard(dialog);
  connect(dialog, &RenameJournalDialog::saveRequested, this,
          [this, guard, current, id](const QString& title) {
            // Nothing is written or reloaded for an empty or unchanged title. With "Garden" as the
            // current title, saving "Garden" ends here, while "garden" goes on to the store, as
            // the comparison is case sensitive.
            if (title.isEmpty() || title == current) {
              closeDialog(guard);
              return;
            }
            // Disabled while the write runs, so a second press can't start another one; the
            // failure branch enables it again.
            guard->saveButton()->setEnabled(false);
            auto future = DatabaseHelper::instance().run(
                [id, title = title.toStdString()](data::Database& db) {
                  return data::renameJournal(db, id, title);
                });
            whenDone(this, future, [this, guard](const Outcome<int64_t>& outcome) {
              if (!outcome.ok()) {
                // The dialog stays open with what was typed.
                reportFailure("Error renaming topic: ", outcome.error);
                if (guard) guard->saveButton()->setEnabled(true);
                return;
              }
              if (guard) closeDialog(guard);
              // Outside the guard's test on purpose: the stored title has changed even if the
              // dialog has gone by now, so the list has to be read again.
              _refreshData();
            });
          });
  dialog->openModal();
  // With the whole title selected, the first character typed replaces it.
  dialog->titleField()->selectAll();
  dialog->titleField()->setFocus();
}

// Nothing is deleted until the dialog emits confirmed. The handler keeps only the id, which is all
// the deletion needs.
void HomeScreen::_confirmDeleteJournal(const data::Record& journal) {
  const qint64 id = recordId(journal);
  auto* dialog = new ConfirmDeleteDialog(
      this, QStringLiteral("Delete Topic?"),
      deleteQuestion(recordText(journal, "game_title"),
                     QStringLiteral("? This action cannot be undone and will delete all entries "
                                    "and tasks associated with this topic.")));
  dialog->setObjectName(QStringLiteral("deleteDialog"));
  connect(dialog, &ConfirmDeleteDialog::confirmed, this, [this, id] {
    // Taken in the store's order before the deletion, so a mistaken delete
    // can be undone from it.
    BackupService::instance().backupNow();
    whenDone(this, DatabaseHelper::instance().deleteJournal(id),
             [this](const Outcome<qint64>& outcome) {
               // After a failure the list isn't reloaded, so the row stays in view and the message
               // bar gives the reason.
               if (!outcome.ok()) {
                 reportFailure("Error deleting topic: ", outcome.error);
                 return;
               }
               _refreshData();
             });
  });
  dialog->openModal();
}

void HomeScreen::_showAddJournalDialog() {
  // The known tag names come first; the dialog opens only when they arrive.
  whenDone(this, DatabaseHelper::instance().getAllTags(),
           [this](const Outcome<std::vector<std::string>>& outcome) {
             // Without the tag names no dialog opens, unlike in _showEditTagsDialog, which builds
             // its dialog first and fills in the names later.
             if (!outcome.ok()) {
               reportFailure("Error loading tags: ", outcome.error);
               return;
             }
             openAddJournalDialog(tagNames(*outcome.value));
           });
}

void HomeScreen::openAddJournalDialog(const QStringList& knownTags) {
  auto* dialog = new CreateJournalDialog(this, knownTags);
  QPointer<CreateJournalDialog> guard(dialog);
  // The record is built when creation is requested, not when the dialog opens, so created_at is
  // taken at that moment, and again on a second try after a failure. The tags are stored as one
  // text.
  connect(dialog, &CreateJournalDialog::createRequested, this, [this, guard] {
    data::Record journal = data::Record::object();
    journal["game_title"] = guard->titleField()->text().toStdString();
    journal["created_at"] = data::creationTimeText();
    journal["tags"] = guard->tagsText().toStdString();
    guard->createButton()->setEnabled(false);
    whenDone(this, DatabaseHelper::instance().insertJournal(journal),
             [this, guard](const Outcome<qint64>& outcome) {
               if (!outcome.ok()) {
                 // The dialog stays open with the title and tags as typed.
                 reportFailure("Error creating journal: ", outcome.error);
                 if (guard) guard->createButton()->setEnabled(true);
                 return;
               }
               if (guard) closeDialog(guard);
               // The new journal's row takes the focus once it is listed.
               focusJournalId_ = *outcome.value;
               // Has to come after focusJournalId_ is set, because the load started here is the
               // one that should use it.
               _refreshData();
             });
  });
  dialog->openModal();
  dialog->titleField()->setFocus();
}

// The stored tags are used in two forms: split into names to fill the selector, and as the
// original text to tell on saving whether anything has changed.
void HomeScreen::_showEditTagsDialog(const data::Record& journal) {
  const qint64 id = recordId(journal);
  const QString stored = recordText(journal, "tags");
  QStringList initial;
  for (const std::string& name : data::splitTags(stored.toStdString())) {
    initial << utf8ToQString(name);
  }
  auto* dialog = new EditTagsDialog(this, initial, stored);
  QPointer<EditTagsDialog> guard(dialog);
  // The known tags arrive on their own, apart from the journal's tags. A failure here is only
  // logged and the dialog stays open, because the journal's own tags don't depend on this list.
  whenDone(dialog, DatabaseHelper::instance().getAllTags(),
           [guard](const Outcome<std::vector<std::string>>& outcome) {
             if (!outcome.ok()) {
               logDiagnostic("Error loading tags: ", outcome.error.toStdString());
               return;
             }
             guard->selector()->setAvailableTags(tagNames(*outcome.value));
           });
  connect(dialog, &EditTagsDialog::saveRequested, this, [this, guard, stored, id] {
    const QString text = guard->tagsText();
    // Compares the whole texts, so the same names in another order count as a change and are
    // written.
    if (text == stored) {
      closeDialog(guard);
      return;
    }
    guard->saveButton()->setEnabled(false);
    auto future =
        DatabaseHelper::instance().run([id, tags = text.toStdString()](data::Database& db) {
          return data::updateJournalTags(db, id, tags);
        });
    // Works like the rename reply: the button comes back after a failure, and the list is reloaded
    // after a success whether or not the dialog still exists.
    whenDone(this, future, [this, guard](const Outcome<int64_t>& outcome) {
      if (!outcome.ok()) {
        reportFailure("Error updating tags: ", outcome.error);
        if (guard) guard->saveButton()->setEnabled(true);
        return;
      }
      if (guard) closeDialog(guard);
      _refreshData();
    });
  });
  dialog->openModal();
  dialog->selector()->inputField()->setFocus();
}

}  // namespace tallowmere
