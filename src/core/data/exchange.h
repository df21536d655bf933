#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/data/database.h"
#include "core/data/records.h"

namespace tallowmere::data {

// An import that stopped at a problem in the file or at a refused insert. The
// message says where (element, entry or task, counted from 1), which key, and
// what the database said.
class ImportError : public StoreError {
 public:
  using StoreError::StoreError;
};

// {"journal": journal, "entries": [...], "tasks": [...]}, records as given.
Record buildExchangeElement(Record journal, Records entries, Records tasks);
// The exchange document: a compact UTF-8 JSON array of elements, non-ASCII
// written as it is. Throws StoreError when a text is not valid UTF-8.
std::string encodeExchange(const Records& elements);
// The single-journal export: the journal record as the caller holds it, with
// its entries and then its tasks read in storage order.
std::string exportJournal(Database& db, const Record& journal);

// Every journal whose tags text is LIKE "%" + tag + "%" (a substring test,
// case-insensitive for ASCII only, % and _ as wildcards; NULL tags never
// match), each with its entries and tasks. "" when none matches.
std::string exportJournalsByTag(Database& db, const std::string& tag);

// Inserts every journal of an exchange text under a new id, then its entries
// and tasks pointing to it. Each insert is its own statement: at the first
// problem it throws ImportError and the rows inserted before stay.
void importJournalsFromJson(Database& db, std::string_view text);

// An exchange text read as a document: valid UTF-8, JSON, an array. Throws
// ImportError saying which of these it is not.
Record parseExchange(std::string_view text);
// Inserts the journals of a read exchange document as importJournalsFromJson
// does, but all or nothing: at the first problem every row of it is rolled
// back and the ImportError goes on. beforeCommit, when given, runs once
// every row is in and before the commit; what it throws rolls back too.
void importJournalsWhole(Database& db, const Record& document,
                         const std::function<void()>& beforeCommit = {});

}  // namespace tallowmere::data
