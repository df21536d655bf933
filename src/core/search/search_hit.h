#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/data/row_observer.h"
#include "core/search/text_matches.h"

namespace tallowmere::search {

// What to look for, and where.
struct SearchRequest {
  std::string text;
  // Only items of journals that carry this tag (exact name).
  std::optional<std::string> tag = std::nullopt;
  // Only items created at or after this creation-time text.
  std::optional<std::string> since = std::nullopt;
  int limit = 50;
};

// One journal, entry or task that matched.
struct SearchHit {
  data::RowKind kind = data::RowKind::Entry;
  int64_t id = 0;  // of the journal, entry or task
  int64_t journalId = 0;
  std::string journalTitle;
  std::string journalTags;
  std::string createdAt;  // of the item itself
  // The journal's title, the entry's title or the task's description.
  MarkedText title;
  // A line of the entry's text, or the journal's tags; empty for a task.
  MarkedText snippet;
};

// A search that a newer one made pointless.
class SearchCancelled : public std::runtime_error {
 public:
  SearchCancelled() : std::runtime_error("The search was cancelled") {}
};

}  // namespace tallowmere::search
