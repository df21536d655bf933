/*
 * Covers the way media files travel with exported journals: the names they get inside a package,
 * the member names a package may hold, the embeds found and renamed in entry content, and the
 * import that stores everything or nothing. The naming and embed tests work on strings and records
 * in memory, and only the import test opens a database.
 */
#include "core/data/package_media.h"

#include "core/content/media_file.h"
#include "core/data/exchange.h"
#include "core/data/journal_store.h"
#include "store_fixture.h"

namespace tallowmere::data {
namespace {

constexpr const char* kMediaName = "0f8fad5b-d9cb-469f-a165-70867728950e.jpg";

TEST(PackageMediaTest, MemberNamesKeepMediaNamesAndNeverLeaveTheMediaFolder) {
  EXPECT_EQ(packageMemberFor(std::string("/home/ann/Documents/media/") + kMediaName),
            std::string("media/") + kMediaName);
  // Files from elsewhere get a name of the media form made from the whole
  // path: the same path always gives the same member, two paths two.
  const std::string a = packageMemberFor("/home/ann/Pictures/a b/photo.JPEG");
  EXPECT_EQ(a, packageMemberFor("/home/ann/Pictures/a b/photo.JPEG"));
  EXPECT_NE(a, packageMemberFor("/home/ann/Pictures/other/photo.JPEG"));
  EXPECT_TRUE(a.ends_with(".JPEG")) << a;
  // The six characters cut off are "media/"; what remains must itself be recognised as a media
  // name.
  EXPECT_EQ(tallowmere::content::mediaNameOf("/x/" + a), a.substr(6));
  EXPECT_TRUE(packageMemberFor("/tmp/no-extension").ends_with(".png"));
  // The dot in "odd.ext" belongs to a folder, and the real extension holds a letter outside ASCII,
  // so ".png" takes its place.
  EXPECT_TRUE(packageMemberFor("/tmp/odd.ext/../x.j\xC3\xA9g").ends_with(".png"));

  // Besides journal.json, only a plain file name directly under media/ passes. Backslash and colon
  // are ordinary characters in POSIX names but separate folders and drives on Windows, so they are
  // refused too.
  const struct {
    const char* name;
    bool allowed;
  } cases[] = {
      {"journal.json", true},
      {"media/0f8fad5b-d9cb-469f-a165-70867728950e.jpg", true},
      {"media/holiday.png", true},
      {"../../etc/x", false},
      {"/etc/passwd", false},
      {"media/../journal.json", false},
      {"media/a/b.png", false},
      {"media/.hidden", false},
      {"media/", false},
      {"media\\x.png", false},
      {"media/x\\..\\y.png", false},
      {"media/c:x.png", false},
      {"media/line\nbreak.png", false},
      {"other/x.png", false},
      {"Journal.json", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPackageMemberName(c.name), c.allowed) << c.name;
}

TEST(PackageMediaTest, EmbedsAreFoundAndRenamedAndOtherEntriesKeepTheirBytes) {
  const std::string untouched = R"([{"insert":"No pictures \u00fc\n"}])";
  const auto entry = [](const char* title, const std::string& content) {
    Record e = Record::object();
    e["title"] = title;
    e["content"] = content;
    return e;
  };
  Record element = Record::object();
  element["journal"] = Record::object({{"game_title", "T"}});
  element["entries"] = Record::array();
  element["entries"].push_back(entry(
      "a", R"([{"insert":{"image":"file:///p/my%20pic.png"}},{"insert":{"image":"https://example.net/x.png"}},{"insert":{"video":"/v/clip.mp4"},"attributes":{"width":"20"}}])"));
  element["entries"].push_back(entry("b", untouched));
  element["entries"].push_back(entry("c", "not json"));
  element["entries"].push_back(entry("d", R"([{"insert":{"image":"/p/my pic.png"}}])"));
  element["tasks"] = Record::array();
  Record document = Record::array();
  document.push_back(element);
  const std::vector<EmbeddedMedia> found = embeddedMedia(document);
  // Four embeds give two results: the web address is not a local file, and the file URL in "a"
  // decodes to the same path as the plain one in "d".
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].path, "/p/my pic.png");
  EXPECT_FALSE(found[0].video);
  EXPECT_EQ(found[1].path, "/v/clip.mp4");
  EXPECT_TRUE(found[1].video);

  // The keys are the decoded paths that embeddedMedia returns, so one key renames both spellings
  // of the picture.
  renameEmbeddedMedia(document, {{"/p/my pic.png", "/new/media/1.png"}, {"/v/clip.mp4", "/new/media/2.mp4"}});
  const Record& entries = document[0]["entries"];
  EXPECT_EQ(entries[0]["content"],
            R"([{"insert":{"image":"/new/media/1.png"}},{"insert":{"image":"https://example.net/x.png"}},{"insert":{"video":"/new/media/2.mp4"},"attributes":{"width":"20"}}])");
  EXPECT_EQ(entries[1]["content"], untouched);
  EXPECT_EQ(entries[2]["content"], "not json");
  EXPECT_EQ(entries[3]["content"], R"([{"insert":{"image":"/new/media/1.png"}}])");
}

class WholeImportTest : public testing::TempFolder {};

// A package goes in whole or not at all: a refused row rolls back the rows
// before it, and so does a failure of the step before the commit.
TEST_F(WholeImportTest, ARefusedRowOrAFailingLastStepLeavesNoRow) {
  Database db = Database::open(path("t.db"));
  const Record good = Record::parse(R"([{"journal":{"game_title":"Kept?","created_at":"2024-01-01T10:00:00.000"},"entries":[{"title":"e","content":"x","created_at":"2024-01-01T10:00:00.000"}],"tasks":[]}])");
  Record bad = good;
  // The bad element comes second, after one that could be stored, so a row by row import would
  // leave the first journal behind.
  bad.push_back(Record::parse(R"({"journal":5,"entries":[],"tasks":[]})"));
  EXPECT_THROW(importJournalsWhole(db, bad), ImportError);
  // Here each row is acceptable and the callback fails instead; its exception must reach the
  // caller after the rollback.
  EXPECT_THROW(importJournalsWhole(db, good, [] { throw ImportError("disk gone"); }), ImportError);
  EXPECT_EQ(getAllJournals(db).size(), 0u);
  // The same document now goes in, so the failed attempts left no open transaction in the way.
  importJournalsWhole(db, good);
  EXPECT_EQ(getAllJournals(db).size(), 1u);
}

}  // namespace
}  // namespace tallowmere::data
