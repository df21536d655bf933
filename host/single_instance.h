#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One program per data folder: two programs saving into one database would
// each overwrite the other's game. The first start holds a lock file in the
// data folder and listens on a local socket named after the folder (in a
// folder only its user can enter); a later
// start finds the lock held, asks the first to come to the front and ends.
// A lock left by a killed program is recognised by its dead process, or by
// nobody answering for the folder (its process number reused), and taken
// over.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Role { first, second };

  explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Decides the role once. As second, the first program has been asked to
  // come to the front (when it answers within a few seconds).
  Role claim();

  // The local socket's name for a data folder: a path in socketFolder(),
  // empty when there is no private folder for it.
  static QString serverName(const QString& dataFolder);
  // The folder for the socket: the user's runtime folder when it is private,
  // or else the user's own folder "tallowmere-<uid>" made in tempFolder;
  // empty when that one is not private (a link, or another user's).
  static QString socketFolder(const QString& runtimeFolder, const QString& tempFolder);
  QString lockFilePath() const;

 signals:
  // Another start on the same data folder asked this one to come forward.
  void activationRequested();

 private:
  bool askFirstToActivate();

  QString folder_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};
