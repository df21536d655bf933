/*
 * Splits text into folded words by calling SQLite's FTS5 unicode61 tokenizer directly, with no
 * table involved. Both constructors go through create(), which fetches the FTS5 interface from a
 * connection and makes one tokenizer instance. tokens() runs that instance over a text, and
 * collect() receives the words one by one through a callback.
 */
#include "core/search/tokenizer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace tallowmere::search {

namespace {

fts5_api* fullTextApi(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) == SQLITE_OK) {
    sqlite3_bind_pointer(stmt, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(stmt);
  }
  // Finalizing a null statement does nothing, so a failed prepare needs no branch: api is still
  // null and create() throws.
  sqlite3_finalize(stmt);
  return api;
}

int collect(void* context, int /*flags*/, const char* token, int size, int begin, int end) {
  auto* out = static_cast<std::vector<Token>*>(context);
  out->push_back(Token{std::string(token, static_cast<std::size_t>(size)),
                       static_cast<std::size_t>(begin), static_cast<std::size_t>(end)});
  return SQLITE_OK;
}

}  // namespace

Tokenizer::Tokenizer(sqlite3* db) { create(db); }

Tokenizer::Tokenizer() {
  if (sqlite3_open_v2(":memory:", &owned_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(owned_);
    throw std::runtime_error("cannot open a connection for the tokenizer");
  }
  try {
    create(owned_);
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the connection has to
    // be closed here.
    sqlite3_close_v2(owned_);
    throw;
  }
}

void Tokenizer::create(sqlite3* db) {
  fts5_api* api = fullTextApi(db);
  void* userData = nullptr;
  if (api == nullptr ||
      api->xFindTokenizer(api, "unicode61", &userData, &methods_) != SQLITE_OK) {
    throw std::runtime_error("SQLite's full-text search module is not available");
  }
  // Must say the same as kTokenizeOption, split into name and value; otherwise query words and
  // indexed words would fold differently.
  const char* arguments[] = {"remove_diacritics", "2"};
  if (methods_.xCreate(userData, arguments, 2, &tokenizer_) != SQLITE_OK) {
    throw std::runtime_error("cannot create the full-text tokenizer");
  }
}

Tokenizer::~Tokenizer() {
  if (tokenizer_ != nullptr) methods_.xDelete(tokenizer_);
  if (owned_ != nullptr) sqlite3_close_v2(owned_);
}

std::vector<Token> Tokenizer::tokens(std::string_view text) const {
  std::vector<Token> out;
  // The tokenizer takes an int length; texts beyond that are cut.
  const auto size = static_cast<int>(
      std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::numeric_limits<int>::max())));
  methods_.xTokenize(tokenizer_, &out, FTS5_TOKENIZE_DOCUMENT, text.data(), size, collect);
  return out;
}

}  // namespace tallowmere::search
