#include "app/platform/private_files.h"

#include <QFile>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tallowmere {

#ifndef _WIN32

namespace {

// Deeper than anything the program makes; a deeper tree is left as it is
// rather than risk the stack.
constexpr int kMaxDepth = 32;

bool isShared(const struct stat& info) {
  return info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

void makeOwnOnly(int fd, const struct stat& info) {
  if (isShared(info)) ::fchmod(fd, info.st_mode & 07700);
}

// Takes over nothing: fd stays the caller's.
void secureTree(int folderFd, int depth) {
  struct stat info {};
  if (::fstat(folderFd, &info) != 0 || !S_ISDIR(info.st_mode)) return;
  makeOwnOnly(folderFd, info);
  if (depth >= kMaxDepth) return;
  const int listFd = ::dup(folderFd);
  if (listFd < 0) return;
  DIR* listing = ::fdopendir(listFd);
  if (!listing) {
    ::close(listFd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    struct stat child {};
    if (::fstatat(folderFd, name, &child, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(child.st_mode)) {
      const int fd = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      secureTree(fd, depth + 1);
      ::close(fd);
    } else if (S_ISREG(child.st_mode) && isShared(child)) {
      // Opened without following a link and without waiting on anything
      // that was put in its place meanwhile; checked again once open.
      const int fd = ::openat(folderFd, name,
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat opened {};
      if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) makeOwnOnly(fd, opened);
      ::close(fd);
    }
    // Links, sockets and pipes are left alone.
  }
  ::closedir(listing);
}

}  // namespace

void PrivateFiles::secureFolder(const QString& folder) {
  if (folder.isEmpty()) return;
  // The folder itself may be reached through a link of the user's choosing.
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  secureTree(fd, 0);
  ::close(fd);
}

void PrivateFiles::secureFile(const QString& path) {
  if (path.isEmpty()) return;
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) makeOwnOnly(fd, info);
  ::close(fd);
}

#else

void PrivateFiles::secureFolder(const QString&) {}
void PrivateFiles::secureFile(const QString&) {}

#endif

}  // namespace tallowmere
