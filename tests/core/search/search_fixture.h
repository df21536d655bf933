/*
 * Gives each search test an open store file and a finished index over it, with helpers that add
 * rows through the store's own insert functions and return search hits as short sortable strings.
 * SetUp ends in reopen, so a test starts with the index Ready. The index works on the database
 * object held beside it, so it must be dropped before that object is closed or replaced.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/data/database.h"
#include "core/data/journal_store.h"
#include "core/search/search_index.h"
#include "core/data/store_fixture.h"

namespace tallowmere::search::testing {

// A store file in a temporary folder with its search index built.
class SearchFixture : public data::testing::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    reopen();
  }
  // The reverse of SetUp: the index goes first, then the database, and the folder only once the
  // file is closed.
  void TearDown() override {
    index_.reset();
    db_.reset();
    TempFolder::TearDown();
  }

  data::Database& db() { return *db_; }
  SearchIndex& index() { return *index_; }

  // Closes and opens the store again, with a new index over it (not built).
  void reopenUnbuilt() {
    // On the first call both are empty and the resets do nothing.
    index_.reset();
    db_.reset();
    db_.emplace(data::Database::open(path()));
    index_.emplace(*db_);
  }
  void reopen() {
    reopenUnbuilt();
    build();
  }
  void build() {
    // The step limit makes a build that never finishes fail the check below instead of hanging the
    // test.
    for (int i = 0; i < 1000 && index_->hasWork(); ++i) index_->buildStep(std::chrono::seconds(1));
    // ASSERT_EQ returns from the function it stands in, so build() has to stay void.
    ASSERT_EQ(index_->state(), IndexState::Ready) << index_->problem();
  }

  // "kind:id" of each hit, sorted.
  std::vector<std::string> find(const std::string& text, std::optional<std::string> tag = {},
                                std::optional<std::string> since = {}) {
    SearchRequest request{text, std::move(tag), std::move(since)};
    std::vector<std::string> found;
    for (const SearchHit& hit : index_->search(request)) {
      const char* kind = hit.kind == data::RowKind::Journal ? "journal"
                         : hit.kind == data::RowKind::Entry ? "entry"
                                                            : "task";
      found.push_back(std::string(kind) + ":" + std::to_string(hit.id));
    }
    // Sorting drops the order of the hits and compares as text: "entry:10" comes before "entry:9".
    // Expected lists need the same order, which ids() gives.
    std::sort(found.begin(), found.end());
    return found;
  }

  // The default dates put journal, entry and task on three successive days, which matters when a
  // test filters by date.
  int64_t addJournal(const std::string& title, const std::string& tags = "",
                     const std::string& createdAt = "2024-01-01T10:00:00.000") {
    return data::insertJournal(db(), {{"game_title", title}, {"created_at", createdAt}, {"tags", tags}});
  }
  int64_t addEntry(int64_t journal, const std::string& title, const std::string& text,
                   const std::string& createdAt = "2024-01-02T10:00:00.000") {
    return data::insertEntry(db(), {{"journal_id", journal},
                                    {"title", title},
                                    {"content", operations(text)},
                                    {"created_at", createdAt}});
  }
  int64_t addTask(int64_t journal, const std::string& description,
                  const std::string& createdAt = "2024-01-03T10:00:00.000") {
    return data::insertTask(db(), {{"journal_id", journal},
                                   {"description", description},
                                   {"is_completed", 0},
                                   {"created_at", createdAt}});
  }
  // Stored entry content: one line of text.
  static std::string operations(const std::string& text) {
    // For "hi" this gives [{"insert":"hi\n"}].
    return data::Record::array({{{"insert", text + "\n"}}}).dump();
  }

  // Declared before index_, so it is destroyed after it.
  std::optional<data::Database> db_;
  std::optional<SearchIndex> index_;
};

inline std::vector<std::string> ids(std::initializer_list<std::string> items) {
  std::vector<std::string> sorted = items;
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace tallowmere::search::testing
