#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/data/records.h"
#include "core/data/row_observer.h"

namespace tallowmere::data {

// Every failure of the store: SQLite's error text, or ours, with SQLite's
// extended result code when it came from SQLite (0 otherwise).
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const std::string& message, int code = 0)
      : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// A prepared statement while in use. A cached statement is reset and handed
// back to its connection when this ends; a one-off statement is finalised.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameter indexes start at 1, as in SQLite.
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, std::string_view text);
  Statement& bindNull(int index);
  // Integer, text or null; booleans as 0/1 and reals as reals. Other JSON
  // values (objects, arrays) throw StoreError.
  Statement& bindValue(int index, const Record& value);

  // True while a row is ready; false when done. Throws StoreError.
  bool step();
  // Steps to the end, for statements without result rows.
  void run();

  int columnCount() const;
  bool isNull(int column) const;
  int64_t columnInt64(int column) const;
  std::string columnText(int column) const;
  // The current row: INTEGER -> integer, TEXT -> string, NULL -> null.
  Record row() const;

  sqlite3_stmt* handle() { return stmt_; }

 private:
  friend class Database;
  Statement(sqlite3* db, sqlite3_stmt* stmt, bool* busy);

  sqlite3* db_;
  sqlite3_stmt* stmt_;
  bool* busy_;  // the cache slot's in-use flag; nullptr for one-off statements
};

// RAII wrapper over one sqlite3* connection. Movable, not copyable.
class Database {
 public:
  // How long a statement waits for a lock held by another connection, unless
  // told otherwise (setBusyTimeout).
  static constexpr int kBusyTimeoutMs = 5000;
  // The write-ahead log is checkpointed at this many pages (about 800 KB)
  // and cut back to kLogSizeLimit afterwards, so that after a full disk
  // saving resumes with about 1 MB free.
  static constexpr int kCheckpointPages = 200;
  static constexpr int64_t kLogSizeLimit = 1024 * 1024;

  // Opens or creates the file (creating missing parent folders first; a
  // failure there is left to the open to report), then creates or migrates
  // the schema. Throws StoreError and leaves nothing open on failure. A file
  // that cannot be written opens read-only: see readOnlyReason(). So does an
  // existing file in a folder that cannot be written (a read-only mount),
  // where SQLite cannot make its log: then it is read as it is on disk.
  static Database open(const std::string& path);
  // The same schema in a private in-memory database.
  static Database openInMemory();

  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  sqlite3* handle();

  // "The database is read-only: <path>; changes cannot be saved" when the
  // connection cannot write (the file, its log or its shared-memory file is
  // read-only), found at open; empty otherwise. A read-only connection still
  // reads, and refuses every statement that would write with this text.
  const std::string& readOnlyReason() const;

  // A statement finalised when the Statement ends.
  Statement prepare(std::string_view sql);
  // A statement prepared once and kept for the connection's life (hot paths
  // and statements whose text comes from a small closed set). Falls back to a
  // one-off statement while the cached one is still in use.
  Statement cached(const std::string& sql);
  // Runs fixed statements that carry no values (BEGIN, COMMIT, DDL).
  void exec(const char* sql);

  int64_t changes();
  int64_t lastInsertId();

  // How long the next statements wait for a lock held by another connection
  // before failing with SQLITE_BUSY (0: fail at once).
  void setBusyTimeout(int milliseconds);
  // Called once at the start of each wait for such a lock (any thread that
  // uses the connection; it must not use the connection itself).
  void setBusyWaitListener(std::function<void()> listener);

  // The observer told about every change to journals, entries and tasks
  // (null: none). Not owned; it must outlive its installation.
  void setRowObserver(RowObserver* observer);
  RowObserver* rowObserver() const;

  // Throws StoreError with the connection's last error text.
  [[noreturn]] void fail();

 private:
  struct Impl;
  explicit Database(sqlite3* db);
  static Database openConnection(const std::string& path, int flags);
  static Database openReadOnly(const std::string& path);
  static int onBusy(void* impl, int count);
  void detectReadOnly(const std::string& path);
  void refuseIfWriting(sqlite3_stmt* stmt);

  std::unique_ptr<Impl> impl_;
};

// Rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db, const char* begin = "BEGIN");
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void commit();

 private:
  Database& db_;
  bool open_ = true;
};

// A named savepoint: released by release(), rolled back and released when
// it ends without. Nests inside a transaction or another savepoint; outside
// of both it is a transaction of its own.
class Savepoint {
 public:
  // name: a fixed identifier of ours, never outside text.
  Savepoint(Database& db, const char* name);
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  ~Savepoint();
  void release();

 private:
  Database& db_;
  std::string name_;
  bool open_ = true;
};

}  // namespace tallowmere::data
