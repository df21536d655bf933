#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace tallowmere::data::testing {

// A SQLite VFS of our own that wraps the platform's default one and can make
// writes fail, as a full or failing disk would. While an instance lives it is
// the default VFS, so every connection opened meanwhile goes through it; the
// previous default comes back when it ends. One instance at a time.
class FaultVfs {
 public:
  FaultVfs();
  ~FaultVfs();
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  // Every write and sync fails with code (SQLITE_FULL, SQLITE_IOERR_WRITE,
  // ...) until heal().
  void failWrites(int code);
  void heal();

  // Free space on the simulated disk: a write that would make files grow by
  // more than this fails with SQLITE_FULL; shrinking or deleting files frees
  // space again. Negative: unlimited (the default).
  void setFreeSpace(int64_t bytes);
  int64_t freeSpace() const;

  // Files opened from now on whose open flags include kind
  // (SQLITE_OPEN_MAIN_DB, SQLITE_OPEN_WAL) open read-only, as the platform
  // opens a file it may not write; 0 for none.
  void openReadOnly(int kind);

  // As a folder that cannot be written (a read-only mount): every file opens
  // read-only, files that do not exist cannot be made (the log), and no
  // shared-memory index can be made beside the database.
  void readOnlyFolder(bool on);

  // Called (on the waiting thread) each time a connection is about to wait
  // for a lock that another one holds; empty for none.
  void onWait(std::function<void()> callback);

  // Writes refused so far.
  int64_t refusedWrites() const;

  static constexpr const char* kName = "tallowmere-fault";

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* previous_ = nullptr;
};

}  // namespace tallowmere::data::testing
