/*
 * Keeps drafts as JSON files, reading on the calling thread and changing the disk on a worker
 * thread. write and remove put their jobs on one shared single-thread pool and report through a
 * future, while read looks at the disk at once and so does not see a write that is still queued. A
 * caller that needs the queue finished first calls waitForIdle.
 */
#include "app/screens/editor/draft_store.h"

#include "app/async.h"
#include "app/platform/app_folders.h"
#include "app/platform/media_files.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThreadPool>
#include <QtConcurrent>

#include <stdexcept>

namespace tallowmere {

namespace {

QThreadPool& writer() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool();
    p->setMaxThreadCount(1);  // one at a time, in order
    return p;
  }();
  return *pool;
}

// The key becomes the file name as it stands, so callers check it with isValidKey first: without
// slashes or dots it cannot lead out of the drafts folder.
QString pathOf(const QString& key) {
  return DraftStore::folder() + QLatin1Char('/') + key + QStringLiteral(".json");
}

}  // namespace

QString DraftStore::folder() {
  return AppFolders::dataFolder() + QStringLiteral("/drafts");
}

bool DraftStore::isValidKey(const QString& key) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{1,100}$"));
  return pattern.match(key).hasMatch();
}

std::optional<DraftStore::Draft> DraftStore::read(const QString& key) {
  if (!isValidKey(key)) return std::nullopt;
  QFile file(pathOf(key));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
  if (!json.isObject()) return std::nullopt;
  const QJsonObject object = json.object();
  if (!object.value(QStringLiteral("title")).isString() ||
      !object.value(QStringLiteral("content")).isString()) {
    return std::nullopt;
  }
  Draft draft;
  draft.title = object.value(QStringLiteral("title")).toString();
  draft.content = object.value(QStringLiteral("content")).toString();
  // Unlike title and content this field is not required: a missing or unreadable time leaves
  // savedAt invalid and the draft still counts.
  draft.savedAt =
      QDateTime::fromString(object.value(QStringLiteral("savedAt")).toString(), Qt::ISODateWithMs);
  return draft;
}

QFuture<void> DraftStore::write(const QString& key, const Draft& draft) {
  // A bad key throws here, on the caller's thread; a folder or disk failure comes later, through
  // the future.
  if (!isValidKey(key)) throw std::invalid_argument("invalid draft key");
  QJsonObject object;
  object.insert(QStringLiteral("title"), draft.title);
  object.insert(QStringLiteral("content"), draft.content);
  object.insert(QStringLiteral("savedAt"), draft.savedAt.toString(Qt::ISODateWithMs));
  const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
  const QString path = pathOf(key);
  const QString dir = folder();
  return QtConcurrent::run(&writer(), [path, dir, bytes] {
    if (!QDir().mkpath(dir))
      throw std::runtime_error("Cannot create the folder " + dir.toStdString());
    media::writeFileAtomically(path, bytes);
  });
}

QFuture<void> DraftStore::remove(const QString& key) {
  if (!isValidKey(key)) return readyFuture();
  const QString path = pathOf(key);
  // The result of the removal is ignored, so a draft that does not exist is no error.
  return QtConcurrent::run(&writer(), [path] { QFile::remove(path); });
}

void DraftStore::waitForIdle() { writer().waitForDone(); }

}  // namespace tallowmere
