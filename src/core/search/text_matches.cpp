#include "core/search/text_matches.h"

#include <algorithm>
#include <set>

#include "core/search/search_query.h"
#include "core/search/tokenizer.h"

namespace tallowmere::search {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
// Bytes kept of a text without words, and around the words of a snippet.
constexpr std::size_t kPlainLimit = 200;
constexpr std::size_t kEdgeLimit = 16;

// The largest length up to limit that does not cut a UTF-8 sequence.
std::size_t charBoundary(std::string_view text, std::size_t limit) {
  if (limit >= text.size()) return text.size();
  while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
  return limit;
}

// A match of one phrase over the words [first, last] of the text.
struct WordMatch {
  std::size_t first;
  std::size_t last;
  std::size_t phrase;
};

bool matchesAt(const std::vector<Token>& words, std::size_t at, const Phrase& phrase) {
  if (at + phrase.tokens.size() > words.size()) return false;
  for (std::size_t k = 0; k < phrase.tokens.size(); ++k) {
    const std::string& word = words[at + k].text;
    const std::string& wanted = phrase.tokens[k];
    bool last = k + 1 == phrase.tokens.size();
    if (last && phrase.prefix ? !word.starts_with(wanted) : word != wanted) return false;
  }
  return true;
}

std::vector<WordMatch> wordMatches(const std::vector<Token>& words, const Query& query) {
  std::vector<WordMatch> found;
  for (std::size_t at = 0; at < words.size(); ++at) {
    for (std::size_t p = 0; p < query.phrases.size(); ++p) {
      if (matchesAt(words, at, query.phrases[p])) {
        found.push_back({at, at + query.phrases[p].tokens.size() - 1, p});
      }
    }
  }
  return found;
}

// The byte ranges of the matches among words [from, to), merged.
std::vector<TextRange> rangesOf(const std::vector<Token>& words,
                                const std::vector<WordMatch>& matches, std::size_t from,
                                std::size_t to) {
  std::vector<TextRange> ranges;
  for (const WordMatch& m : matches) {
    if (m.first < from || m.last >= to) continue;
    TextRange range{words[m.first].begin, words[m.last].end};
    if (!ranges.empty() && range.begin <= ranges.back().end) {
      ranges.back().end = std::max(ranges.back().end, range.end);
    } else {
      ranges.push_back(range);
    }
  }
  return ranges;
}

void blankLineBreaks(std::string& text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
}

}  // namespace

std::vector<TextRange> findMatches(std::string_view text, const Query& query,
                                   const Tokenizer& tokenizer) {
  if (query.empty()) return {};
  std::vector<Token> words = tokenizer.tokens(text);
  return rangesOf(words, wordMatches(words, query), 0, words.size());
}

std::optional<TextRange> firstMatch(std::string_view text, const Query& query,
                                    const Tokenizer& tokenizer) {
  if (query.empty()) return std::nullopt;
  std::vector<Token> words = tokenizer.tokens(text);
  for (std::size_t at = 0; at < words.size(); ++at) {
    for (const Phrase& phrase : query.phrases) {
      if (matchesAt(words, at, phrase)) {
        return TextRange{words[at].begin, words[at + phrase.tokens.size() - 1].end};
      }
    }
  }
  return std::nullopt;
}

MarkedText markMatches(std::string_view text, const Query& query, const Tokenizer& tokenizer) {
  MarkedText marked{std::string(text), findMatches(text, query, tokenizer)};
  blankLineBreaks(marked.text);
  return marked;
}

MarkedText snippet(std::string_view text, const Query& query, const Tokenizer& tokenizer,
                   std::size_t words) {
  std::vector<Token> tokens = tokenizer.tokens(text);
  std::vector<WordMatch> matches = query.empty() ? std::vector<WordMatch>{} : wordMatches(tokens, query);
  words = std::max<std::size_t>(words, 1);

  // The window of words that holds the most different phrases; a little of
  // what comes before the match is kept for context.
  std::size_t from = 0;
  std::size_t best = 0;
  for (const WordMatch& m : matches) {
    std::size_t start = m.first >= 2 ? m.first - 2 : 0;
    std::set<std::size_t> phrases;
    for (const WordMatch& other : matches) {
      if (other.first >= start && other.last < start + words) phrases.insert(other.phrase);
    }
    if (phrases.size() > best) {
      best = phrases.size();
      from = start;
    }
  }
  std::size_t to = std::min(tokens.size(), from + words);

  MarkedText result;
  if (tokens.empty()) {
    result.text = std::string(text.substr(0, charBoundary(text, kPlainLimit)));
    blankLineBreaks(result.text);
    return result;
  }
  // A little text before the first word and after the last is kept (a
  // quote mark, a full stop); more than that is cut.
  std::size_t begin = tokens[from].begin;
  bool cutBefore = from > 0;
  if (!cutBefore) {
    if (begin <= kEdgeLimit) begin = 0;
    else cutBefore = true;
  }
  std::size_t end = tokens[to - 1].end;
  bool cutAfter = to < tokens.size();
  if (!cutAfter) {
    if (text.size() - end <= kEdgeLimit) end = text.size();
    else cutAfter = true;
  }
  std::size_t shift = 0;
  if (cutBefore) {
    result.text = kEllipsis;
    shift = kEllipsis.size();
  }
  result.text.append(text.substr(begin, end - begin));
  if (cutAfter) result.text += kEllipsis;
  blankLineBreaks(result.text);
  for (TextRange range : rangesOf(tokens, matches, from, to)) {
    result.marks.push_back({range.begin - begin + shift, range.end - begin + shift});
  }
  return result;
}

}  // namespace tallowmere::search
