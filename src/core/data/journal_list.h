#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/database.h"
#include "core/data/records.h"

namespace tallowmere::data {

// The journal list as the home screen shows it: every journal's id, title,
// creation time and tags text, read straight from the statement into one
// block of text, newest created_at first. About a hundred bytes a journal
// instead of a record object with its keys for each. Copies share the rows
// (they are never changed once read), so handing the list from the worker's
// future to a model copies nothing.
class JournalList {
 public:
  // A column's text: a span of the shared block, or absent (NULL, or a value
  // that is not text).
  struct Text {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
    bool present = false;
  };
  struct Row {
    std::int64_t id = 0;
    Text title;
    Text createdAt;
    Text tags;
    bool hasTags = false;  // the tags text holds at least one name
  };

  JournalList();

  std::size_t size() const { return d_->rows.size(); }
  bool empty() const { return d_->rows.empty(); }
  const Row& row(std::size_t i) const { return d_->rows[i]; }
  std::string_view text(const Text& t) const { return {d_->text.data() + t.at, t.size}; }

  // The row as the journal record the store's other operations take:
  // id, game_title, created_at, tags (absent columns are null).
  Record record(std::size_t i) const;

  // Building, before the list is shared.
  void add(std::int64_t id, const char* title, std::size_t titleSize, const char* createdAt,
           std::size_t createdAtSize, const char* tags, std::size_t tagsSize);
  void reserve(std::size_t rows, std::size_t textBytes);
  // Newest created_at first, the later journal first at equal times.
  void sortNewestFirst();

 private:
  Text put(const char* data, std::size_t size);

  struct Data {
    std::vector<Row> rows;
    std::string text;
  };
  std::shared_ptr<Data> d_;
};

// Every journal, newest created_at first and, at equal times, the later
// journal first: the order of getAllJournals.
JournalList getJournalList(Database& db);

}  // namespace tallowmere::data
