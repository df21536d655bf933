/*
 * Opens a read-only SQLite connection and pins its view of the database with a read transaction,
 * which lasts until the owning object is destroyed.
 */
#include "core/data/database_snapshot.h"

#include <utility>

#include "core/data/database.h"

namespace tallowmere::data {

DatabaseSnapshot DatabaseSnapshot::open(const std::string& path) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // Takes ownership before any check: SQLite usually hands back a handle even when opening fails,
  // and the destructor then closes it on every throw below.
  DatabaseSnapshot snapshot(raw, path);
  const auto fail = [&](int code) {
    throw StoreError("cannot read " + path + ": " +
                         (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(code)),
                     raw != nullptr ? sqlite3_extended_errcode(raw) : code);
  };
  if (rc != SQLITE_OK) fail(rc);
  sqlite3_busy_timeout(raw, Database::kBusyTimeoutMs);
  // The first read inside the transaction fixes what it sees.
  if ((rc = sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr)) != SQLITE_OK) fail(rc);
  // BEGIN is deferred and reads nothing, so without this query the view would start only at the
  // caller's first read.
  rc = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(rc);
  return snapshot;
}

// The null left behind makes the other object's destructor return early, so the connection is
// closed once.
DatabaseSnapshot::DatabaseSnapshot(DatabaseSnapshot&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)) {}

DatabaseSnapshot::~DatabaseSnapshot() {
  if (db_ == nullptr) return;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
}

}  // namespace tallowmere::data
