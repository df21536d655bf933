/*
 * Checks that journals exported as JSON from one database can be imported into another with their
 * content intact, and that bad input is refused with an exact message. The fixture opens a source
 * to export from and a target to import into, and its journal() helper fills them with predictable
 * rows. Round trips are judged with contents(), which drops the ids because an import assigns new
 * ones. Failure tests compare the message and then count rows, since an import keeps what it
 * stored before the faulty part. Several expectations rest on order: getAllJournals lists the
 * newest created_at first, while tag exports and contents() follow storage order.
 */
#include "core/data/exchange.h"

#include "core/data/journal_store.h"
#include "store_fixture.h"

namespace tallowmere::data {
namespace {

using testing::scalar;

// The databases are optionals because they can only be opened in SetUp, after the fixture object
// has been constructed. Two separate files keep the id sequences independent, so a test can tell a
// copied id from a newly assigned one.
class ExchangeTest : public testing::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    source_.emplace(Database::open(path("source.db")));
    target_.emplace(Database::open(path("target.db")));
  }
  Database& source() { return *source_; }
  Database& target() { return *target_; }

  // Inserts a journal with the given number of entries and tasks and returns its id. The child
  // count becomes the last digit of the journal's created_at (3 children give 09.123), so journals
  // with more children sort as newer. Keep children at 9 or below: the count also fills the day of
  // each child's date, and 10 would give "2024-04-010".
  int64_t journal(Database& db, const std::string& title, Record tags, int children = 0) {
    int64_t id =
        insertJournal(db, {{"game_title", title},
                           {"created_at", "2024-03-05T14:07:09.12" + std::to_string(children)},
                           {"tags", tags}});
    for (int i = 1; i <= children; ++i) {
      std::string n = std::to_string(i);
      // The content holds non-ASCII text, quotes and a backslash escape, so each entry that passes
      // through an export exercises JSON escaping. Entry times carry microseconds and task times
      // milliseconds, which shows whether a time is copied as text or reformatted.
      insertEntry(db, {{"journal_id", id},
                       {"title", title + " entry " + n},
                       {"content", R"([{"insert":"Grüße ✓ )" + n + R"(\n"}])"},
                       {"created_at", "2024-04-0" + n + "T10:00:00.000001"}});
      // Odd-numbered tasks are completed and even ones are not, so both values occur as soon as
      // there are two children.
      insertTask(db, {{"journal_id", id},
                      {"description", title + " task " + n},
                      {"is_completed", i % 2},
                      {"created_at", "2024-05-0" + n + "T10:00:00.000"}});
    }
    return id;
  }

  // Row totals in the order journals, entries, tasks, the same order as the expected arrays in the
  // failure tests.
  std::array<int64_t, 3> counts(Database& db) {
    return {scalar(db, "SELECT count(*) FROM Journals"), scalar(db, "SELECT count(*) FROM Entries"),
            scalar(db, "SELECT count(*) FROM Tasks")};
  }

  std::optional<Database> source_;
  std::optional<Database> target_;
};

// A record without its ids, for comparing rows across databases.
Record withoutIds(Record row) {
  // Both keys go because both change on import. Journals have no journal_id, and erasing an absent
  // key does nothing.
  row.erase("id");
  row.erase("journal_id");
  return row;
}

// Every journal of db (storage order) with its entries and tasks, ids removed,
// after checking that the children point to their journal.
Records contents(Database& db) {
  Records all;
  // Sorting by id gives insertion order, so an imported journal comes after the rows that were
  // already there and can be addressed by position.
  Statement stmt = db.prepare("SELECT * FROM Journals ORDER BY id");
  while (stmt.step()) {
    Record journal = stmt.row();
    int64_t id = journal["id"];
    Records entries = selectEntriesOfJournal(db, id);
    Records tasks = selectTasksOfJournal(db, id);
    for (Records* rows : {&entries, &tasks}) {
      for (Record& row : *rows) {
        // This check has to come before withoutIds, which removes the very key it reads. It does
        // not stop the loop, so all misplaced rows are reported.
        EXPECT_EQ(row["journal_id"], id);
        row = withoutIds(row);
      }
    }
    // Using the export's own element builder gives both databases the same shape, so whole
    // journals can be compared with one EXPECT_EQ.
    all.push_back(buildExchangeElement(withoutIds(journal), entries, tasks));
  }
  return all;
}

// Compares the full text, so key order, the absence of extra whitespace, unescaped UTF-8 and the
// kept ids all matter. A change to column order or spacing in the export shows up here first.
TEST_F(ExchangeTest, SingleExportWritesCompactDocumentInColumnOrder) {
  int64_t id = journal(source(), "Köln ☕", "travel", 1);
  int64_t empty = journal(source(), "Empty", nullptr);
  // The journal with one child has created_at ending in .121 and the empty one .120, so newest
  // first puts them at index 0 and 1.
  const Records journals = getAllJournals(source());
  ASSERT_EQ(journals.size(), 2u);
  std::string text = exportJournal(source(), journals[0]);
  EXPECT_EQ(text, R"([{"journal":{"id":)" + std::to_string(id) +
                      R"(,"game_title":"Köln ☕","created_at":"2024-03-05T14:07:09.121",)"
                      R"("tags":"travel"},"entries":[{"id":1,"journal_id":)" +
                      std::to_string(id) +
                      R"(,"title":"Köln ☕ entry 1","content":"[{\"insert\":\"Grüße ✓ 1\\n\"}]",)"
                      R"("created_at":"2024-04-01T10:00:00.000001"}],"tasks":[{"id":1,)"
                      R"("journal_id":)" +
                      std::to_string(id) +
                      R"(,"description":"Köln ☕ task 1","is_completed":1,)"
                      R"("created_at":"2024-05-01T10:00:00.000"}]}])");
  // NULL tags must appear as null and missing children as empty arrays. Leaving the keys out would
  // make the file unusable, since the import demands both arrays.
  EXPECT_EQ(exportJournal(source(), journals[1]),
            R"([{"journal":{"id":)" + std::to_string(empty) +
                R"(,"game_title":"Empty","created_at":"2024-03-05T14:07:09.120","tags":null},)"
                R"("entries":[],"tasks":[]}])");
}

TEST_F(ExchangeTest, AJournalRecordWithoutAnIntegerIdIsRefused) {
  journal(source(), "Only", "", 1);
  Records journals = getAllJournals(source());
  ASSERT_EQ(journals.size(), 1u);
  Record record = journals[0];
  // Text that looks like an id, a fraction and null must all be refused instead of being converted
  // to some integer that might match a row. The dump in the failure output tells which value got
  // through.
  for (const Record& id : {Record("1"), Record(1.5), Record(nullptr)}) {
    record["id"] = id;
    EXPECT_THROW(exportJournal(source(), record), StoreError) << id.dump();
  }
}

// Imports the same journal twice, once from a single export and once from a tag export, into a
// target that already has rows. Neither import may merge with or replace an existing journal.
TEST_F(ExchangeTest, ImportedJournalsGetNewIdsAndKeepTheirContent) {
  journal(target(), "Already here", "", 2);  // so the new ids differ from the file's
  journal(source(), "Trip", "travel, Art", 3);
  journal(source(), "Nothing yet", "", 0);
  Records before = contents(target());

  const Records journals = getAllJournals(source());
  ASSERT_EQ(journals.size(), 2u);
  std::string single = exportJournal(source(), journals[0]);
  importJournalsFromJson(target(), single);
  // The empty tag matches both source journals, because "travel, Art" and "" are both non-NULL.
  // This file therefore adds two journals to the one already imported.
  std::string byTag = exportJournalsByTag(source(), "");  // every journal with non-NULL tags
  importJournalsFromJson(target(), byTag);

  Records after = contents(target());
  Records fromSource = contents(source());
  // One journal was there before, the single export adds one and the tag export two, so after has
  // four elements and the imported ones start at index 1.
  ASSERT_EQ(after.size(), before.size() + 3);
  ASSERT_EQ(fromSource.size(), 2u);
  EXPECT_EQ(after[1], fromSource[0]);  // single export
  EXPECT_EQ(after[2], fromSource[0]);  // by tag, in storage order
  EXPECT_EQ(after[3], fromSource[1]);
  // Imported rows point to their new journals, and sort by their kept times.
  auto ids = scalar(target(), "SELECT count(DISTINCT journal_id) FROM Entries");
  // "Already here" and the two copies of "Trip" have entries and "Nothing yet" has none, which
  // makes three distinct parents. Copies sharing a parent, or keeping the file's ids, would change
  // this number.
  EXPECT_EQ(ids, 3);
  // Id 2 is the first imported journal, since the target held just one before. Its third entry is
  // dated 2024-04-03 and comes first because entries are listed newest first.
  const Records imported = getEntriesForJournal(target(), 2);
  ASSERT_EQ(imported.size(), 3u);
  EXPECT_EQ(imported[0].at("created_at"), "2024-04-03T10:00:00.000001");
}

TEST_F(ExchangeTest, ExportByTagIsAnAsciiCaseInsensitiveSubstringMatch) {
  // These journals have no children, so they share one created_at and time cannot order them. The
  // titles expected below are in insertion order.
  journal(source(), "party", "party");
  journal(source(), "Art", "Art, music");
  journal(source(), "work", "work");
  journal(source(), "none", nullptr);
  journal(source(), "empty", "");
  journal(source(), "umlaut", "Ärger");
  // Tags are matched as SQL LIKE patterns with wildcards left active. So "art" finds "party" as
  // well as "Art, music", and "%" finds all tags including the empty one, but not the journal
  // whose tags are NULL.
  struct Case {
    const char* tag;
    std::vector<std::string> titles;
  } cases[] = {
      {"art", {"party", "Art"}},
      {"ART", {"party", "Art"}},
      {"w_rk", {"work"}},  // _ is any one character
      {"%", {"party", "Art", "work", "empty", "umlaut"}},
      {"music", {"Art"}},
      {"ärger", {}},  // no case folding beyond ASCII
      {"Ärger", {"umlaut"}},
      {"travel", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    std::string text = exportJournalsByTag(source(), c.tag);
    std::vector<std::string> titles;
    // An export without matches is an empty string, which the JSON parser would reject, so only
    // non-empty text is parsed.
    if (!text.empty()) {
      for (const Record& element : Record::parse(text)) {
        titles.push_back(element["journal"]["game_title"]);
      }
    }
    EXPECT_EQ(titles, c.titles);
    // Equal title lists alone would also accept "[]", so this pins the result for no match to the
    // empty string.
    if (c.titles.empty()) {
      EXPECT_EQ(text, "");
    }
  }
}

TEST_F(ExchangeTest, ExportByTagGroupsEachJournalsOwnChildren) {
  int64_t a = journal(source(), "A", "x", 2);
  journal(source(), "B", "y", 1);
  int64_t c = journal(source(), "C", "x", 3);
  // Written by another program: parents that only look like A's id belong
  // to no journal, as in a single export.
  const std::string id = std::to_string(a);
  // With an id of 1 the two parents are 1.5 and '1 x'. SQLite turns both into 1 when they are read
  // as integers, so grouping on a converted value would give A four entries instead of two.
  source().exec(("INSERT INTO Entries (journal_id, title, content, created_at) VALUES (" + id +
                 ".5, 'real', '', ''), ('" + id + " x', 'text', '', '')")
                    .c_str());
  Record document = Record::parse(exportJournalsByTag(source(), "x"));
  ASSERT_EQ(document.size(), 2u);
  EXPECT_EQ(document[0]["entries"].size(), 2u);
  EXPECT_EQ(document[0]["entries"], Record(selectEntriesOfJournal(source(), a)));
  EXPECT_EQ(document[0]["tasks"], Record(selectTasksOfJournal(source(), a)));
  EXPECT_EQ(document[1]["entries"], Record(selectEntriesOfJournal(source(), c)));
  EXPECT_EQ(document[1]["tasks"].size(), 3u);
}

// The row counts show how far each import got. Broken JSON or UTF-8 stores nothing, even when a
// good element comes first, because the whole text is checked beforehand. After that, elements are
// stored piece by piece: a journal is already in place when its entries or tasks turn out to be
// wrong.
TEST_F(ExchangeTest, BadFilesFailWithActionableMessagesAndKeepEarlierRows) {
  // A complete, valid element that stores one journal and one entry. Placed before a faulty one,
  // it explains the expected {1, 1, 0}.
  const std::string ok = R"({"journal":{"id":9,"game_title":"Ok","created_at":"1","tags":""},)"
                         R"("entries":[{"id":3,"journal_id":9,"title":"E","content":"c",)"
                         R"("created_at":"1"}],"tasks":[]})";
  // A valid journal with the array and the element left open, so each case can append its own
  // faulty entries or tasks. The journal itself is stored, hence the leading 1 in those cases.
  const std::string head = R"([{"journal":{"game_title":"J","created_at":"1"},)";
  // Offsets and positions in the messages are exact. For the bad byte, the 28 is the opening
  // bracket plus the 27 characters from the comma to the title's opening quote. Element, entry and
  // task numbers count from 1.
  struct Case {
    std::string text;
    std::string message;
    std::array<int64_t, 3> rows;  // journals, entries, tasks after the import
  } cases[] = {
      {"no json",
       "not valid JSON: parse error at line 1, column 2: syntax error while parsing "
       "value - invalid literal; last read: 'no'",
       {0, 0, 0}},
      {"",
       "not valid JSON: parse error at line 1, column 1: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal",
       {0, 0, 0}},
      {"[" + ok + ",{\"journal\":{\"game_title\":\"\xFF\"}}]",
       "not valid UTF-8 text: invalid byte at offset " + std::to_string(ok.size() + 28),
       {0, 0, 0}},
      {R"({"journal":{"game_title":"J","created_at":"1"},"entries":[],"tasks":[]})",
       "the file must hold an array of journals, not an object",
       {0, 0, 0}},
      {"[" + ok + ",5]",
       R"(element 2: must be an object with "journal", "entries" and "tasks", not a number)",
       {1, 1, 0}},
      {"[" + ok + R"(,{"entries":[],"tasks":[]}])",
       R"(element 2: "journal" is missing; it must be an object)",
       {1, 1, 0}},
      {head + R"("entries":[],"tasks":{}}])",
       R"(element 1: "tasks" must be an array, not an object)",
       {1, 0, 0}},
      {head + R"("entries":[{"title":"E","content":"c","created_at":"1"},)"
              R"({"title; DROP TABLE Journals":"x"}],"tasks":[]}])",
       R"(element 1, entry 2: unknown column "title; DROP TABLE Journals" for Entries)",
       {1, 1, 0}},
      {head + R"("entries":[],"tasks":[{"description":"T","is_completed":"yes",)"
              R"("created_at":"1"}]}])",
       R"(element 1, task 1: "is_completed" must be an integer or null, not a string)",
       {1, 0, 0}},
      {head + R"("entries":[],"tasks":[{"description":"T","is_completed":true,)"
              R"("created_at":"1"}]}])",
       R"(element 1, task 1: "is_completed" must be an integer or null, not a boolean)",
       {1, 0, 0}},
      {R"([{"journal":{"game_title":5,"created_at":"1"},"entries":[],"tasks":[]}])",
       R"(element 1, journal: "game_title" must be a string or null, not a number)",
       {0, 0, 0}},
      {R"([{"journal":{"game_title":"J","created_at":"1","journal_id":1}}])",
       R"(element 1, journal: unknown column "journal_id" for Journals)",
       {0, 0, 0}},
      {head + R"("entries":[{"content":"c","created_at":"1"}],"tasks":[]}])",
       "element 1, entry 1: NOT NULL constraint failed: Entries.title",
       {1, 0, 0}},
      {head + R"("entries":[[]],"tasks":[]}])",
       "element 1, entry 1: must be an object, not an array",
       {1, 0, 0}},
      {head + R"("entries":[],"tasks":[{"description":"T","created_at":"1",)"
              R"("is_completed":18446744073709551615}]}])",
       R"(element 1, task 1: "is_completed" must be an integer or null, not an integer too large )"
       R"(for the database)",
       {1, 0, 0}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A new database for each case (bad0.db, bad1.db and so on) keeps rows left by one partial
    // import out of the next count.
    Database db = Database::open(path("bad" + std::to_string(n++) + ".db"));
    try {
      importJournalsFromJson(db, c.text);
      // Records the failure without leaving the test, so the row count and the remaining cases are
      // still checked.
      ADD_FAILURE() << "imported";
    } catch (const ImportError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(counts(db), c.rows);
  }
}

// The JSON parser refuses most of these too, so each case checks that the
// UTF-8 check itself spoke, at the right byte.
TEST_F(ExchangeTest, TextsMustBeWellFormedUtf8) {
  // This prefix is 27 bytes long, so a title's first byte is at offset 27 in the text and at
  // column 28 in the parser's messages.
  const std::string head = R"([{"journal":{"game_title":")";
  const std::string tail = R"(","created_at":"1"},"entries":[],"tasks":[]}])";
  // A broken sequence is reported at its first byte, not where it breaks. In the last case "Gr"
  // and a good two-byte sequence fill bytes 0 to 3, so the answer is 4, although the byte that
  // spoils it is the "e" at 5. That literal is split because "\xC3e" would be read as one longer
  // hex escape.
  struct Case {
    std::string title;
    size_t offset;  // of the first bad byte, within the title
  } cases[] = {
      {"\xC0\xAF", 0},          // overlong "/"
      {"\xE0\x80\xAF", 0},      // overlong "/" in three bytes
      {"\xF0\x80\x80\x80", 0},  // overlong NUL in four bytes
      {"\xED\xA0\x80", 0},      // surrogate U+D800
      {"\xF4\x90\x80\x80", 0},  // U+110000
      {"\xE2\x82", 0},          // truncated, followed by the closing quote
      {"\x80", 0},              // lone continuation byte
      {"\xF5\x80\x80\x80", 0},  // no such lead byte
      {"abcdefgh\xFF", 8},      // after a run of ASCII read eight at a time
      {"Gr\xC3\xBC\xC3"
       "e",
       4},  // a good sequence, then a broken one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.title));
    try {
      importJournalsFromJson(target(), head + c.title + tail);
      ADD_FAILURE() << "imported";
    } catch (const ImportError& e) {
      EXPECT_EQ(std::string(e.what()), "not valid UTF-8 text: invalid byte at offset " +
                                           std::to_string(head.size() + c.offset));
    }
  }
  // A sequence cut off by the end of the text: the byte that would complete
  // it lies beyond the view and must not be read.
  const std::string buffer = head + "x" + tail + "\xE2\x82\xAC";
  // Only the final AC is cut off, so it still sits in memory right behind the view. A check that
  // read one byte too far would see a complete sequence and let the text through to the JSON
  // parser, which would give a different message.
  const std::string_view cut(buffer.data(), buffer.size() - 1);
  try {
    importJournalsFromJson(target(), cut);
    ADD_FAILURE() << "imported";
  } catch (const ImportError& e) {
    EXPECT_EQ(std::string(e.what()),
              "not valid UTF-8 text: invalid byte at offset " + std::to_string(cut.size() - 2));
  }
  // An escaped lone surrogate is ASCII text; the JSON reader refuses it.
  try {
    // The prefix takes 27 columns and the escape six more, so the parser notices the missing
    // second half at the closing quote, column 34.
    importJournalsFromJson(target(), head + "\\ud800" + tail);
    ADD_FAILURE() << "imported";
  } catch (const ImportError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "not valid JSON: parse error at line 1, column 34: syntax error while parsing value - "
        "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last "
        "read: '\"\\ud800\"'");
  }
  // All the attempts above used the same target, so a single check shows that none of them left a
  // row behind.
  EXPECT_EQ(counts(target()), (std::array<int64_t, 3>{0, 0, 0}));

  // The accepting side of the check: four-byte and three-byte sequences and U+10FFFF (F4 8F BF
  // BF), the last code point, just below the F4 90 80 80 refused above.
  importJournalsFromJson(target(),
                         head + "\xF0\x9F\x8C\x8A Welle \xE2\x82\xAC \xF4\x8F\xBF\xBF" + tail);
  const Records journals = getAllJournals(target());
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_EQ(journals[0].at("game_title"), "\xF0\x9F\x8C\x8A Welle \xE2\x82\xAC \xF4\x8F\xBF\xBF");
}

// A user's own export must come back whole: NULL tags stay NULL, and an entry
// at the edges of what its columns hold comes back byte for byte.
TEST_F(ExchangeTest, ExportOfNullsAndExtremesImportsBackUnchanged) {
  int64_t id = insertJournal(source(), {{"game_title", "Ohne Tags \xE2\x9C\x93"},
                                        {"created_at", "2024-03-05T14:07:09.123"},
                                        {"tags", nullptr}});
  std::string megabyte;
  // Each round adds 22 bytes, so the loop ends at 1048586, ten bytes past the limit. The piece
  // mixes two- and four-byte characters with a quote, a backslash, a tab, a control byte and a
  // newline, which JSON has to escape. The literal is split so that the "e" is not taken as part
  // of the hex escape before it.
  while (megabyte.size() < (1u << 20))
    megabyte +=
        "Gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x8C\x8A \"q\" \\ \t\x01\n";
  // The explicit length is needed because a plain literal would end at the NUL byte and give just
  // "a".
  const std::string nul("a\0b", 3);
  insertEntry(source(),
              {{"journal_id", id}, {"title", ""}, {"content", megabyte}, {"created_at", ""}});
  insertEntry(source(), {{"journal_id", id}, {"title", nul}, {"content", ""}, {"created_at", "2"}});
  // The description consists of two invisible characters, a right-to-left override and a byte
  // order mark, which must not be stripped or normalised.
  insertTask(source(), {{"journal_id", id},
                        {"description", "\xE2\x80\xAE\xEF\xBB\xBF"},
                        {"is_completed", 1},
                        {"created_at", "3"}});

  const Records journals = getAllJournals(source());
  ASSERT_EQ(journals.size(), 1u);
  const std::string text = exportJournal(source(), journals[0]);
  EXPECT_NE(text.find(R"("tags":null)"), std::string::npos);
  importJournalsFromJson(target(), text);

  EXPECT_EQ(contents(target()), contents(source()));
  EXPECT_EQ(scalar(target(), "SELECT tags IS NULL FROM Journals"), 1);
  // length() counts characters in text and stops at the first NUL, so both size checks cast to
  // BLOB to count bytes. Without the cast the title "a\0b" would measure 1 instead of 3.
  EXPECT_EQ(scalar(target(), "SELECT max(length(CAST(content AS BLOB))) FROM Entries"),
            static_cast<int64_t>(megabyte.size()));
  // Only the entry with the NUL title has empty content, so the condition picks exactly that row.
  EXPECT_EQ(scalar(target(), "SELECT length(CAST(title AS BLOB)) FROM Entries WHERE content = ''"),
            3);
}

// The fault is in the second element's last part, so all that precedes it is already stored: both
// journals, the second one's two entries and the first one's task, giving {2, 2, 1}.
TEST_F(ExchangeTest, SecondElementWithoutTasksKeepsWhatCameBefore) {
  std::string text =
      R"([{"journal":{"game_title":"First","created_at":"1","tags":"a"},"entries":[],)"
      R"("tasks":[{"description":"T","created_at":"1"}]},)"
      R"({"journal":{"game_title":"Second","created_at":"2","tags":"b"},)"
      R"("entries":[{"title":"E1","content":"c","created_at":"2"},)"
      R"({"title":"E2","content":"c","created_at":"3"}]}])";
  try {
    importJournalsFromJson(target(), text);
    FAIL() << "imported";
  } catch (const StoreError& e) {
    EXPECT_STREQ(e.what(), R"(element 2: "tasks" is missing; it must be an array)");
  }
  EXPECT_EQ(counts(target()), (std::array<int64_t, 3>{2, 2, 1}));
  Records journals = getAllJournals(target());
  ASSERT_EQ(journals.size(), 2u);
  // "Second" has the later created_at and is listed first, so index 0 should own the two entries
  // and index 1 the single task.
  EXPECT_EQ(journals[0].at("game_title"), "Second");
  EXPECT_EQ(getEntriesForJournal(target(), journals[0].at("id")).size(), 2u);
  EXPECT_EQ(getTasksForJournal(target(), journals[1].at("id")).size(), 1u);
}

}  // namespace
}  // namespace tallowmere::data
