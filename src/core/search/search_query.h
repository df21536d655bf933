#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::search {

class Tokenizer;

// Words that must follow one another, in folded form. With prefix set, the
// last word may be the start of a longer one ("journ" finds "journaling").
struct Phrase {
  std::vector<std::string> tokens;
  bool prefix = false;

  bool operator==(const Phrase&) const = default;
};

// What the user typed, as phrases that must all match.
struct Query {
  std::vector<Phrase> phrases;

  bool empty() const { return phrases.empty(); }
};

// Beyond these, the rest of what was typed is not searched for.
inline constexpr std::size_t kMaxPhrases = 32;
inline constexpr std::size_t kMaxPhraseTokens = 32;

// Reads any text as a query, never failing: each word outside quotes is a
// phrase of its own that matches as a prefix ("foo-bar" is the phrase
// "foo bar"); text in double quotes is one phrase matched exactly, or as a
// prefix when the closing quote is still missing. Characters that make no
// word (punctuation, symbols, emoji) only separate words. A lone letter
// matches as a whole word: as a prefix it would match nearly everything.
Query parseQuery(std::string_view text, const Tokenizer& tokenizer);

// The full-text expression for the query: every phrase a quoted string, all
// joined by AND. Nothing the user typed can act as an operator in it.
std::string matchExpression(const Query& query);

}  // namespace tallowmere::search
