/*
 * Runs an import in two stages: stagePackage() unpacks and checks on a pool thread and can be
 * cancelled, then commitPackage() runs on the store's worker and cannot. The first stage's
 * finished handler starts the second, and the progress dialog stays open across both. Cancelled,
 * failed and successful endings all go through finish().
 */
#include "app/package/journal_package_imports.h"

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/export/export_progress_dialog.h"
#include "app/package/package_import.h"
#include "app/platform/media_folder.h"
#include "app/widgets/message_bar.h"
#include "core/diagnostics.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace tallowmere::package {

namespace {

constexpr int kPerMille = 1000;

}  // namespace

JournalPackageImports::JournalPackageImports(QWidget* screen) : QObject(screen), screen_(screen) {}

JournalPackageImports::~JournalPackageImports() {
  // Makes the staging worker's next progress call return false, upon which stagePackage() throws
  // and removes its own folder. The worker does not use this object, so there is no wait.
  for (QFutureWatcherBase* watcher : findChildren<QFutureWatcherBase*>()) watcher->cancel();
}

bool JournalPackageImports::isPackage(const QString& path) {
  // Goes by the name alone, in any letter case; the content is checked when the package is staged.
  return path.endsWith(QStringLiteral(".tallowmere"), Qt::CaseInsensitive);
}

void JournalPackageImports::finish(const QString& message) {
  MessageBar::showFrom(screen_, message);
  emit finished(message);
}

void JournalPackageImports::importPackage(const QString& path) {
  auto* dialog = new exporting::ExportProgressDialog(
      screen_, QStringLiteral("Importing"),
      QStringLiteral("Importing “%1”…").arg(QFileInfo(path).fileName()));
  dialog->setObjectName(QStringLiteral("importProgress"));
  dialog->bar()->setAccessibleName(QStringLiteral("Import progress"));
  dialog->openModal();
  QPointer<exporting::ExportProgressDialog> guard(dialog);
  const QString media = MediaFolder::path();
  QFuture<StagedPackage> future =
      QtConcurrent::run([path, media](QPromise<StagedPackage>& promise) {
        promise.setProgressRange(0, kPerMille);
        const ImportProgress progress = [&promise](qint64 done, qint64 total) {
          // Both figures are in kilobytes, so a total under 1024 bytes arrives as 0 and must not
          // be divided by. 512 of 2048 gives 250.
          if (total > 0) promise.setProgressValue(int(done * kPerMille / total));
          return !promise.isCanceled();
        };
        promise.addResult(stagePackage(path, media, progress));
      });
  auto* watcher = new QFutureWatcher<StagedPackage>(this);
  auto cancelled = std::make_shared<bool>(false);
  connect(watcher, &QFutureWatcherBase::progressValueChanged, guard,
          [guard](int value) { guard->setProgress(value, kPerMille); });
  connect(guard, &exporting::ExportProgressDialog::cancelRequested, watcher, [watcher, cancelled] {
    *cancelled = true;
    watcher->cancel();
  });
  // Shared by both stages. The dialog may be gone by then, hence the check of the guard.
  const auto failed = [this, guard](const QString& error) {
    if (guard) closeDialog(guard);
    logDiagnostic("Import failed: ", error.toStdString());
    finish(QStringLiteral("Import failed: ") + error);
  };
  connect(watcher, &QFutureWatcherBase::finished, this,
          [this, watcher, guard, cancelled, failed, path, media] {
            watcher->deleteLater();
            const Outcome<StagedPackage> staged = outcomeOf(watcher->future());
            if (*cancelled) {
              // A finished staging owns a folder on disk, and after a cancel no commit follows
              // that would remove it.
              if (staged.ok()) discardStaged(*staged.value);
              if (guard) closeDialog(guard);
              return finish(QStringLiteral("Import cancelled."));
            }
            if (!staged.ok()) return failed(staged.error);
            // Past this point the import is short and is not called off.
            if (guard) guard->cancelButton()->setEnabled(false);
            // Held by the commit's lambda, so the package outlives this handler. commitPackage()
            // removes the staged folder on success and on failure, which is why neither branch
            // below does.
            const auto package = std::make_shared<StagedPackage>(*staged.value);
            auto commit = DatabaseHelper::instance().run(
                [package, media](data::Database& db) { commitPackage(db, *package, media); });
            whenDone(this, commit, [this, guard, failed, path](const Outcome<void>& done) {
              if (!done.ok()) return failed(done.error);
              if (guard) closeDialog(guard);
              // Sent only after the commit succeeded, and before finished().
              emit imported();
              finish(QStringLiteral("Import successful from ") + path);
            });
          });
  watcher->setFuture(future);
}

}  // namespace tallowmere::package
