#pragma once

// Helpers for the UI tests: a scratch database per test, waiting on the
// event loop, and fake platform services.

#include "app/data/database_helper.h"
#include "app/platform/platform_services.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>

namespace tallowmere::testing {

// Points the store at a fresh file in a temporary folder for one test.
class ScratchDatabase {
 public:
  ScratchDatabase();
  ~ScratchDatabase();
  QString path() const { return path_; }
  QString folder() const { return dir_.path(); }
  // Runs fn on the store's worker, after the game save that waits, and
  // waits for its result.
  template <typename F>
  auto sync(F fn) {
    auto future = DatabaseHelper::instance().runAfterGameSave(std::move(fn));
    future.waitForFinished();
    if constexpr (!std::is_void_v<std::invoke_result_t<F, data::Database&>>) return future.result();
  }

 private:
  QTemporaryDir dir_;
  QString path_;
};

// Spins the event loop until pred() holds or the timeout passes.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// The visible top-level dialog of the given object name, or null.
template <typename T = QDialog>
T* findDialog(const QString& objectName) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<T*>(w); d && d->isVisible() && d->objectName() == objectName)
      return d;
  }
  return nullptr;
}

class FakeFileDialogs : public FileDialogs {
 public:
  // Answers given in order; nullopt means the user cancelled.
  std::deque<std::optional<QString>> nextSave;
  std::deque<std::optional<QString>> nextOpen;
  QStringList saveTitles;
  QStringList suggestedNames;
  QStringList openExtensions;

  QFuture<std::optional<QString>> saveFile(const QString& title,
                                           const QString& suggestedName) override;
  QFuture<std::optional<QString>> openFile(const QStringList& extensions) override;
  QFuture<std::optional<QString>> openImage() override;
  QFuture<std::optional<QString>> openVideo() override;
};

class FakeLinkOpener : public LinkOpener {
 public:
  bool canLaunchAnswer = true;
  // What launch answers: false as when no program takes the link.
  bool launchAnswer = true;
  QList<QUrl> launched;
  QStringList openedFolders;
  QFuture<bool> canLaunch(const QUrl& url) override;
  QFuture<bool> launch(const QUrl& url) override;
  QFuture<bool> openFolder(const QString& path) override;
};

class FakeStandardFolders : public StandardFolders {
 public:
  QString documents;
  QString documentsFolder() override { return documents; }
};

// Installs fakes for the file dialogs, the link opener and the standard
// folders; returns them.
FakeFileDialogs* installFakeFileDialogs();
FakeLinkOpener* installFakeLinkOpener();
FakeStandardFolders* installFakeStandardFolders(const QString& documents);

}  // namespace tallowmere::testing
