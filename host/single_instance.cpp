#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <cstdio>

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), folder_(QDir(dataFolder).absolutePath()) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& dataFolder) {
  const QByteArray key = QDir(dataFolder).absolutePath().toUtf8();
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
  return QStringLiteral("tallowmere-") + QString::fromLatin1(hash.left(24));
}

QString SingleInstance::lockFilePath() const {
  return folder_ + QStringLiteral("/tallowmere.lock");
}

SingleInstance::Role SingleInstance::claim() {
  QDir().mkpath(folder_);
  lock_ = std::make_unique<QLockFile>(lockFilePath());
  // Held for the whole run: only a dead holder makes the lock stale.
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError) {
    if (askFirstToActivate()) return Role::second;
    // The lock names a live process, but nothing answers for this folder:
    // the program that held it died and its number now belongs to another
    // (another TallowMere, say). The lock is taken over.
    std::fprintf(stderr, "Taking over the lock of a program that does not answer: %s\n",
                 qPrintable(QDir::toNativeSeparators(lockFilePath())));
    lock_->removeStaleLockFile();
    if (!lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError) {
      std::fprintf(stderr, "TallowMere is already running on this data folder: %s\n",
                   qPrintable(QDir::toNativeSeparators(folder_)));
      return Role::second;
    }
  }
  // Any other failure to lock (a read-only folder, say) must not keep the
  // user out: the store then says what is wrong.

  // A socket file left by a killed program would refuse the listen.
  const QString name = serverName(folder_);
  QLocalServer::removeServer(name);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A connection is the whole request.
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      socket->disconnectFromServer();
      emit activationRequested();
    }
  });
  if (!server_->listen(name)) {
    std::fprintf(stderr, "Error listening for later starts: %s\n",
                 qPrintable(server_->errorString()));
  }
  return Role::first;
}

bool SingleInstance::askFirstToActivate() {
  // The first program listens right after taking the lock; give it a moment.
  const QDeadlineTimer deadline(5000);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(serverName(folder_));
    if (socket.waitForConnected(500)) {
      socket.disconnectFromServer();
      return true;
    }
    QThread::msleep(100);
  }
  return false;
}
