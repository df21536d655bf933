/*
 * Takes one journal from the choice of a target path to a finished Markdown folder or PDF.
 * exportJournal asks for the path, run loads the journal off the UI thread and, if needed, asks
 * about pictures from outside the media folder, and write starts the writer on a worker thread.
 * The steps are chained by callbacks on this object. A shared flag per progress dialog remembers a
 * cancel between them, and each way out ends in finish, which shows the message and emits
 * finished.
 */
#include "app/export/journal_document_exports.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/export/export_images.h"
#include "app/export/export_progress_dialog.h"
#include "app/export/outside_pictures_question.h"
#include "app/export/pdf_export.h"
#include "app/export/unfinished_exports.h"
#include "app/platform/media_folder.h"
#include "app/platform/platform_services.h"
#include "app/data/record_values.h"
#include "app/widgets/message_bar.h"
#include "core/data/journal_store.h"
#include "core/export/markdown_folder.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace tallowmere::exporting {

namespace {

// Progress is passed on in thousandths, whatever unit a writer counts in.
constexpr int kPerMille = 1000;

// A journal read for export, with the pictures its entries take from
// outside the media folder.
struct LoadedJournal {
  JournalForExport journal;
  QStringList outside;
};

// Runs on a worker thread and touches no widgets. Progress and cancelling go through the promise:
// the writer calls progress as it works, and a false result tells it that the export was
// cancelled. An exception from a writer ends up in the future.
void writeExport(QPromise<ExportSummary>& promise, const JournalForExport& journal,
                 JournalDocumentExports::Format format, const QString& path,
                 const ImageGate& gate) {
  promise.setProgressRange(0, kPerMille);
  const ExportProgress progress = [&promise](int done, int total) {
    // Step 3 of 8 gives 375. The product is taken in 64 bits so that a large step count cannot
    // overflow.
    if (total > 0) promise.setProgressValue(int(qint64(done) * kPerMille / total));
    return !promise.isCanceled();
  };
  ExportSummary summary{path, 0, 0};
  if (format == JournalDocumentExports::Format::Pdf) {
    const PdfResult result = writeJournalPdf(journal, path, progress, gate);
    summary.missingImages = result.missingImages;
    summary.leftOutImages = result.leftOutImages;
  } else {
    // Named so that it lives until the folder writer has returned or thrown; an unnamed temporary
    // would be gone before the writing began.
    const UnfinishedExports noted(path);
    const MarkdownFolderResult result =
        writeMarkdownFolder(journal, path.toStdString(), progress, gate);
    summary.missingImages = result.missingImages;
    summary.leftOutImages = result.leftOutImages;
  }
  // A cancelled promise takes no result, so a cancel that arrives before this line leaves the
  // future without a summary.
  promise.addResult(summary);
}

}  // namespace

// Counts of zero add nothing. One missing and two left out give "(1 image not found) (2 pictures
// from outside the media folder left out)" after the path.
QString exportedMessage(const QString& path, int missing, int leftOut) {
  QString message = QStringLiteral("Exported to ") + path;
  if (missing > 0) {
    message += missing == 1 ? QStringLiteral(" (1 image not found)")
                            : QStringLiteral(" (%1 images not found)").arg(missing);
  }
  if (leftOut > 0) {
    message += leftOut == 1 ? QStringLiteral(" (1 picture from outside the media folder left out)")
                            : QStringLiteral(" (%1 pictures from outside the media folder left out)")
                                  .arg(leftOut);
  }
  return message;
}

JournalDocumentExports::JournalDocumentExports(QWidget* screen) : QObject(screen), screen_(screen) {}

JournalDocumentExports::~JournalDocumentExports() {
  // The watchers made in write are children of this object, so they can be found here without a
  // list. cancel only asks; it does not wait for the worker to stop.
  for (QFutureWatcherBase* watcher : findChildren<QFutureWatcherBase*>()) watcher->cancel();
}

void JournalDocumentExports::finish(const QString& message) {
  MessageBar::showFrom(screen_, message);
  emit finished(message);
}

void JournalDocumentExports::exportJournal(const data::Record& journal, Format format) {
  const bool pdf = format == Format::Pdf;
  const std::string title = recordText(journal, "game_title").toStdString();
  QString suggested = QString::fromStdString(safeFileName(title, "journal"));
  // Only the PDF gets a suffix, as the Markdown export writes a folder.
  if (pdf) suggested += QStringLiteral(".pdf");
  const QString dialogTitle = pdf ? QStringLiteral("Export Journal as PDF")
                                  : QStringLiteral("Export Journal as Markdown");
  whenDone(this, PlatformServices::instance().fileDialogs().saveFile(dialogTitle, suggested),
           [this, journal, format](const Outcome<std::optional<QString>>& chosen) {
             // A failed dialog, no choice and an empty path are all treated as a cancel.
             if (!chosen.ok() || !*chosen.value || (*chosen.value)->isEmpty()) {
               finish(QStringLiteral("Export cancelled."));
               return;
             }
             run(journal, format, **chosen.value);
           });
}

// The progress dialog opens before the journal is read, so a cancel can come while there is no
// writer to stop. It is kept in the flag and looked at once the read is done; the read itself runs
// to its end.
void JournalDocumentExports::run(const data::Record& journal, Format format, const QString& path) {
  const QString title = recordText(journal, "game_title");
  ExportProgressDialog* dialog = openProgress(title, format);
  // The dialog belongs to the screen and may be deleted before the callbacks run; the guard is
  // then null.
  QPointer<ExportProgressDialog> guard(dialog);
  // Shared because the callbacks that read it run after this method has returned.
  auto cancelled = std::make_shared<bool>(false);
  connect(dialog, &ExportProgressDialog::cancelRequested, this, [cancelled] { *cancelled = true; });

  const qint64 id = recordId(journal);
  const QString media = MediaFolder::path();
  // Read, and every entry's pictures looked at, off the UI thread.
  auto load = DatabaseHelper::instance().run([journal, id, media](data::Database& db) {
    LoadedJournal loaded;
    loaded.journal = journalForExport(journal, data::getEntriesForJournal(db, id),
                                      data::getTasksForJournal(db, id));
    loaded.journal.mediaFolder = media.toStdString();
    loaded.outside = ExportImages::outsideMediaFolder(loaded.journal, media);
    return loaded;
  });
  whenDone(this, load,
           [this, guard, cancelled, format, path, title, media](const Outcome<LoadedJournal>& loaded) {
             const auto done = [this, guard](const QString& message) {
               if (guard) closeDialog(guard);
               finish(message);
             };
             // Looked at before the outcome, so that a read that failed after a cancel is reported
             // as cancelled.
             if (*cancelled) return done(QStringLiteral("Export cancelled."));
             if (!loaded.ok()) return done(QStringLiteral("Export failed: ") + loaded.error);
             const JournalForExport& journal = loaded.value->journal;
             const QStringList& outside = loaded.value->outside;
             if (outside.isEmpty()) {
               // Nothing outside was found, yet the gate still refuses outside pictures, in case a
               // file or link changes between this look and the writing.
               return write(journal, format, path, ExportImages(media, false), guard, cancelled);
             }
             // Pictures from elsewhere on this computer go only where the
             // user means them to.
             if (guard) closeDialog(guard);
             // The answer comes after this callback has returned, so the journal is copied into
             // the lambda, not referred to.
             askAboutOutsidePictures(screen_, outside, [this, journal, format, path, title,
                                               media](std::optional<bool> include) {
               // No value means no export at all; false means export without these pictures.
               if (!include) return finish(QStringLiteral("Export cancelled."));
               ExportProgressDialog* again = openProgress(title, format);
               // The first dialog is closed by now, so the new one gets a flag of its own.
               auto stop = std::make_shared<bool>(false);
               connect(again, &ExportProgressDialog::cancelRequested, this,
                       [stop] { *stop = true; });
               write(journal, format, path, ExportImages(media, *include), again, stop);
             });
           });
}

ExportProgressDialog* JournalDocumentExports::openProgress(const QString& title, Format format) {
  auto* dialog = new ExportProgressDialog(
      screen_, QStringLiteral("Exporting"),
      QStringLiteral("Exporting “%1” as %2…")
          .arg(title, format == Format::Pdf ? QStringLiteral("PDF") : QStringLiteral("Markdown")));
  dialog->openModal();
  return dialog;
}

void JournalDocumentExports::write(const JournalForExport& journal, Format format,
                                   const QString& path, const ExportImages& images,
                                   QPointer<ExportProgressDialog> guard,
                                   std::shared_ptr<bool> cancelled) {
  const auto done = [this, guard](const QString& message) {
    if (guard) closeDialog(guard);
    finish(message);
  };
  QFuture<ExportSummary> future =
      QtConcurrent::run(writeExport, journal, format, path, images.gate());
  auto* watcher = new QFutureWatcher<ExportSummary>(this);
  if (guard) {
    connect(watcher, &QFutureWatcherBase::progressValueChanged, guard,
            [guard](int value) { guard->setProgress(value, kPerMille); });
    // The caller has already tied the same signal to the flag. The flag names the reason at the
    // end, while this connection makes the writer's next progress call return false.
    connect(guard, &ExportProgressDialog::cancelRequested, watcher, &QFutureWatcherBase::cancel);
  }
  // Catches a cancel flagged before the connection above was made.
  if (*cancelled) future.cancel();
  connect(watcher, &QFutureWatcherBase::finished, this, [watcher, cancelled, done] {
    // Deleted later because this runs inside the watcher's own signal.
    watcher->deleteLater();
    const Outcome<ExportSummary> outcome = outcomeOf(watcher->future());
    // A cancelled and a failed export both come back as not ok; the flag tells them apart. An
    // outcome that is ok is reported as exported even if a cancel was asked for.
    if (!outcome.ok() && *cancelled) return done(QStringLiteral("Export cancelled."));
    if (!outcome.ok()) return done(QStringLiteral("Export failed: ") + outcome.error);
    done(exportedMessage(outcome.value->path, outcome.value->missingImages,
                         outcome.value->leftOutImages));
  });
  // Set last, after the connections, so that a worker that finishes at once cannot end unnoticed.
  watcher->setFuture(future);
}

}  // namespace tallowmere::exporting
