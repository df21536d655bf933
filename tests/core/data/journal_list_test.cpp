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

  // The list holds the rows getAllJournals reads, in its order.
  JournalList expectSameAsRecords() {
    const Records records = getAllJournals(db());
    const JournalList list = getJournalList(db());
    EXPECT_EQ(list.size(), records.size());
    for (size_t i = 0; i < list.size() && i < records.size(); ++i) {
      const Record& expected = records[i];
      const Record got = list.record(i);
      EXPECT_EQ(got["id"], expected["id"]) << i;
      EXPECT_EQ(got["game_title"], expected["game_title"]) << i;
      if (expected["created_at"].is_string()) EXPECT_EQ(got["created_at"], expected["created_at"]) << i;
      if (expected["tags"].is_string()) {
        EXPECT_EQ(got["tags"], expected["tags"]) << i;
      } else {
        EXPECT_TRUE(got["tags"].is_null()) << i;
        EXPECT_FALSE(list.row(i).tags.present) << i;
      }
    }
    return list;
  }

  std::optional<Database> db_;
};

// The compact list is the store's journal list in another form: same rows,
// same order, and each row gives back the record getAllJournals reads.
TEST_F(JournalListTest, SameRowsAndOrderAsTheRecords) {
  insertJournal(db(), {{"game_title", "Older"}, {"created_at", "2024-01-01T10:00:00.000"}, {"tags", "a, b"}});
  insertJournal(db(), {{"game_title", "Café ☕"}, {"created_at", "2024-03-05T14:07:09.123"}, {"tags", nullptr}});
  insertJournal(db(), {{"game_title", ""}, {"created_at", "2024-02-01T00:00:00.000"}, {"tags", ""}});
  // Same time as "Older": the later journal comes first.
  insertJournal(db(), {{"game_title", "Twin"}, {"created_at", "2024-01-01T10:00:00.000"}, {"tags", "x"}});
  // A value that is not text (written by some other program) reads as absent.
  db().exec("UPDATE Journals SET tags = 42 WHERE game_title = 'Twin'");

  const JournalList list = expectSameAsRecords();
  EXPECT_EQ(list.text(list.row(0).title), "Café ☕");
  EXPECT_EQ(list.text(list.row(2).title), "Twin");

  // Copies share the rows rather than copying them.
  const JournalList copy = list;
  EXPECT_EQ(copy.text(copy.row(0).title).data(), list.text(list.row(0).title).data());
}

// A creation time that is not text (a blob some other program wrote) is
// ordered as SQLite orders mixed types: blobs before every text.
TEST_F(JournalListTest, TimesThatAreNotTextKeepTheStoreOrder) {
  for (const char* title : {"a", "b", "c", "d"}) {
    insertJournal(db(), {{"game_title", title}, {"created_at", "2024-01-01T10:00:00.000"}});
  }
  db().exec("UPDATE Journals SET created_at = x'35' WHERE game_title = 'b'");
  const JournalList list = expectSameAsRecords();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.text(list.row(0).title), "b");
  EXPECT_EQ(list.text(list.row(1).title), "d");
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
