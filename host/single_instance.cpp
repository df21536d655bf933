#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <cstdio>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), folder_(QDir(dataFolder).absolutePath()) {}

SingleInstance::~SingleInstance() = default;

#ifndef _WIN32
namespace {

// A folder only this user can enter: a real folder (not a link), owned by
// this user, with no permissions for others.
bool isPrivateFolder(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace
#endif

QString SingleInstance::socketFolder(const QString& runtimeFolder, const QString& tempFolder) {
#ifndef _WIN32
  if (!runtimeFolder.isEmpty() && QDir::isAbsolutePath(runtimeFolder) &&
      isPrivateFolder(runtimeFolder)) {
    return QDir::cleanPath(runtimeFolder);
  }
  // Named after the user, so another user cannot guess it first; if someone
  // did (it is a link, or not ours), it is not used.
  const QString own =
      QDir::cleanPath(tempFolder) + QStringLiteral("/tallowmere-%1").arg(::geteuid());
  const QByteArray path = QFile::encodeName(own);
  ::mkdir(path.constData(), 0700);
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid()) ::fchmod(fd, 0700);
    ::close(fd);
  }
  return isPrivateFolder(own) ? own : QString();
#else
  Q_UNUSED(runtimeFolder);
  Q_UNUSED(tempFolder);
  return QStringLiteral(".");
#endif
}

QString SingleInstance::serverName(const QString& dataFolder) {
  const QByteArray key = QDir(dataFolder).absolutePath().toUtf8();
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
  const QString name = QStringLiteral("tallowmere-") + QString::fromLatin1(hash.left(24));
#ifndef _WIN32
  const QString folder =
      socketFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
  return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
#else
  return name;  // a named pipe, not a file
#endif
}

QString SingleInstance::lockFilePath() const {
  return folder_ + QStringLiteral("/tallowmere.lock");
}

SingleInstance::Role SingleInstance::claim() {
  QDir().mkpath(folder_);
  lock_ = std::make_unique<QLockFile>(lockFilePath());
  // Held for the whole run: only a dead holder makes the lock stale.
  lock_->setStaleLockTime(0);
  const QString name = serverName(folder_);
  if (!lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError) {
    if (askFirstToActivate()) return Role::second;
    if (name.isEmpty()) {
      // Without a private place for the socket nobody can answer; the lock
      // is all there is to go by.
      std::fprintf(stderr, "TallowMere is already running on this data folder: %s\n",
                   qPrintable(QDir::toNativeSeparators(folder_)));
      return Role::second;
    }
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

  if (name.isEmpty()) {
    std::fprintf(stderr, "Not listening for later starts: no private folder for the socket\n");
    return Role::first;
  }
  // A socket file left by a killed program would refuse the listen.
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
  const QString name = serverName(folder_);
  if (name.isEmpty()) return false;
  // The first program listens right after taking the lock; give it a moment.
  const QDeadlineTimer deadline(5000);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(500)) {
      socket.disconnectFromServer();
      return true;
    }
    QThread::msleep(100);
  }
  return false;
}
