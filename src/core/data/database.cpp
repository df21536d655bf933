#include "core/data/database.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <utility>

#include "core/data/schema.h"

namespace tallowmere::data {

namespace {

[[noreturn]] void throwFor(sqlite3* db, int rc) {
  if (db != nullptr) throw StoreError(sqlite3_errmsg(db), sqlite3_extended_errcode(db));
  throw StoreError(sqlite3_errstr(rc), rc);
}

// WAL with synchronous=NORMAL: a commit appends to the log without an fsync;
// only checkpoints sync. A crash of the program loses nothing; a power loss
// may lose the last commits but never corrupts the file.
void configure(Database& db) {
  db.prepare("PRAGMA journal_mode=WAL").run();
  db.exec("PRAGMA synchronous=NORMAL");
  db.exec(("PRAGMA wal_autocheckpoint=" + std::to_string(Database::kCheckpointPages)).c_str());
  db.exec(("PRAGMA journal_size_limit=" + std::to_string(Database::kLogSizeLimit)).c_str());
  // Sorts larger than the page cache (a journal's entries by date: megabytes
  // of rows) stay in memory instead of spilling to temporary files, which
  // took most of a large journal's load time.
  db.exec("PRAGMA temp_store=MEMORY");
}

bool cannotWrite(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM;
}

// A path as a "file:" URI: only characters that mean nothing in a URI stay.
std::string fileUri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 0xF];
    }
  }
  return uri;
}

}  // namespace

// ---- Statement ----

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, bool* busy)
    : db_(db), stmt_(stmt), busy_(busy) {}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), busy_(other.busy_) {}

Statement::~Statement() {
  if (stmt_ == nullptr) return;
  if (busy_ != nullptr) {
    // Resetting ends the read transaction so checkpoints are not held back.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    *busy_ = false;
  } else {
    sqlite3_finalize(stmt_);
  }
}

Statement& Statement::bind(int index, int64_t value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) throwFor(db_, rc);
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  int rc =
      sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) throwFor(db_, rc);
  return *this;
}

Statement& Statement::bindNull(int index) {
  int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) throwFor(db_, rc);
  return *this;
}

Statement& Statement::bindValue(int index, const Record& value) {
  using Kind = Record::value_t;
  switch (value.type()) {
    case Kind::null:
      return bindNull(index);
    case Kind::number_integer:
      return bind(index, value.get<int64_t>());
    case Kind::number_unsigned: {
      auto u = value.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        throw StoreError("integer " + std::to_string(u) + " is too large for the database");
      }
      return bind(index, static_cast<int64_t>(u));
    }
    case Kind::boolean:
      return bind(index, int64_t{value.get<bool>() ? 1 : 0});
    case Kind::number_float: {
      int rc = sqlite3_bind_double(stmt_, index, value.get<double>());
      if (rc != SQLITE_OK) throwFor(db_, rc);
      return *this;
    }
    case Kind::string:
      return bind(index, value.get_ref<const std::string&>());
    default:
      throw StoreError(std::string("cannot store a JSON ") + value.type_name() + " value");
  }
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throwFor(db_, rc);
}

void Statement::run() {
  while (step()) {
  }
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int64_t Statement::columnInt64(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::columnText(int column) const {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  int size = sqlite3_column_bytes(stmt_, column);
  return text != nullptr ? std::string(text, static_cast<size_t>(size)) : std::string();
}

Record Statement::row() const {
  Record record = Record::object();
  int count = columnCount();
  record.get_ref<Record::object_t&>().reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt_, i);
    Record& slot = record[name != nullptr ? name : ""];
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_INTEGER:
        slot = sqlite3_column_int64(stmt_, i);
        break;
      case SQLITE_FLOAT:
        slot = sqlite3_column_double(stmt_, i);
        break;
      case SQLITE_NULL:
        break;  // stays null
      default:  // TEXT, and BLOB as its bytes
        slot = columnText(i);
        break;
    }
  }
  return record;
}

// ---- Database ----

struct Database::Impl {
  struct Slot {
    sqlite3_stmt* stmt = nullptr;
    bool busy = false;
  };

  sqlite3* db = nullptr;
  // Node-based: slot addresses stay valid while the map grows.
  std::unordered_map<std::string, Slot> cache;
  std::string readOnlyReason;
  RowObserver* observer = nullptr;
  int busyTimeoutMs = kBusyTimeoutMs;
  std::function<void()> busyListener;
  std::chrono::steady_clock::time_point busySince;

  ~Impl() {
    for (auto& [sql, slot] : cache) sqlite3_finalize(slot.stmt);
    sqlite3_close_v2(db);
  }
};

Database::Database(sqlite3* db) : impl_(std::make_unique<Impl>()) { impl_->db = db; }
Database::Database(Database&& other) noexcept = default;
Database& Database::operator=(Database&& other) noexcept = default;
Database::~Database() = default;

Database Database::openConnection(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // Owned from here on, so every failure below closes the connection.
  Database db(raw);
  if (rc != SQLITE_OK) throwFor(raw, rc);
  // A lock held for a moment by another connection is waited for, not
  // failed; the set-up below (the log mode above all) waits the same way.
  sqlite3_busy_handler(raw, &Database::onBusy, db.impl_.get());
  if ((flags & SQLITE_OPEN_READONLY) != 0) {
    // Nothing may be written: no log mode, no schema steps.
    if (schemaVersion(db) < kSchemaVersion) {
      throw StoreError("The database " + path + " needs an update but cannot be written",
                       SQLITE_READONLY);
    }
    db.detectReadOnly(path);
    if (db.impl_->readOnlyReason.empty()) {
      db.impl_->readOnlyReason = "The database is read-only: " + path + "; changes cannot be saved";
    }
    return db;
  }
  configure(db);
  initSchema(db);
  if (path != ":memory:") db.detectReadOnly(path);
  return db;
}

Database Database::openReadOnly(const std::string& path) {
  try {
    return openConnection(path, SQLITE_OPEN_READONLY);
  } catch (const StoreError& e) {
    if (!cannotWrite(e.code())) throw;
  }
  // No shared-memory file can be made beside it: read the file as it is.
  // Left by a normal close, it holds everything (the log was folded in).
  Database db = openConnection(fileUri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  db.impl_->readOnlyReason = "The database is read-only: " + path + "; changes cannot be saved";
  return db;
}

int Database::onBusy(void* context, int count) {
  auto* impl = static_cast<Impl*>(context);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) {
    impl->busySince = now;
    if (impl->busyListener) impl->busyListener();
  }
  const auto limit = std::chrono::milliseconds(impl->busyTimeoutMs);
  const auto waited = now - impl->busySince;
  if (waited >= limit) return 0;
  // Short sleeps first, as SQLite's own timeout does.
  static constexpr int kDelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  constexpr int kSteps = static_cast<int>(std::size(kDelaysMs));
  auto delay = std::chrono::milliseconds(count < kSteps ? kDelaysMs[count] : 100);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - waited);
  // Through SQLite, which sleeps by the file system layer's own clock.
  sqlite3_sleep(static_cast<int>(std::min(delay, std::max(left, std::chrono::milliseconds(1))).count()));
  return 1;
}

void Database::detectReadOnly(const std::string& path) {
  bool readOnly = sqlite3_db_readonly(impl_->db, "main") == 1;
  if (!readOnly) {
    // A read-only log or shared-memory file (one left behind by a read-only
    // run, say) lets the connection open and read but refuses every write:
    // starting one tells.
    int rc = sqlite3_exec(impl_->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    readOnly = (rc & 0xFF) == SQLITE_READONLY;
  }
  if (!readOnly) return;
  // Name the file that cannot be written when it is one the user may not know.
  std::string culprit = path;
  for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
    if (::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0) {
      culprit = file;
      break;
    }
  }
  impl_->readOnlyReason = "The database is read-only: " + culprit + "; changes cannot be saved";
}

const std::string& Database::readOnlyReason() const { return impl_->readOnlyReason; }

void Database::refuseIfWriting(sqlite3_stmt* stmt) {
  if (!impl_->readOnlyReason.empty() && sqlite3_stmt_readonly(stmt) == 0) {
    throw StoreError(impl_->readOnlyReason, SQLITE_READONLY);
  }
}

Database Database::open(const std::string& path) {
  std::error_code ignored;
  auto folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
  try {
    return openConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  } catch (const StoreError& e) {
    // A file that is there but cannot be written, or whose folder cannot
    // take the log (a read-only mount): the journals can still be read.
    std::error_code error;
    if (!cannotWrite(e.code()) || !std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) == 0) {
      throw;
    }
    try {
      return openReadOnly(path);
    } catch (const StoreError&) {
      throw e;
    }
  }
}

Database Database::openInMemory() {
  return openConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

sqlite3* Database::handle() { return impl_->db; }

Statement Database::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(impl_->db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) throwFor(impl_->db, rc);
  Statement statement(impl_->db, stmt, nullptr);
  refuseIfWriting(stmt);
  return statement;
}

Statement Database::cached(const std::string& sql) {
  auto [it, added] = impl_->cache.try_emplace(sql);
  Impl::Slot& slot = it->second;
  if (added) {
    int rc = sqlite3_prepare_v3(impl_->db, sql.data(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &slot.stmt, nullptr);
    if (rc != SQLITE_OK) {
      impl_->cache.erase(it);
      throwFor(impl_->db, rc);
    }
  } else if (slot.busy) {
    return prepare(sql);
  }
  refuseIfWriting(slot.stmt);
  slot.busy = true;
  return Statement(impl_->db, slot.stmt, &slot.busy);
}

void Database::exec(const char* sql) {
  int rc = sqlite3_exec(impl_->db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throwFor(impl_->db, rc);
}

int64_t Database::changes() { return sqlite3_changes64(impl_->db); }

int64_t Database::lastInsertId() { return sqlite3_last_insert_rowid(impl_->db); }

void Database::setBusyTimeout(int milliseconds) { impl_->busyTimeoutMs = std::max(0, milliseconds); }

void Database::setBusyWaitListener(std::function<void()> listener) {
  impl_->busyListener = std::move(listener);
}

void Database::setRowObserver(RowObserver* observer) { impl_->observer = observer; }

RowObserver* Database::rowObserver() const { return impl_->observer; }

void Database::fail() {
  throw StoreError(sqlite3_errmsg(impl_->db), sqlite3_extended_errcode(impl_->db));
}

// ---- Transaction ----

Transaction::Transaction(Database& db, const char* begin) : db_(db) { db_.exec(begin); }

Transaction::~Transaction() {
  if (open_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  db_.exec("COMMIT");
  open_ = false;
}

// ---- Savepoint ----

Savepoint::Savepoint(Database& db, const char* name) : db_(db), name_(name) {
  db_.exec(("SAVEPOINT " + name_).c_str());
}

Savepoint::~Savepoint() {
  if (!open_) return;
  sqlite3_exec(db_.handle(), ("ROLLBACK TO " + name_).c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db_.handle(), ("RELEASE " + name_).c_str(), nullptr, nullptr, nullptr);
}

void Savepoint::release() {
  db_.exec(("RELEASE " + name_).c_str());
  open_ = false;
}

}  // namespace tallowmere::data
