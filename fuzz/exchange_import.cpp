// Feeds arbitrary bytes to the exchange import on a fresh in-memory store.
// Checks, beyond crashes: a failed import only ever throws StoreError, every
// imported child points to an imported journal, and what was imported exports
// to a document that imports again without error.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/data/database.h"
#include "core/data/exchange.h"

using namespace tallowmere::data;

namespace {

// Reused across inputs (creating a schema per input is most of the cost),
// emptied before each one.
Database& emptied(Database& db) {
  db.exec(
      "DELETE FROM Journals; DELETE FROM Entries; DELETE FROM Tasks; "
      "DELETE FROM sqlite_sequence");
  return db;
}

int64_t count(Database& db, const char* sql) {
  Statement stmt = db.prepare(sql);
  return stmt.step() ? stmt.columnInt64(0) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static Database store = Database::openInMemory();
  static Database copy = Database::openInMemory();
  Database& db = emptied(store);
  try {
    importJournalsFromJson(db, text);
  } catch (const StoreError&) {
    // Expected for most inputs; anything else escapes and is reported.
  }
  if (count(db, "SELECT count(*) FROM Entries WHERE journal_id NOT IN (SELECT id FROM Journals)") !=
          0 ||
      count(db, "SELECT count(*) FROM Tasks WHERE journal_id NOT IN (SELECT id FROM Journals)") !=
          0) {
    std::abort();
  }
  // "%" matches every journal whose tags are not NULL.
  std::string exported = exportJournalsByTag(db, "%");
  if (!exported.empty()) {
    Database& again = emptied(copy);
    importJournalsFromJson(again, exported);  // must not throw
    if (count(again, "SELECT count(*) FROM Journals") !=
        count(db, "SELECT count(*) FROM Journals WHERE tags IS NOT NULL")) {
      std::abort();
    }
  }
  return 0;
}
