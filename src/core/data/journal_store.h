#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/data/database.h"
#include "core/data/records.h"

namespace tallowmere::data {

// Every operation of the journal store, synchronous on one connection. Each
// throws StoreError on failure (SQLite's text, or an unknown column named with
// its table). Writes take records and write exactly the columns they hold.

Records getAllJournals(Database& db);                        // newest created_at first
int64_t insertJournal(Database& db, const Record& journal);  // the new id
// Entries, then Tasks, then Journals: three statements, no transaction.
// Gives the number of Journals rows deleted.
int64_t deleteJournal(Database& db, int64_t id);
// Every tag name once (exact comparison), sorted by lower-case form.
std::vector<std::string> getAllTags(Database& db);

Records getEntriesForJournal(Database& db, int64_t journalId);  // newest first
std::optional<Record> getEntry(Database& db, int64_t id);
int64_t insertEntry(Database& db, const Record& entry);
// Sets every column the record holds where id = the record's id; rows changed.
int64_t updateEntry(Database& db, const Record& entry);
int64_t deleteEntry(Database& db, int64_t id);

Records getTasksForJournal(Database& db, int64_t journalId);  // newest first
int64_t insertTask(Database& db, const Record& task);
int64_t updateTask(Database& db, const Record& task);
int64_t deleteTask(Database& db, int64_t id);

std::optional<Record> getUserProfile(Database& db);              // row 1
int64_t updateUserProfile(Database& db, const Record& profile);  // row 1; rows changed

std::optional<Record> getIdleGameState(Database& db);  // row 1
// One statement that inserts or updates row 1, so consecutive saves cannot
// collide before the row exists. Gives 1 (the row's id, and rows changed).
int64_t saveIdleGameState(Database& db, const Record& state);

// Statements other screens run on the open connection.
int64_t renameJournal(Database& db, int64_t id, const std::string& title);
int64_t updateJournalTags(Database& db, int64_t id, const std::string& tags);
Records selectEntriesOfJournal(Database& db, int64_t journalId);  // storage order
Records selectTasksOfJournal(Database& db, int64_t journalId);    // storage order

}  // namespace tallowmere::data
