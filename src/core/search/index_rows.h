#pragma once

// Internal to the search index: what each kind of row puts into the index.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/content/stored_content.h"
#include "core/data/row_observer.h"
#include "core/search/search_index.h"

namespace tallowmere::search {

inline const char* tableOf(data::RowKind kind) {
  switch (kind) {
    case data::RowKind::Journal:
      return "Journals";
    case data::RowKind::Entry:
      return "Entries";
    default:
      return "Tasks";
  }
}

// The columns each kind contributes: title, then body or tags.
inline const char* columnsOf(data::RowKind kind) {
  switch (kind) {
    case data::RowKind::Journal:
      return "id, game_title, tags";
    case data::RowKind::Entry:
      return "id, title, content";
    default:
      return "id, description";
  }
}

struct SearchIndex::Texts {
  std::string title;
  std::string body;
  std::string tags;

  // FNV-1a over the three texts: whether what is indexed is what was read.
  int64_t hash() const {
    uint64_t h = 14695981039346656037ULL;
    auto add = [&h](std::string_view text) {
      for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
      h = (h ^ 0x1F) * 1099511628211ULL;
    };
    add(title);
    add(body);
    add(tags);
    return static_cast<int64_t>(h);
  }

  static Texts of(data::RowKind kind, std::string first, std::string second) {
    switch (kind) {
      case data::RowKind::Journal:
        return {std::move(first), {}, std::move(second)};
      case data::RowKind::Entry:
        return {std::move(first), content::plainTextFromContent(second), {}};
      default:
        return {std::move(first), {}, {}};
    }
  }
};

// The row as it was before a change, with what the index holds of it.
struct SearchIndex::Captured {
  data::RowKind kind;
  int64_t id;
  std::optional<Texts> texts;
};

}  // namespace tallowmere::search
