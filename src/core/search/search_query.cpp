/*
 * Turns typed text into a full-text expression in two stages. parseQuery() cuts the text at spaces
 * and double quotes and hands each piece to addPhrase(), which lets the tokenizer fold it into
 * words and drops empty or repeated phrases. matchExpression() then writes the phrases out quoted,
 * so typed operators are searched for as words.
 */
#include "core/search/search_query.h"

#include <algorithm>

#include "core/search/tokenizer.h"

namespace tallowmere::search {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Code points in a UTF-8 token.
std::size_t characters(std::string_view token) {
  // Counts the bytes that do not continue a sequence: "é" is two bytes but one character.
  return static_cast<std::size_t>(std::count_if(
      token.begin(), token.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void addPhrase(Query& query, std::string_view text, bool prefix, const Tokenizer& tokenizer) {
  if (query.phrases.size() >= kMaxPhrases) return;
  Phrase phrase;
  for (Token& token : tokenizer.tokens(text)) {
    if (phrase.tokens.size() >= kMaxPhraseTokens) break;
    phrase.tokens.push_back(std::move(token.text));
  }
  if (phrase.tokens.empty()) return;
  phrase.prefix = prefix && characters(phrase.tokens.back()) > 1;
  // The prefix flag is compared too, so foo and "foo" stay two phrases.
  if (std::find(query.phrases.begin(), query.phrases.end(), phrase) == query.phrases.end()) {
    query.phrases.push_back(std::move(phrase));
  }
}

}  // namespace

Query parseQuery(std::string_view text, const Tokenizer& tokenizer) {
  Query query;
  std::size_t i = 0;
  while (i < text.size() && query.phrases.size() < kMaxPhrases) {
    if (isSpace(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '"') {
      std::size_t close = text.find('"', i + 1);
      bool closed = close != std::string_view::npos;
      std::size_t end = closed ? close : text.size();
      // For ab"c d the quote is at 2 and never closed, so end is 6 and the three characters "c d"
      // become a prefix phrase.
      addPhrase(query, text.substr(i + 1, end - i - 1), !closed, tokenizer);
      i = closed ? close + 1 : end;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !isSpace(text[end]) && text[end] != '"') ++end;
    addPhrase(query, text.substr(i, end - i), true, tokenizer);
    i = end;
  }
  return query;
}

std::string matchExpression(const Query& query) {
  std::string expression;
  for (const Phrase& phrase : query.phrases) {
    if (!expression.empty()) expression += " AND ";
    expression += '"';
    for (std::size_t i = 0; i < phrase.tokens.size(); ++i) {
      if (i > 0) expression += ' ';
      for (char c : phrase.tokens[i]) {
        if (c == '"') expression += '"';  // a quote inside a string is doubled
        expression += c;
      }
    }
    expression += '"';
    // The star works as the prefix operator only outside the quotes, as in "foo bar"*.
    if (phrase.prefix) expression += '*';
  }
  return expression;
}

}  // namespace tallowmere::search
