#include <sqlite3.h>

#include "core/data/exchange.h"
#include "core/data/fault_vfs.h"
#include "core/data/schema.h"
#include "core/search/tokenizer.h"
#include "search_fixture.h"

namespace tallowmere::search {
namespace {

using data::testing::rawExec;
using data::testing::scalar;
using testing::ids;

class SearchIndexTest : public testing::SearchFixture {};

TEST_F(SearchIndexTest, FollowsInsertsEditsAndDeletes) {
  const int64_t garden = addJournal("Garden notes", "home, Work");
  const int64_t travel = addJournal("Travel");
  const int64_t entry = addEntry(garden, "Spring", "Planted tomatoes by the fence");
  const int64_t task = addTask(garden, "Buy tomato seeds");
  const int64_t other = addEntry(travel, "Rome", "Tomatoes everywhere");

  EXPECT_EQ(find("tomato"), ids({"entry:" + std::to_string(other), "task:" + std::to_string(task),
                                 "entry:" + std::to_string(entry)}));

  // An edit takes the old words out and puts the new ones in.
  data::updateEntry(db(), {{"id", entry},
                           {"journal_id", garden},
                           {"title", "Spring"},
                           {"content", operations("Planted peppers")},
                           {"created_at", "2024-01-02T10:00:00.000"}});
  EXPECT_EQ(find("peppers"), ids({"entry:" + std::to_string(entry)}));
  EXPECT_EQ(find("tomatoes fence"), ids({}));
  data::renameJournal(db(), garden, "Allotment");
  data::updateJournalTags(db(), garden, "outdoors");
  EXPECT_EQ(find("allotment"), ids({"journal:" + std::to_string(garden)}));
  EXPECT_EQ(find("garden"), ids({}));
  EXPECT_EQ(find("outdoors"), ids({"journal:" + std::to_string(garden)}));

  data::deleteTask(db(), task);
  EXPECT_EQ(find("seeds"), ids({}));
  data::deleteEntry(db(), other);
  EXPECT_EQ(find("rome"), ids({}));

  // A deleted journal takes its entries and tasks out of the results.
  addTask(garden, "Water the peppers");
  addEntry(travel, "Peppers", "Bought peppers in Naples");
  ASSERT_EQ(find("peppers").size(), 3u);
  data::deleteJournal(db(), garden);
  EXPECT_EQ(find("peppers").size(), 1u);
  EXPECT_EQ(find("allotment"), ids({}));
  EXPECT_EQ(find("water"), ids({}));
  // What is left indexed: the Travel journal and its Naples entry.
  EXPECT_EQ(scalar(db(), "SELECT count(*) FROM SearchDoc"), 2);
}

TEST_F(SearchIndexTest, MatchesPrefixesPhrasesAccentsAndCase) {
  const int64_t j = addJournal("Notebook");
  const int64_t a = addEntry(j, "Morning", "Journaling at the Café before work");
  const int64_t b = addEntry(j, "Evening", "A quick brown fox; the brown quick dog");
  const int64_t c = addEntry(j, "ÉTÉ", "naïve résumé of the summer");
  const std::string A = "entry:" + std::to_string(a);
  const std::string B = "entry:" + std::to_string(b);
  const std::string C = "entry:" + std::to_string(c);

  struct Case {
    const char* query;
    std::vector<std::string> expected;
  } cases[] = {
      {"journ", {A}},                    // a word's start finds the word
      {"JOURNALING", {A}},               // case is ignored
      {"cafe", {A}},                     // accents are ignored, both ways
      {"CAFÉ", {A}},
      {"ete", {C}},
      {"naive resume", {C}},             // every word must match
      {"naive work", {}},
      {"\"quick brown\"", {B}},          // a quoted phrase matches in order
      {"\"brown fox\"", {B}},
      {"\"fox brown\"", {}},
      {"\"quick bro", {B}},              // an unclosed quote: the last word as a prefix
      {"\"journ\"", {}},                 // a closed quote matches whole words
      {"the", {C, B, A}},
  };
  for (const Case& test : cases) {
    std::vector<std::string> expected = test.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(find(test.query), expected) << test.query;
  }
}

TEST_F(SearchIndexTest, AnyTextIsASearchNeverAnError) {
  const int64_t j = addJournal("Symbols");
  addEntry(j, "Ops", "near and or not: a-b \"quoted\" x*y 😀 שלום עולם");
  const std::string longText(10000, 'x');
  std::string manyWords;
  for (int i = 0; i < 2000; ++i) manyWords += "w" + std::to_string(i) + " ";
  const std::string hostile[] = {"\"",        "\"\"",       "*",          "**a",      "NEAR(",
                                 "NEAR(a b)", "a NOT b",    "-",          "-near",    ":",
                                 "title:x",   "(",          ")",          "^a",       "a OR",
                                 "AND",       "'",          "\\",         "%_",       "\x01\x02",
                                 "😀",        "שלום",       "\xff\xfe",   longText,   manyWords};
  for (const std::string& query : hostile) {
    EXPECT_NO_THROW(find(query)) << query.substr(0, 40);
  }
  EXPECT_EQ(find("NEAR(").size(), 1u);
  EXPECT_EQ(find("-near").size(), 1u);  // a minus is no operator
  EXPECT_EQ(find("שלום").size(), 1u);   // right-to-left text is text
  EXPECT_EQ(find("😀").size(), 0u);     // no word in it: nothing to look for
}

TEST_F(SearchIndexTest, FiltersByTagAndDate) {
  const int64_t work = addJournal("Office", "Work, meetings", "2023-05-01T09:00:00.000");
  const int64_t home = addJournal("House", "work", "2024-06-01T09:00:00.000");
  const int64_t old = addEntry(work, "Plan", "budget review", "2023-05-02T09:00:00.000");
  const int64_t recent = addEntry(home, "Plan", "budget party", "2024-06-02T09:00:00.000");

  EXPECT_EQ(find("budget", "Work"), ids({"entry:" + std::to_string(old)}));  // exact names
  EXPECT_EQ(find("budget", "work"), ids({"entry:" + std::to_string(recent)}));
  EXPECT_EQ(find("budget", "meet"), ids({}));
  EXPECT_EQ(find("budget", std::nullopt, "2024-01-01T00:00:00.000"),
            ids({"entry:" + std::to_string(recent)}));
  // The start of a period belongs to it.
  EXPECT_EQ(find("budget", std::nullopt, "2024-06-02T09:00:00.000"),
            ids({"entry:" + std::to_string(recent)}));
  EXPECT_EQ(find("plan", "Work", "2024-01-01T00:00:00.000"), ids({}));
}

TEST_F(SearchIndexTest, HitsCarryMarkedTitlesAndSnippets) {
  const int64_t j = addJournal("Cooking", "recipes, kitchen");
  addEntry(j, "Bread day",
           "Mixed flour and water. Left the dough overnight. In the morning the bread rose "
           "beautifully and the whole kitchen smelled of fresh bread.");
  std::vector<SearchHit> hits = index().search({"bread kitchen"});
  ASSERT_EQ(hits.size(), 1u);
  const SearchHit& hit = hits[0];
  EXPECT_EQ(hit.journalId, j);
  EXPECT_EQ(hit.journalTitle, "Cooking");
  EXPECT_EQ(hit.createdAt, "2024-01-02T10:00:00.000");
  EXPECT_EQ(hit.title.text, "Bread day");
  ASSERT_EQ(hit.title.marks.size(), 1u);
  EXPECT_EQ(hit.title.text.substr(hit.title.marks[0].begin, 5), "Bread");
  // The snippet is the stretch where both words are, cut with ellipses.
  std::string marked;
  for (const TextRange& r : hit.snippet.marks) marked += "[" + hit.snippet.text.substr(r.begin, r.end - r.begin) + "]";
  EXPECT_EQ(marked, "[bread][kitchen][bread]");
  EXPECT_TRUE(hit.snippet.text.starts_with("…")) << hit.snippet.text;

  std::vector<SearchHit> journals = index().search({"recipes"});
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_EQ(journals[0].kind, data::RowKind::Journal);
  EXPECT_EQ(journals[0].snippet.text, "recipes, kitchen");
}

TEST_F(SearchIndexTest, ImportsAreIndexed) {
  data::importJournalsFromJson(
      db(), R"([{"journal":{"game_title":"Imported diary","created_at":"2020-01-01T00:00:00.000","tags":"old"},)"
            R"("entries":[{"title":"Day one","content":"[{\"insert\":\"Snow on the lighthouse\\n\"}]","created_at":"2020-01-02T00:00:00.000"}],)"
            R"("tasks":[{"description":"Fix the lantern","is_completed":1,"created_at":"2020-01-03T00:00:00.000"}]}])");
  EXPECT_EQ(find("lighthouse").size(), 1u);
  EXPECT_EQ(find("lantern").size(), 1u);
  EXPECT_EQ(find("imported").size(), 1u);
}

TEST_F(SearchIndexTest, StoreTablesStayAsTheyAre) {
  // The five tables are created exactly as without search, no trigger watches
  // them, and the schema version is unchanged.
  data::Database plain = data::Database::openInMemory();
  auto definitions = [](data::Database& db) {
    std::string text;
    data::Statement stmt = db.prepare(
        "SELECT name, sql FROM sqlite_master WHERE name IN ('Journals', 'Entries', 'Tasks', "
        "'UserProfile', 'IdleGame') ORDER BY name");
    while (stmt.step()) text += stmt.columnText(0) + ": " + stmt.columnText(1) + "\n";
    return text;
  };
  EXPECT_EQ(definitions(db()), definitions(plain));
  EXPECT_EQ(scalar(db(), "SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view')"), 0);
  EXPECT_EQ(data::schemaVersion(db()), 2);
}

TEST_F(SearchIndexTest, ADroppedIndexIsBuiltAgain) {
  const int64_t j = addJournal("Harbour");
  for (int i = 0; i < 300; ++i) addEntry(j, "Log " + std::to_string(i), "boats and ropes");
  // Past the first slices of rows: a build that stops early misses it.
  const int64_t anchor = addEntry(j, "Log 300", "boats and ropes and an anchor");
  addTask(j, "Paint the hull");
  db().exec("DROP TABLE SearchText");
  reopenUnbuilt();
  EXPECT_EQ(index().state(), IndexState::Missing);
  EXPECT_TRUE(index().hasWork());
  // Built in slices; the progress only grows.
  double last = 0;
  int steps = 0;
  while (index().hasWork()) {
    index().buildStep(std::chrono::milliseconds(0));
    EXPECT_GE(index().progress(), last);
    last = index().progress();
    ++steps;
  }
  EXPECT_GT(steps, 3);
  EXPECT_EQ(index().state(), IndexState::Ready);
  EXPECT_EQ(find("ropes").size(), 50u);
  EXPECT_EQ(find("anchor"), ids({"entry:" + std::to_string(anchor)}));
  EXPECT_EQ(find("hull").size(), 1u);
  EXPECT_EQ(find("harbour").size(), 1u);
}

// Another program holding the file's lock stops a step without losing its
// place: the step is thrown back as "locked" with nothing kept, and the same
// rows are indexed once the lock is gone.
TEST_F(SearchIndexTest, ALockedFilePausesTheBuildWithoutSkippingRows) {
  const int64_t j = addJournal("Harbour");
  for (int i = 0; i < 1200; ++i) addEntry(j, "Log", "mark" + std::to_string(i) + "z");
  db().exec("DROP TABLE SearchText");
  reopenUnbuilt();
  index().buildStep(std::chrono::milliseconds(0));  // the tables
  index().buildStep(std::chrono::milliseconds(0));  // the first rows
  ASSERT_EQ(index().state(), IndexState::Building);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  db().setBusyTimeout(0);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      index().buildStep(std::chrono::milliseconds(0));
      ADD_FAILURE() << "built while another connection held the lock";
    } catch (const data::StoreError& e) {
      EXPECT_EQ(e.code() & 0xFF, SQLITE_BUSY) << e.what();
    }
  }
  EXPECT_EQ(index().state(), IndexState::Building);
  EXPECT_TRUE(index().hasWork());
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  db().setBusyTimeout(data::Database::kBusyTimeoutMs);
  build();
  for (int i = 0; i < 1200; ++i) {
    ASSERT_EQ(find("mark" + std::to_string(i) + "z").size(), 1u) << "mark" << i;
  }
}

TEST_F(SearchIndexTest, ADatabaseOfAnOlderBuildGetsItsIndex) {
  index_.reset();
  db_.reset();
  std::filesystem::remove(path());
  {
    // Written without any index, as an older build does.
    data::Database old = data::Database::open(path());
    const int64_t j = data::insertJournal(old, {{"game_title", "Old diary"}, {"created_at", "x"}});
    data::insertEntry(old, {{"journal_id", j}, {"title", "t"}, {"content", "plain old text"}, {"created_at", "x"}});
  }
  reopen();
  EXPECT_EQ(find("plain").size(), 1u);
  EXPECT_EQ(find("diary").size(), 1u);

  // Rows another program adds later are picked up at the next start.
  index_.reset();
  db_.reset();
  rawExec(path(),
          "INSERT INTO Entries (journal_id, title, content, created_at) "
          "VALUES (1, 'added', 'written elsewhere', 'x')");
  reopenUnbuilt();
  EXPECT_EQ(index().state(), IndexState::Ready);
  EXPECT_TRUE(index().hasWork());
  build();
  EXPECT_EQ(find("elsewhere").size(), 1u);
}

TEST_F(SearchIndexTest, ADamagedIndexIsBuiltAgainAndNeverFailsAWrite) {
  const int64_t j = addJournal("Mill");
  addEntry(j, "Grain", "flour and stones");
  // Behind the index's back: its bookkeeping goes missing.
  db().exec("DROP TABLE SearchDoc");
  const int64_t entry = addEntry(j, "Wheel", "water wheel turning");
  EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Entries WHERE id = " + std::to_string(entry)), 1);
  EXPECT_EQ(index().state(), IndexState::Damaged);
  // Known at the next start too: the index is built again, not carried on.
  db().exec("CREATE TABLE SearchDoc (doc INTEGER PRIMARY KEY, hash INTEGER NOT NULL)");
  reopenUnbuilt();
  EXPECT_EQ(index().state(), IndexState::Damaged);
  build();
  EXPECT_EQ(find("wheel").size(), 1u);
  EXPECT_EQ(find("flour").size(), 1u);

  // Garbage in the index's own pages is found when the store opens.
  index_.reset();
  db_.reset();
  rawExec(path(), "UPDATE SearchText_data SET block = x'ffffffffffffffff' WHERE id = 10");
  reopenUnbuilt();
  EXPECT_EQ(index().state(), IndexState::Damaged);
  build();
  EXPECT_EQ(find("stones").size(), 1u);
}

TEST_F(SearchIndexTest, AnEditByAnotherProgramLeadsToARebuildOnTheNextWrite) {
  const int64_t j = addJournal("Shed");
  const int64_t entry = addEntry(j, "Tools", "hammer and saw");
  index_.reset();
  db_.reset();
  rawExec(path(), "UPDATE Entries SET content = 'chisel' WHERE id = " + std::to_string(entry));
  reopen();
  data::updateEntry(db(), {{"id", entry}, {"title", "Tools"}, {"content", operations("drill")}});
  EXPECT_EQ(index().state(), IndexState::Damaged);
  build();
  EXPECT_EQ(find("drill").size(), 1u);
  EXPECT_EQ(find("hammer").size(), 0u);
}

TEST_F(SearchIndexTest, ACancelledSearchStops) {
  addEntry(addJournal("Quiet"), "x", "words");
  EXPECT_THROW(index().search({"words"}, [] { return true; }), SearchCancelled);
  EXPECT_EQ(index().search({"words"}, [] { return false; }).size(), 1u);
}

// When the index cannot be built, search says why and the store works on.
TEST_F(SearchIndexTest, AnIndexThatCannotBeBuiltSaysWhy) {
  const int64_t j = addJournal("Attic");
  addEntry(j, "Boxes", "letters and photographs");
  db().exec("DROP TABLE SearchState");
  index_.reset();
  db_.reset();
  {
    // A full disk: the build fails, writes of the store still reach the file
    // as long as there is room for them.
    data::testing::FaultVfs vfs;
    db_.emplace(data::Database::open(path()));
    index_.emplace(*db_);
    vfs.failWrites(SQLITE_FULL);
    index().buildStep(std::chrono::seconds(1));
    EXPECT_EQ(index().state(), IndexState::Unavailable);
    EXPECT_NE(index().problem().find("could not be built"), std::string::npos) << index().problem();
    EXPECT_FALSE(index().hasWork());
    EXPECT_EQ(find("letters"), ids({}));
    vfs.heal();
    EXPECT_GT(addEntry(j, "More", "postcards"), 0);
    index().rebuild();
    build();
    EXPECT_EQ(find("postcards").size(), 1u);
    index_.reset();
    db_.reset();
  }
  reopen();
  db().exec("DROP TABLE SearchState");
  index_.reset();
  db_.reset();
  {
    // A read-only file without a complete index: nothing can be built.
    data::testing::FaultVfs vfs;
    vfs.openReadOnly(SQLITE_OPEN_MAIN_DB);
    db_.emplace(data::Database::open(path()));
    ASSERT_FALSE(db().readOnlyReason().empty());
    index_.emplace(*db_);
    EXPECT_EQ(index().state(), IndexState::Unavailable);
    EXPECT_NE(index().problem().find("read-only"), std::string::npos);
    EXPECT_FALSE(index().hasWork());
    EXPECT_EQ(data::getAllJournals(db()).size(), 1u);
    index_.reset();
    db_.reset();
  }
}

}  // namespace
}  // namespace tallowmere::search
