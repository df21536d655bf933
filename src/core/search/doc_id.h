#pragma once

#include <cstdint>
#include <optional>

#include "core/data/row_observer.h"

namespace tallowmere::search {

// A row of the index stands for one journal, entry or task: its rowid is the
// row's id times four plus the kind, so that one index holds all three.
inline constexpr int64_t kLargestIndexedId = (int64_t{1} << 60) - 1;

inline std::optional<int64_t> docOf(data::RowKind kind, int64_t id) {
  // Ids beyond this (only ever written by hand) are not indexed.
  if (id > kLargestIndexedId || id < -kLargestIndexedId) return std::nullopt;
  return id * 4 + static_cast<int64_t>(kind);
}

inline data::RowKind kindOfDoc(int64_t doc) { return static_cast<data::RowKind>(doc & 3); }
inline int64_t idOfDoc(int64_t doc) { return doc >> 2; }  // arithmetic: floor

}  // namespace tallowmere::search
