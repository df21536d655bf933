#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::search {

class Tokenizer;
struct Query;

// A span of a UTF-8 text: byte offsets, end exclusive.
struct TextRange {
  std::size_t begin = 0;
  std::size_t end = 0;

  bool operator==(const TextRange&) const = default;
};

// A text with the places where the query matched, in order, not overlapping.
struct MarkedText {
  std::string text;
  std::vector<TextRange> marks;
};

// Every place where a phrase of the query matches the text, each from the
// start of its first word to the end of its last, merged where they overlap.
std::vector<TextRange> findMatches(std::string_view text, const Query& query,
                                   const Tokenizer& tokenizer);

// The first place where the query matches, if any.
std::optional<TextRange> firstMatch(std::string_view text, const Query& query,
                                    const Tokenizer& tokenizer);

// The whole text, its matches marked.
MarkedText markMatches(std::string_view text, const Query& query, const Tokenizer& tokenizer);

// One line of about `words` words around the place where the most phrases
// match (the start of the text when none does), "…" where it was cut, line
// breaks and tabs as blanks.
MarkedText snippet(std::string_view text, const Query& query, const Tokenizer& tokenizer,
                   std::size_t words = 14);

}  // namespace tallowmere::search
