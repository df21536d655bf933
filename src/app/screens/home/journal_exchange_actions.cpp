/*
 * Moves journals between the database and files chosen by the user. An export reads the text from
 * the database, asks for a path and then writes the file; an import asks for a path, reads the
 * file and hands its text to the database. Each step starts in the callback of the one before, so
 * a failure or a cancelled choice ends the chain with a message. Packages with pictures are left
 * to two helper objects, which take over once the journal, tag or path is known.
 */
#include "app/screens/home/journal_exchange_actions.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/exchange_files.h"
#include "app/package/journal_package_exports.h"
#include "app/package/journal_package_imports.h"
#include "app/platform/platform_services.h"
#include "app/screens/home/export_by_tag_dialog.h"
#include "app/screens/home/tag_names.h"
#include "app/utf8_text.h"
#include "app/widgets/message_bar.h"
#include "core/data/exchange.h"
#include "core/diagnostics.h"

#include <QComboBox>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>

namespace tallowmere {

// The screen is the QObject parent and so owns this object. It is also kept in screen_, as the
// parent for dialogs and the place where messages are shown.
JournalExchangeActions::JournalExchangeActions(QWidget* screen)
    : QObject(screen),
      screen_(screen),
      packageExports_(new package::JournalPackageExports(screen)),
      packageImports_(new package::JournalPackageImports(screen)) {
  // Connects signal to signal, so a listener needs only this class's imported signal for both
  // packages and plain exchange files.
  connect(packageImports_, &package::JournalPackageImports::imported, this,
          &JournalExchangeActions::imported);
}

void JournalExchangeActions::exportWithPictures(const data::Record& journal) {
  packageExports_->exportJournal(journal);
}

void JournalExchangeActions::showMessage(const QString& text) { MessageBar::showFrom(screen_, text); }

// Returns the text instead of showing it, so the caller decides how it is shown: directly through
// showMessage, or through finish in the tag export, which closes the dialog first.
QString JournalExchangeActions::failure(const char* prefix, const QString& error) {
  logDiagnostic(prefix, error.toStdString());
  return QString::fromUtf8(prefix) + error;
}

// The record is captured by value in both lambdas, because they run later than this call: one
// reads the database, the other needs the title for the file name.
void JournalExchangeActions::exportSingleJournal(const data::Record& journal) {
  auto future = DatabaseHelper::instance().run(
      [journal](data::Database& db) { return data::exportJournal(db, journal); });
  whenDone(this, future, [this, journal](const Outcome<std::string>& outcome) {
    if (!outcome.ok()) {
      showMessage(failure("Export failed: ", outcome.error));
      return;
    }
    auto it = journal.find("game_title");
    // A missing title, or one that isn't a string such as null, becomes a null pointer for the
    // file name, which keeps it apart from an empty title, passed as a pointer to an empty string.
    // The test also keeps get_ref from being called on a value of another type.
    const bool absent = it == journal.end() || !it->is_string();
    const QString title = absent ? QString() : utf8ToQString(it->get_ref<const std::string&>());
    const QString name =
        singleExportFileName(absent ? nullptr : &title, QDateTime::currentMSecsSinceEpoch());
    // Copied because the outcome is only a reference here, while the text is needed again when the
    // path has been chosen.
    const std::string text = *outcome.value;
    whenDone(this,
             PlatformServices::instance().fileDialogs().saveFile(
                 QStringLiteral("Save Exported Journal"), name),
             [this, text](const Outcome<std::optional<QString>>& chosen) {
               // There are two layers: the outcome says whether the dialog worked, and the
               // optional inside it is empty when no path was picked. Both cases end with the same
               // message, and only after this test may the value be dereferenced twice.
               if (!chosen.ok() || !*chosen.value) {
                 showMessage(QStringLiteral("Export cancelled."));
                 return;
               }
               const QString path = **chosen.value;
               whenDone(this, writeFileText(path, text),
                        [this, path](const Outcome<void>& written) {
                          showMessage(written.ok() ? QStringLiteral("Exported to ") + path
                                                   : failure("Export failed: ", written.error));
                        });
             });
  });
}

void JournalExchangeActions::exportJournalsByTagDialog() {
  whenDone(this, DatabaseHelper::instance().getAllTags(),
           [this](const Outcome<std::vector<std::string>>& outcome) {
             if (!outcome.ok()) {
               showMessage(failure("Error loading tags: ", outcome.error));
               return;
             }
             openExportByTagDialog(tagNames(*outcome.value));
           });
}

// The dialog stays open with its button disabled while a plain export runs through the database,
// the file dialog and the writing. An export with pictures closes it at once.
void JournalExchangeActions::openExportByTagDialog(const QStringList& tags) {
  auto* dialog = new ExportByTagDialog(screen_, tags);
  QPointer<ExportByTagDialog> guard(dialog);
  connect(dialog, &ExportByTagDialog::exportRequested, this, [this, guard](const QString& tag) {
    guard->exportButton()->setEnabled(false);
    // Each way out of the plain export ends here, whether it failed, found nothing, was cancelled
    // or was written. That is why the button isn't enabled again: the dialog closes in each case,
    // unless it has already gone, and then the message is shown.
    auto finish = [this, guard](const QString& message) {
      if (guard) closeDialog(guard);
      showMessage(message);
    };
    whenDone(this, DatabaseHelper::instance().exportJournalsByTag(tag.toStdString()),
             [this, tag, finish](const Outcome<std::string>& outcome) {
               if (!outcome.ok()) {
                 finish(failure("Export failed: ", outcome.error));
                 return;
               }
               // An empty text means that no journal has the tag. Stopping here avoids asking for
               // a path and writing an empty file.
               if (outcome.value->empty()) {
                 finish(QStringLiteral("No journals found for that tag."));
                 return;
               }
               const std::string text = *outcome.value;
               const QString name = tagExportFileName(tag, QDateTime::currentMSecsSinceEpoch());
               whenDone(this,
                        PlatformServices::instance().fileDialogs().saveFile(
                            QStringLiteral("Save Exported Journals"), name),
                        [this, text, finish](const Outcome<std::optional<QString>>& chosen) {
                          if (!chosen.ok() || !*chosen.value) {
                            finish(QStringLiteral("Export cancelled."));
                            return;
                          }
                          const QString path = **chosen.value;
                          whenDone(this, writeFileText(path, text),
                                   [this, path, finish](const Outcome<void>& written) {
                                     finish(written.ok()
                                                ? QStringLiteral("Exported to ") + path
                                                : failure("Export failed: ", written.error));
                                   });
                        });
             });
  });
  // The dialog has no further part in this export, so it is closed before packageExports_ takes
  // over with the tag.
  connect(dialog, &ExportByTagDialog::exportWithPicturesRequested, this,
          [this, guard](const QString& tag) {
            if (guard) closeDialog(guard);
            packageExports_->exportTag(tag);
          });
  dialog->openModal();
  dialog->tagChoice()->setFocus();
}

void JournalExchangeActions::importJournalsDialog() {
  whenDone(this, PlatformServices::instance().fileDialogs().openFile({QStringLiteral("json"), QStringLiteral("tallowmere")}),
           [this](const Outcome<std::optional<QString>>& chosen) {
             // An empty path counts as a cancelled choice, just like no path. The order matters:
             // the optional is tested before isEmpty reads through it.
             if (!chosen.ok() || !*chosen.value || (*chosen.value)->isEmpty()) {
               showMessage(QStringLiteral("Import cancelled."));
               return;
             }
             const QString path = **chosen.value;
             // A package is handed over whole, and its success comes back through the signal
             // connected in the constructor. Any other file is read as text and imported as JSON.
             if (package::JournalPackageImports::isPackage(path)) {
               packageImports_->importPackage(path);
               return;
             }
             whenDone(this, readFileText(path), [this, path](const Outcome<std::string>& read) {
               if (!read.ok()) {
                 showMessage(failure("Import failed: ", read.error));
                 return;
               }
               whenDone(this, DatabaseHelper::instance().importJournalsFromJson(*read.value),
                        [this, path](const Outcome<void>& done) {
                          if (!done.ok()) {
                            showMessage(failure("Import failed: ", done.error));
                            return;
                          }
                          // Emitted only once the database import has succeeded, so a listener
                          // that reads the journals again finds the new ones.
                          emit imported();
                          showMessage(QStringLiteral("Import successful from ") + path);
                        });
             });
           });
}

}  // namespace tallowmere
