#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::data {

// A journal's tags live in one text column: the names joined by ", ".
// Reading splits at every comma, trims each piece and drops empty pieces, so
// a comma inside a name splits it. Duplicates are kept.
std::vector<std::string> splitTags(std::string_view text);
// The names joined by ", ", the whole text trimmed.
std::string joinTags(const std::vector<std::string>& names);
// Without white space at both ends (ASCII and Unicode white space, UTF-8).
std::string trimmed(std::string_view text);

// Lower-case form for sorting tag names, as UTF-16 code units so that the
// order matches a code-unit comparison.
std::u16string lowerSortKey(std::string_view name);

}  // namespace tallowmere::data
