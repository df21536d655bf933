// Checks a TallowMere database after a crash:
//   check_store <path> [kill-time]
// Prints the integrity check, whether the saved game reads, and, given the
// moment of the kill (seconds since 1970, with a fraction), how old the last
// commit was then: the modification time of the write-ahead log, which every
// commit appends to. Exits 1 when the file is damaged or the save unreadable.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/idle_game/game_state.h"
#include "core/idle_game/save_format.h"

namespace {

double modifiedAt(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  return static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9;
}

std::string firstColumn(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  std::string text = "(no answer)";
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    text = value != nullptr ? std::string(value, sqlite3_column_bytes(stmt, 0)) : "(null)";
  } else {
    text = std::string("(error: ") + sqlite3_errmsg(db) + ")";
  }
  sqlite3_finalize(stmt);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: check_store <path> [kill-time]\n");
    return 2;
  }
  const std::string path = argv[1];
  // Read before opening: the open recovers the log and may rewrite it.
  const double lastCommit = modifiedAt(path + "-wal");

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::printf("cannot open: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  sqlite3_busy_timeout(db, 5000);
  const std::string integrity = firstColumn(db, "PRAGMA integrity_check");
  const std::string save = firstColumn(db, "SELECT game_state FROM IdleGame WHERE id = 1");
  sqlite3_close(db);

  const bool readable = tallowmere::loadSavedGame(save) != nullptr;
  std::printf("integrity: %s; save: %s (%zu bytes)", integrity.c_str(),
              readable ? "readable" : "UNREADABLE", save.size());
  if (argc > 2 && lastCommit >= 0) {
    std::printf("; last commit %.0f ms before the kill", (std::atof(argv[2]) - lastCommit) * 1000);
  }
  std::printf("\n");
  return integrity == "ok" && readable ? 0 : 1;
}
