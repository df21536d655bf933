#include "core/data/journal_list.h"

#include "core/data/journal_store.h"
#include "core/data/tags_text.h"
#include "store_fixture.h"

namespace tallowmere::data {
namespace {

class JournalListTest : public testing::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    db_.emplace(Database::open(path()));
  }
  Database& db() { return *db_; }
  std::optional<Database> db_;
};

// The compact list is the store's journal list in another form: same rows,
// same order, and each row gives back the record getAllJournals reads.
TEST_F(JournalListTest, SameRowsAndOrderAsTheRecords) {
  insertJournal(db(), {{"game_title", "Older"}, {"created_at", "2024-01-01T10:00:00.000"}, {"tags", "a, b"}});
  insertJournal(db(), {{"game_title", "Café ☕"}, {"created_at", "2024-03-05T14:07:09.123"}, {"tags", nullptr}});
  insertJournal(db(), {{"game_title", ""}, {"created_at", "2024-02-01T00:00:00.000"}, {"tags", ""}});
  // Same time as "Older": the tie keeps the store's order.
  insertJournal(db(), {{"game_title", "Twin"}, {"created_at", "2024-01-01T10:00:00.000"}, {"tags", "x"}});
  // A value that is not text (written by some other program) reads as absent.
  db().exec("UPDATE Journals SET tags = 42 WHERE game_title = 'Twin'");

  const Records records = getAllJournals(db());
  const JournalList list = getJournalList(db());
  ASSERT_EQ(list.size(), records.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const Record& expected = records[i];
    const Record got = list.record(i);
    EXPECT_EQ(got["id"], expected["id"]) << i;
    EXPECT_EQ(got["game_title"], expected["game_title"]) << i;
    EXPECT_EQ(got["created_at"], expected["created_at"]) << i;
    if (expected["tags"].is_string()) {
      EXPECT_EQ(got["tags"], expected["tags"]) << i;
      EXPECT_EQ(list.text(list.row(i).tags), expected["tags"].get<std::string>());
    } else {
      EXPECT_TRUE(got["tags"].is_null()) << i;
      EXPECT_FALSE(list.row(i).tags.present) << i;
    }
  }
  EXPECT_EQ(list.text(list.row(0).title), "Café ☕");

  // Copies share the rows rather than copying them.
  const JournalList copy = list;
  EXPECT_EQ(copy.text(copy.row(0).title).data(), list.text(list.row(0).title).data());
}

TEST_F(JournalListTest, HasTagsWhenTheTextSplitsIntoAnyName) {
  const char* const texts[] = {"",    " ",  ",",       " , ,\t",  "a",       ",a,",
                               " b ", "é",  "\u00a0", " \u00a0,", "\u3000x", "x,\u2028"};
  for (const char* text : texts) {
    insertJournal(db(), {{"game_title", text}, {"created_at", "2024-01-01"}, {"tags", text}});
  }
  const JournalList list = getJournalList(db());
  ASSERT_EQ(list.size(), std::size(texts));
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string_view tags = list.text(list.row(i).tags);
    EXPECT_EQ(list.row(i).hasTags, !splitTags(tags).empty()) << "tags: '" << tags << "'";
  }
}

TEST_F(JournalListTest, EmptyStore) {
  const JournalList list = getJournalList(db());
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace
}  // namespace tallowmere::data
