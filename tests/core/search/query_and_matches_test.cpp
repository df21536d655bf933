/*
 * Checks the path from typed text to marked text without a database. parseQuery splits the text
 * into phrases with the tokenizer; matchExpression turns these into an index expression, while
 * findMatches, firstMatch and snippet look for the same phrases in plain text.
 */
#include <gtest/gtest.h>

#include "core/search/search_query.h"
#include "core/search/text_matches.h"
#include "core/search/tokenizer.h"

namespace tallowmere::search {
namespace {

// Each typed word becomes a quoted phrase, joined with AND, so NEAR, OR or a minus can't act as an
// operator. A word the tokenizer splits stays together in order, as foo-bar does. The star marks a
// prefix and is left off closed quotes and lone letters.
TEST(SearchQueryTest, TypedTextBecomesASafeExpression) {
  Tokenizer tokenizer;
  std::string manyWords;
  // The words all differ because repeated ones are folded into one phrase and might never reach
  // the limit.
  for (int i = 0; i < 100; ++i) manyWords += "w" + std::to_string(i) + " ";
  struct Case {
    std::string typed;
    std::string expression;
  } cases[] = {
      {"journ", R"("journ"*)"},
      {"  Café   CAFE cafe ", R"("cafe"*)"},  // folded, once
      {"quick brown", R"("quick"* AND "brown"*)"},
      {R"("quick brown")", R"("quick brown")"},
      {R"("quick bro)", R"("quick bro"*)"},
      {R"(say "hi there" now)", R"("say"* AND "hi there" AND "now"*)"},
      {"foo-bar", R"("foo bar"*)"},
      {"NEAR(a b)", R"("near a" AND "b")"},  // a lone letter is a whole word
      {"title:x AND -y OR z*", R"("title x" AND "and"* AND "y" AND "or"* AND "z")"},
      {R"(- * " : ^ 😀)", ""},
      {"😀smile", R"("smile"*)"},
      {"שלום עולם", R"("שלום"* AND "עולם"*)"},
      {"", ""},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(matchExpression(parseQuery(test.typed, tokenizer)), test.expression) << test.typed;
  }
  EXPECT_EQ(parseQuery(manyWords, tokenizer).phrases.size(), kMaxPhrases);
  EXPECT_EQ(parseQuery(std::string(10000, 'q'), tokenizer).phrases.size(), 1u);
}

// Returns the marked pieces themselves. The ranges count bytes, not characters: CAFÉ takes five.
std::vector<std::string> marked(const std::string& text, const std::string& typed) {
  Tokenizer tokenizer;
  std::vector<std::string> out;
  for (const TextRange& r : findMatches(text, parseQuery(typed, tokenizer), tokenizer)) {
    out.push_back(text.substr(r.begin, r.end - r.begin));
  }
  return out;
}

TEST(TextMatchesTest, MarksWhatTheIndexMatched) {
  EXPECT_EQ(marked("Ça va? CAFÉ au lait, café noir", "cafe"),
            (std::vector<std::string>{"CAFÉ", "café"}));
  // "jour" is shorter than the typed prefix, so it stays unmarked.
  EXPECT_EQ(marked("journaling journal jour", "journ"),
            (std::vector<std::string>{"journaling", "journal"}));
  // Punctuation between the words doesn't break a phrase, but the reversed order at the end does.
  EXPECT_EQ(marked("the quick, brown fox; brown quick", "\"quick brown\""),
            (std::vector<std::string>{"quick, brown"}));
  EXPECT_EQ(marked("no match here", "absent"), (std::vector<std::string>{}));

  Tokenizer tokenizer;
  const std::string text = "Dear diary.\nToday: Crème brûlée!";
  // Both words occur; the one standing first in the text is returned.
  std::optional<TextRange> first = firstMatch(text, parseQuery("creme brul", tokenizer), tokenizer);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(text.substr(first->begin, first->end - first->begin), "Crème");
}

TEST(TextMatchesTest, SnippetIsOneLineAroundTheMatches) {
  Tokenizer tokenizer;
  std::string text;
  for (int i = 0; i < 40; ++i) text += "filler" + std::to_string(i) + " ";
  text += "the\nneedle is here ";
  for (int i = 0; i < 40; ++i) text += "more" + std::to_string(i) + " ";
  // With 8 the cut holds eight words, from filler39 to more2, and the line break before the needle
  // becomes a space.
  MarkedText cut = snippet(text, parseQuery("needle", tokenizer), tokenizer, 8);
  EXPECT_EQ(cut.text, "…filler39 the needle is here more0 more1 more2…");
  ASSERT_EQ(cut.marks.size(), 1u);
  // Marks are offsets into the cut text, not the original: the ellipsis takes 3 bytes, "filler39 "
  // 9 and "the " 4, so the needle begins at 16.
  EXPECT_EQ(cut.text.substr(cut.marks[0].begin, cut.marks[0].end - cut.marks[0].begin), "needle");

  // Without a match: the start of the text; a short text whole.
  EXPECT_EQ(snippet("short text.", parseQuery("zzz", tokenizer), tokenizer).text, "short text.");
  // A text with no word in it still comes back whole.
  EXPECT_EQ(snippet("😀😀", parseQuery("zzz", tokenizer), tokenizer).text, "😀😀");
}

}  // namespace
}  // namespace tallowmere::search
