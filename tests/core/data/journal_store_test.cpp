/*
 * Runs the journal store's functions against a real SQLite file: inserts, ordered lists, updates,
 * deletes, tags, the profile row and the idle game save. Each test opens a new database in its own
 * temporary folder, so counts and ids depend on nothing but that test's writes. Rows go in through
 * the store's own functions and are read back through its getters, or counted with plain SQL where
 * a getter could hide what is left in a table.
 */
#include "core/data/journal_store.h"

#include <functional>

#include "store_fixture.h"

namespace tallowmere::data {
namespace {

using testing::scalar;

class JournalStoreTest : public testing::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    // The base SetUp has to come first, as it makes the folder that path() points into.
    db_.emplace(Database::open(path()));
  }
  Database& db() { return *db_; }

  // The tags are always part of the record, so the column default never applies here: leaving the
  // argument out stores an empty text, and nullptr stores NULL.
  int64_t journal(const char* title, const char* createdAt, Record tags = "") {
    return insertJournal(db(), {{"game_title", title}, {"created_at", createdAt}, {"tags", tags}});
  }

  // Optional because it can be opened only once the folder exists. It is still open when TearDown
  // removes the folder, which POSIX allows for open files.
  std::optional<Database> db_;
};

std::vector<std::string> titles(const Records& rows, const char* column) {
  std::vector<std::string> out;
  // at() and get() throw on a missing column or a value that is not text, so a row of the wrong
  // shape fails the test.
  for (const Record& row : rows) out.push_back(row.at(column).get<std::string>());
  return out;
}

TEST_F(JournalStoreTest, RecordsHoldAllColumnsInTableOrderWithNull) {
  int64_t id = journal("Trip", "2024-03-05T14:07:09.123", nullptr);
  Records rows = getAllJournals(db());
  ASSERT_EQ(rows.size(), 1u);
  // Comparing the dumped text checks the order of the columns and the null as well as the values.
  EXPECT_EQ(rows[0].dump(), R"({"id":)" + std::to_string(id) +
                                R"(,"game_title":"Trip","created_at":"2024-03-05T14:07:09.123",)"
                                R"("tags":null})");
  // A record without tags takes the column default.
  int64_t other = insertJournal(db(), {{"game_title", "X"}, {"created_at", "2025"}});
  rows = getAllJournals(db());
  ASSERT_EQ(rows.size(), 2u);
  // "2025" sorts after "2024-03-05..." as text, so the journal added last is listed first.
  EXPECT_EQ(rows[0].at("id"), other);
  EXPECT_EQ(rows[0].at("tags"), "");
}

TEST_F(JournalStoreTest, ListsComeNewestFirstByCreationText) {
  // Fractions of three and six digits compare as text: ".500" comes after ".123456" because '5' is
  // greater than '1'.
  journal("middle", "2024-03-05T14:07:09.500");
  journal("oldest", "2024-03-05T14:07:09.123456");
  journal("newest", "2024-03-06T00:00:00.000");
  EXPECT_EQ(titles(getAllJournals(db()), "game_title"),
            (std::vector<std::string>{"newest", "middle", "oldest"}));

  int64_t j = journal("J", "2024");
  int64_t other = journal("Other", "2024");
  // Inserted as middle, newest, oldest, so that neither insertion order nor its reverse can pass
  // for newest first.
  for (const char* at :
       {"2024-01-02T00:00:00.000", "2024-01-03T00:00:00.000", "2024-01-01T00:00:00.000"}) {
    insertEntry(db(), {{"journal_id", j}, {"title", at}, {"content", "[]"}, {"created_at", at}});
    insertTask(db(), {{"journal_id", j}, {"description", at}, {"created_at", at}});
  }
  // As text "9" is later than every "2024-..." time, so this entry would head the list if the read
  // did not keep to one journal.
  insertEntry(db(), {{"journal_id", other}, {"title", "x"}, {"content", ""}, {"created_at", "9"}});
  std::vector<std::string> expected{"2024-01-03T00:00:00.000", "2024-01-02T00:00:00.000",
                                    "2024-01-01T00:00:00.000"};
  EXPECT_EQ(titles(getEntriesForJournal(db(), j), "title"), expected);
  EXPECT_EQ(titles(getTasksForJournal(db(), j), "description"), expected);
  const Records tasks = getTasksForJournal(db(), j);
  ASSERT_EQ(tasks.size(), 3u);
  // The inserts gave no is_completed; a new task starts at 0.
  EXPECT_EQ(tasks[0].at("is_completed"), 0);
  // Storage order for the export reads.
  EXPECT_EQ(titles(selectEntriesOfJournal(db(), j), "title"),
            (std::vector<std::string>{expected[1], expected[0], expected[2]}));
  EXPECT_EQ(selectTasksOfJournal(db(), j).size(), 3u);
}

TEST_F(JournalStoreTest, DeleteJournalLeavesNoChildren) {
  int64_t gone = journal("Gone", "1");
  int64_t kept = journal("Kept", "2");
  // Both journals get two entries and two tasks, so a delete that reaches too far shows up as well
  // as one that stops short.
  for (int64_t id : {gone, kept}) {
    for (int i = 0; i < 2; ++i) {
      insertEntry(db(),
                  {{"journal_id", id}, {"title", "t"}, {"content", "c"}, {"created_at", "1"}});
      insertTask(db(), {{"journal_id", id}, {"description", "d"}, {"created_at", "1"}});
    }
  }
  // The result counts the journal alone, not the four child rows that go with it.
  EXPECT_EQ(deleteJournal(db(), gone), 1);
  std::string where = " WHERE journal_id = " + std::to_string(gone);
  EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Entries" + where), 0);
  EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Tasks" + where), 0);
  EXPECT_EQ(getEntriesForJournal(db(), kept).size(), 2u);
  EXPECT_EQ(getTasksForJournal(db(), kept).size(), 2u);
  // Deleting a journal that is already gone is no error; it reports 0 rows.
  EXPECT_EQ(deleteJournal(db(), gone), 0);
}

TEST_F(JournalStoreTest, AllTagsAreDistinctAndSortedIgnoringCase) {
  journal("1", "1", "b, A");
  journal("2", "2", "a");
  // Empty text, bare separators and NULL must all add no tag.
  journal("3", "3", "");
  journal("4", "4", " , ,, ");
  journal("5", "5", nullptr);
  // "b" is already known from the first journal and is not repeated. "Äpfel" lands after "zebra",
  // so the order does not follow a language's alphabet, where Ä would stand near A.
  journal("6", "6", "Work,work , b,  Äpfel , zebra");
  std::vector<std::string> tags = getAllTags(db());
  // A and a compare equal; first-seen order keeps A first.
  EXPECT_EQ(tags, (std::vector<std::string>{"A", "a", "b", "Work", "work", "zebra", "Äpfel"}));
}

TEST_F(JournalStoreTest, UpdatesSetOnlyTheRecordsColumns) {
  int64_t j = journal("J", "1", "x");
  int64_t e = insertEntry(
      db(), {{"journal_id", j}, {"title", "Before"}, {"content", "c"}, {"created_at", "1"}});
  // The id picks the row and the remaining keys are the columns to set, so content must stay "c"
  // below.
  EXPECT_EQ(updateEntry(db(), {{"id", e}, {"title", "After"}}), 1);
  const Records entries = getEntriesForJournal(db(), j);
  ASSERT_EQ(entries.size(), 1u);
  const Record& entry = entries[0];
  EXPECT_EQ(entry.at("title"), "After");
  EXPECT_EQ(entry.at("content"), "c");
  // An id without a row changes nothing and returns 0 instead of throwing.
  EXPECT_EQ(updateEntry(db(), {{"id", e + 100}, {"title", "none"}}), 0);

  int64_t t = insertTask(db(), {{"journal_id", j}, {"description", "d"}, {"created_at", "1"}});
  EXPECT_EQ(updateTask(db(), {{"id", t}, {"is_completed", 1}}), 1);
  const Records tasks = getTasksForJournal(db(), j);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].at("is_completed"), 1);
  EXPECT_EQ(deleteTask(db(), t), 1);
  EXPECT_EQ(deleteEntry(db(), e), 1);

  EXPECT_EQ(renameJournal(db(), j, "Renamed"), 1);
  EXPECT_EQ(updateJournalTags(db(), j, "a, b"), 1);
  const Records journals = getAllJournals(db());
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_EQ(journals[0].at("game_title"), "Renamed");
  EXPECT_EQ(journals[0].at("tags"), "a, b");

  // The record has no id and the test inserts no profile, yet one row is changed: the row with id
  // 1, whose level stays as it was.
  EXPECT_EQ(updateUserProfile(db(), {{"xp", 15}}), 1);
  const auto profile = getUserProfile(db());
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->dump(), R"({"id":1,"xp":15,"level":1})");
}

TEST_F(JournalStoreTest, IdleGameSaveInsertsRowOneThenUpdatesIt) {
  EXPECT_FALSE(getIdleGameState(db()).has_value());
  EXPECT_EQ(saveIdleGameState(db(), {{"game_state", "{\"souls\":1}"}}), 1);
  // Saves that follow each other at once, one with a stray id.
  EXPECT_EQ(saveIdleGameState(db(), {{"game_state", "{\"souls\":2}"}}), 1);
  // The id in the record must not choose the row: 7 is ignored, the state goes to row 1, and the
  // count below stays at 1.
  EXPECT_EQ(saveIdleGameState(db(), {{"id", 7}, {"game_state", "{\"souls\":3}"}}), 1);
  const auto saved = getIdleGameState(db());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->dump(), R"({"id":1,"game_state":"{\"souls\":3}"})");
  EXPECT_EQ(scalar(db(), "SELECT count(*) FROM IdleGame"), 1);
}

TEST_F(JournalStoreTest, WritesRefuseUnknownColumnsAndReportConstraints) {
  // Each case pairs a write with the exact text of the StoreError it must raise. The update cases
  // name rows that do not exist, so the column check cannot depend on finding a row.
  struct Case {
    std::function<void()> write;
    const char* message;
  } cases[] = {
      {[&] {
         insertJournal(db(), {{"game_title", "x"}, {"created_at", "1"}, {"colour", "red"}});
       },
       R"(unknown column "colour" for Journals)"},
      {[&] {
         // SQL cannot bind a column name as a parameter, so names become part of the statement's
         // text. This one must be refused before that; the last check of the test confirms that
         // the Journals table is still there.
         insertEntry(db(), {{"journal_id", 1}, {"title); DROP TABLE Journals; --", "x"}});
       },
       R"(unknown column "title); DROP TABLE Journals; --" for Entries)"},
      {[&] {
         updateTask(db(), {{"id", 1}, {"done", 1}});
       },
       R"(unknown column "done" for Tasks)"},
      {[&] {
         // SQLite itself ignores case in column names, so this refusal comes from the store's own,
         // stricter comparison.
         updateUserProfile(db(), {{"Level", 2}});
       },
       R"(unknown column "Level" for UserProfile)"},
      {[&] {
         saveIdleGameState(db(), {{"state", "{}"}});
       },
       R"(unknown column "state" for IdleGame)"},
      {[&] {
         // These column names are all known, so the insert reaches SQLite, whose constraint
         // message comes back as the error's text.
         insertJournal(db(), {{"game_title", "x"}});
       },
       "NOT NULL constraint failed: Journals.created_at"},
      {[&] { insertTask(db(), Record::array()); }, "a Tasks record must be an object, not array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.write();
      ADD_FAILURE() << "no error";
    } catch (const StoreError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Two of the cases tried to insert a journal; neither may leave a row behind.
  EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Journals"), 0);
  EXPECT_EQ(scalar(db(), "SELECT count(*) FROM sqlite_master WHERE name = 'Journals'"), 1);
}

}  // namespace
}  // namespace tallowmere::data
