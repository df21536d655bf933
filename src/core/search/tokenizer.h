#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::search {

// How the index splits and folds text: SQLite's unicode61 tokenizer with
// accents removed. Letters and digits make up words; case and accents are
// folded away.
inline constexpr const char* kTokenizeOption = "unicode61 remove_diacritics 2";

// One word of a text: its folded form, and where it lies in the text (byte
// offsets into the UTF-8 text, end exclusive).
struct Token {
  std::string text;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The index's own tokenizer, so that queries, highlights and the index agree
// on what a word is. Used on one thread at a time.
class Tokenizer {
 public:
  // The full-text module of this open connection (borrowed, must outlive
  // the tokenizer). Throws std::runtime_error when the module is missing.
  explicit Tokenizer(sqlite3* db);
  // On a private in-memory connection of its own.
  Tokenizer();
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;
  ~Tokenizer();

  std::vector<Token> tokens(std::string_view text) const;

 private:
  void create(sqlite3* db);

  sqlite3* owned_ = nullptr;
  fts5_tokenizer methods_{};
  Fts5Tokenizer* tokenizer_ = nullptr;
};

}  // namespace tallowmere::search
