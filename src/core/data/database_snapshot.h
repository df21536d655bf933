#pragma once

#include <sqlite3.h>

#include <string>

namespace tallowmere::data {

// A read-only connection to a database file that holds one read transaction
// open: whatever other connections write afterwards, it keeps seeing the
// database as it was when it was opened. In the write-ahead-log mode of the
// store, this never holds a writer back. Movable; closes when it ends.
class DatabaseSnapshot {
 public:
  // Throws StoreError when the file cannot be opened or read.
  static DatabaseSnapshot open(const std::string& path);

  DatabaseSnapshot(DatabaseSnapshot&& other) noexcept;
  DatabaseSnapshot& operator=(DatabaseSnapshot&&) = delete;
  DatabaseSnapshot(const DatabaseSnapshot&) = delete;
  DatabaseSnapshot& operator=(const DatabaseSnapshot&) = delete;
  ~DatabaseSnapshot();

  sqlite3* handle() const { return db_; }
  const std::string& path() const { return path_; }

 private:
  DatabaseSnapshot(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

  sqlite3* db_;
  std::string path_;
};

}  // namespace tallowmere::data
