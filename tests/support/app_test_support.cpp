/*
 * Backs the UI tests with a scratch store and fake platform services. Both are reached through
 * process-wide instances, so a test swaps them there and the code under test picks them up. The
 * fakes record what they were asked and answer from values the test set beforehand, so no real
 * dialog or program opens.
 */
#include "support/app_test_support.h"

#include "app/async.h"
#include "app/data/backup_service.h"

#include <QDeadlineTimer>

namespace tallowmere::testing {

// dir_ is declared before path_, so the folder exists when the path is built from it.
ScratchDatabase::ScratchDatabase()
    : path_(dir_.path() + QStringLiteral("/databases/Tallowmere.db")) {
  DatabaseHelper::instance().resetForTesting(path_);
}

ScratchDatabase::~ScratchDatabase() {
  // A backup a test started (an import takes one) ends in this folder, not
  // in the next test's.
  BackupService::instance().waitForIdle();
  DatabaseHelper::instance().waitForIdle();
  // Let finished continuations run before the folder goes away.
  QCoreApplication::processEvents();
  // Members are destroyed after this body, so the helper leaves the test's file before dir_
  // removes the folder.
  DatabaseHelper::instance().resetForTesting(dir_.path() + QStringLiteral("/closed/Tallowmere.db"));
}

// Returns false if the time runs out with pred() still false.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
  return QTest::qWaitFor(pred, timeoutMs);
}

QFuture<std::optional<QString>> FakeFileDialogs::saveFile(const QString& title,
                                                          const QString& suggestedName) {
  saveTitles << title;
  suggestedNames << suggestedName;
  std::optional<QString> answer;
  // With no answer queued the result stays nullopt, the same as a cancelled dialog.
  if (!nextSave.empty()) {
    answer = nextSave.front();
    nextSave.pop_front();
  }
  return readyFuture(answer);
}

QFuture<std::optional<QString>> FakeFileDialogs::openFile(const QStringList& extensions) {
  // Holds the last request only, unlike the save lists, which grow with each call.
  openExtensions = extensions;
  std::optional<QString> answer;
  if (!nextOpen.empty()) {
    answer = nextOpen.front();
    nextOpen.pop_front();
  }
  return readyFuture(answer);
}

// Takes its answer from nextOpen like openFile; "image" left in openExtensions tells a test which
// dialog was asked for.
QFuture<std::optional<QString>> FakeFileDialogs::openImage() {
  return openFile({QStringLiteral("image")});
}

QFuture<std::optional<QString>> FakeFileDialogs::openVideo() {
  return openFile({QStringLiteral("video")});
}

QFuture<bool> FakeLinkOpener::canLaunch(const QUrl&) { return readyFuture(canLaunchAnswer); }

QFuture<bool> FakeLinkOpener::launch(const QUrl& url) {
  // Recorded even when launchAnswer is false, so a test can check a refused link too.
  launched << url;
  return readyFuture(launchAnswer);
}

QFuture<bool> FakeLinkOpener::openFolder(const QString& path) {
  openedFolders << path;
  return readyFuture(true);
}

FakeFileDialogs* installFakeFileDialogs() {
  auto fake = std::make_unique<FakeFileDialogs>();
  // Taken before the move, since the service then owns the fake; the pointer is good only while
  // the fake stays installed.
  FakeFileDialogs* raw = fake.get();
  PlatformServices::instance().setFileDialogs(std::move(fake));
  return raw;
}

FakeLinkOpener* installFakeLinkOpener() {
  auto fake = std::make_unique<FakeLinkOpener>();
  FakeLinkOpener* raw = fake.get();
  PlatformServices::instance().setLinkOpener(std::move(fake));
  return raw;
}

FakeStandardFolders* installFakeStandardFolders(const QString& documents) {
  auto fake = std::make_unique<FakeStandardFolders>();
  fake->documents = documents;
  FakeStandardFolders* raw = fake.get();
  PlatformServices::instance().setStandardFolders(std::move(fake));
  return raw;
}

}  // namespace tallowmere::testing
