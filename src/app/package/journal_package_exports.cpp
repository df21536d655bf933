/*
 * Takes one journal, or the journals of a tag, through a chain of asynchronous steps: start() asks
 * for the target path, read() builds the document on the store's worker and looks for files
 * outside the media folder, and write() packs everything on a pool thread. Each step starts the
 * next from its completion callback, with the values it needs copied into the lambda. The endings
 * handled here, cancelled and failed ones too, meet in finish().
 */
#include "app/package/journal_package_exports.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/export/export_images.h"
#include "app/export/export_progress_dialog.h"
#include "app/export/journal_document_exports.h"
#include "app/export/outside_pictures_question.h"
#include "app/package/package_reader.h"
#include "app/package/package_writer.h"
#include "app/platform/media_folder.h"
#include "app/platform/platform_services.h"
#include "app/data/record_values.h"
#include "app/widgets/message_bar.h"
#include "core/data/exchange.h"
#include "core/data/package_media.h"
#include "core/export/markdown_folder.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace tallowmere::package {

namespace {

constexpr int kPerMille = 1000;

// What the store's worker hands back: the document and the files its
// entries take from outside the media folder.
struct ReadPackage {
  std::string document;
  QStringList outside;
};

}  // namespace

JournalPackageExports::JournalPackageExports(QWidget* screen) : QObject(screen), screen_(screen) {}

JournalPackageExports::~JournalPackageExports() {
  // Finds the watchers that write() made children of this object. Cancelling makes the worker's
  // next progress call return false. Nothing waits for the worker here; it holds copies and no
  // pointer to this object.
  for (QFutureWatcherBase* watcher : findChildren<QFutureWatcherBase*>()) watcher->cancel();
}

void JournalPackageExports::finish(const QString& message) {
  MessageBar::showFrom(screen_, message);
  emit finished(message);
}

void JournalPackageExports::exportJournal(const data::Record& journal) {
  const QString title = recordText(journal, "game_title");
  const QString name =
      QString::fromStdString(exporting::safeFileName(title.toStdString(), "journal")) +
      QStringLiteral(".tallowmere");
  // The journal is captured by value because the reading runs later, on another thread, after the
  // file dialog has been answered.
  start(QStringLiteral("“%1”").arg(title), QStringLiteral("Export Journal with Pictures"), name,
        [journal](data::Database& db) { return data::exportJournal(db, journal); });
}

void JournalPackageExports::exportTag(const QString& tag) {
  const QString name =
      QString::fromStdString(exporting::safeFileName(tag.toStdString(), "journals")) +
      QStringLiteral(".tallowmere");
  start(QStringLiteral("the journals tagged “%1”").arg(tag),
        QStringLiteral("Export Journals with Pictures"), name,
        [tag = tag.toStdString()](data::Database& db) { return data::exportJournalsByTag(db, tag); });
}

void JournalPackageExports::start(const QString& what, const QString& dialogTitle,
                                  const QString& suggestedName, Reading reading) {
  whenDone(this, PlatformServices::instance().fileDialogs().saveFile(dialogTitle, suggestedName),
           [this, what, reading](const Outcome<std::optional<QString>>& chosen) {
             // The order matters: the choice is looked at only after ok(), and the path only once
             // a choice is known to be there.
             if (!chosen.ok() || !*chosen.value || (*chosen.value)->isEmpty()) {
               finish(QStringLiteral("Export cancelled."));
               return;
             }
             read(what, **chosen.value, reading);
           });
}

void JournalPackageExports::read(const QString& what, const QString& path, Reading reading) {
  const QString media = MediaFolder::path();
  // The document read, and its entries' files looked at, off the UI thread.
  auto future = DatabaseHelper::instance().run([reading, media](data::Database& db) {
    ReadPackage read;
    read.document = reading(db);
    // An empty document is not parsed; the callback below turns it into the message that no
    // journals were found.
    if (read.document.empty()) return read;
    QStringList paths;
    for (const data::EmbeddedMedia& file : data::embeddedMedia(data::parseExchange(read.document))) {
      paths << QString::fromStdString(file.path);
    }
    read.outside = exporting::ExportImages::outsideMediaFolder(paths, media, PackageLimits{}.maxMemberBytes);
    return read;
  });
  whenDone(this, future, [this, what, path](const Outcome<ReadPackage>& read) {
    if (!read.ok()) return finish(QStringLiteral("Export failed: ") + read.error);
    if (read.value->document.empty()) return finish(QStringLiteral("No journals found for that tag."));
    // Copied, since the outcome is only a reference and the answer to the question may come after
    // this callback has returned.
    const std::string document = read.value->document;
    if (read.value->outside.isEmpty()) return write(what, path, document, false);
    // Files from elsewhere on this computer go only where the user means them to.
    exporting::askAboutOutsidePictures(
        screen_, read.value->outside, [this, what, path, document](std::optional<bool> include) {
          // No value means the question was called off. False still exports; write() hands it on
          // to the picture gate.
          if (!include) return finish(QStringLiteral("Export cancelled."));
          write(what, path, document, *include);
        });
  });
}

void JournalPackageExports::write(const QString& what, const QString& path,
                                  const std::string& document, bool includeOutside) {
  auto* dialog = new exporting::ExportProgressDialog(
      screen_, QStringLiteral("Exporting"),
      QStringLiteral("Exporting %1 with pictures…").arg(what));
  dialog->openModal();
  QPointer<exporting::ExportProgressDialog> guard(dialog);
  const QString media = MediaFolder::path();
  const exporting::ImageGate gate =
      exporting::ExportImages(media, includeOutside).fileGate(PackageLimits{}.maxMemberBytes);
  QFuture<PackageSummary> future = QtConcurrent::run(
      [path, document, media, gate](QPromise<PackageSummary>& promise) {
        promise.setProgressRange(0, kPerMille);
        const exporting::ExportProgress progress = [&promise](int done, int total) {
          // Widened to 64 bits first, as done times 1000 overflows an int from 2,147,484 on. With
          // 1 of 3 done this gives 333.
          if (total > 0) promise.setProgressValue(int(qint64(done) * kPerMille / total));
          return !promise.isCanceled();
        };
        promise.addResult(writeJournalPackage(path, document, media, gate, progress));
      });
  auto* watcher = new QFutureWatcher<PackageSummary>(this);
  // Set only by the dialog's cancel, so the finished handler can tell a cancel from a failure.
  // Shared, because two lambdas hold it.
  auto cancelled = std::make_shared<bool>(false);
  connect(watcher, &QFutureWatcherBase::progressValueChanged, guard,
          [guard](int value) { guard->setProgress(value, kPerMille); });
  connect(guard, &exporting::ExportProgressDialog::cancelRequested, watcher, [watcher, cancelled] {
    *cancelled = true;
    watcher->cancel();
  });
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, guard, cancelled] {
    watcher->deleteLater();
    if (guard) closeDialog(guard);
    const Outcome<PackageSummary> outcome = outcomeOf(watcher->future());
    // An outcome that is ok is reported as written, even when cancel was pressed too late to
    // matter.
    if (!outcome.ok() && *cancelled) return finish(QStringLiteral("Export cancelled."));
    if (!outcome.ok()) return finish(QStringLiteral("Export failed: ") + outcome.error);
    finish(exporting::exportedMessage(outcome.value->path, outcome.value->missing,
                                      outcome.value->leftOut));
  });
  // Comes last: with the connections made first, no signal of a quick export is missed.
  watcher->setFuture(future);
}

}  // namespace tallowmere::package
