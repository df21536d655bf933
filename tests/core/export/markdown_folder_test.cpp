#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/content/markdown.h"
#include "core/export/markdown_folder.h"

namespace tallowmere::exporting {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    out.push_back(fs::relative(e.path(), root).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class MarkdownFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tallowmere-md-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "pictures" / "other");
    std::ofstream(root_ / "pictures" / "photo.png") << "\x89PNG png bytes";
    std::ofstream(root_ / "pictures" / "other" / "photo.png") << "\x89PNG other bytes";
    std::ofstream(root_ / "secret.key") << "-----BEGIN PRIVATE KEY-----";
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string image(const fs::path& path) {
    return R"({"insert":{"image":")" + path.string() + R"("}},{"insert":"\n"})";
  }

  JournalForExport journal() {
    JournalForExport j;
    j.title = "Trip: Day 1/2";
    j.tags = "travel, , sea";
    j.tasks = {{"Pack *everything*", false}, {"Book ferry", true}};
    const fs::path photo = root_ / "pictures" / "photo.png";
    j.entries = {
        {"First", "2024-03-05T14:07:09.123",
         "[{\"insert\":\"Hello \"},{\"insert\":\"world\",\"attributes\":{\"bold\":true}},"
         "{\"insert\":\"\\n\"}," + image(photo) + "," + image(photo) + "]"},
        {"Second/half", "2024-03-06T08:00:00.000",
         "[" + image(root_ / "pictures" / "other" / "photo.png") + "," + image("/no/such/image.jpg") +
             "," + image(root_ / "secret.key") + "]"},
    };
    return j;
  }

  fs::path root_;
};

TEST_F(MarkdownFolderTest, WritesIndexEntriesAndImagesUnderRelativeLinks) {
  const fs::path target = root_ / "out";
  MarkdownFolderResult result = writeMarkdownFolder(journal(), target.string());
  EXPECT_EQ(result.entries, 2);
  EXPECT_EQ(result.images, 2);
  // A file named as an image that is none is not copied into the export.
  EXPECT_EQ(result.missingImages, 2);
  EXPECT_EQ(tree(target), (std::vector<std::string>{"001 First.md", "002 Second_half.md", "images",
                                                    "images/photo-2.png", "images/photo.png",
                                                    "index.md"}));
  EXPECT_EQ(readFile(target / "index.md"),
            "# Trip: Day 1/2\n\n"
            "Tags: travel, sea\n\n"
            "## Tasks\n\n"
            "- [ ] Pack \\*everything\\*\n"
            "- [x] Book ferry\n\n"
            "## Entries\n\n"
            "1. [First](001%20First.md) — 2024-03-05 14:07\n"
            "2. [Second/half](002%20Second_half.md) — 2024-03-06 08:00\n");
  EXPECT_EQ(readFile(target / "001 First.md"),
            "# First\n\n*2024-03-05 14:07*\n\n"
            "Hello **world**\n\n"
            "![photo.png](images/photo.png)\n\n"
            "![photo.png](images/photo.png)\n");
  EXPECT_EQ(readFile(target / "002 Second_half.md"),
            "# Second/half\n\n*2024-03-06 08:00*\n\n"
            "![photo.png](images/photo-2.png)\n\n"
            "*\\[Image not found: /no/such/image.jpg\\]*\n\n"
            "*\\[Image not found: " + (root_ / "secret.key").string() + "\\]*\n");
  EXPECT_EQ(readFile(target / "images" / "photo-2.png"), "\x89PNG other bytes");
}

TEST_F(MarkdownFolderTest, NothingIsLeftUnderTheNameWhenItFailsOrIsCancelled) {
  const fs::path target = root_ / "out";
  EXPECT_THROW(writeMarkdownFolder(journal(), target.string(), [](int done, int) { return done < 1; }),
               ExportCancelled);
  EXPECT_FALSE(fs::exists(target));

  // Beside an existing file or folder with content, nothing is replaced.
  fs::create_directories(target);
  std::ofstream(target / "mine.txt") << "mine";
  EXPECT_THROW(writeMarkdownFolder(journal(), target.string()), ExportError);
  EXPECT_EQ(tree(target), std::vector<std::string>{"mine.txt"});

  // A folder that cannot be written in (here: a file stands in for it).
  EXPECT_THROW(writeMarkdownFolder(journal(), (root_ / "pictures" / "photo.png" / "out").string()),
               ExportError);

  // No temporary folder is left anywhere.
  for (const auto& e : fs::directory_iterator(root_)) {
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
  }

  // An empty folder the save dialog created is used.
  fs::create_directories(root_ / "empty");
  writeMarkdownFolder(journal(), (root_ / "empty").string());
  EXPECT_TRUE(fs::exists(root_ / "empty" / "index.md"));
}

TEST_F(MarkdownFolderTest, OnlyPicturesTheGateLetsInAndThatAreSmallRegularFilesAreCopied) {
  const fs::path photo = root_ / "pictures" / "photo.png";
  const fs::path linked = root_ / "link.png";
  fs::create_symlink(photo, linked);
  const fs::path pipe = root_ / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A sparse file that starts like a picture and is far past the cap.
  const fs::path sparse = root_ / "sparse.png";
  std::ofstream(sparse) << "\x89PNG";
  fs::resize_file(sparse, kMaxExportImageBytes + 1);
  const fs::path outside = root_ / "pictures" / "other" / "photo.png";
  JournalForExport j;
  j.entries = {{"One", "2024-03-05T14:07:09.123",
                "[" + image(photo) + "," + image(linked) + "," + image(pipe) + "," +
                    image(sparse) + "," + image(outside) + "," + image(outside) + "]"}};
  std::vector<std::string> asked;
  const ImageGate gate = [&](const std::string& path) {
    asked.push_back(path);
    return path == outside.string() ? ImageAdmission::LeaveOut : ImageAdmission::Include;
  };
  const fs::path target = root_ / "out";
  const MarkdownFolderResult result = writeMarkdownFolder(j, target.string(), {}, gate);
  EXPECT_EQ(result.images, 2);         // the picture and the link to it
  EXPECT_EQ(result.missingImages, 2);  // the FIFO and the sparse file, never read
  EXPECT_EQ(result.leftOutImages, 1);  // named twice, left out once
  EXPECT_EQ(asked, (std::vector<std::string>{photo.string(), linked.string(), outside.string()}));
  EXPECT_EQ(tree(target), (std::vector<std::string>{"001 One.md", "images", "images/link.png",
                                                    "images/photo.png", "index.md"}));
  EXPECT_EQ(readFile(target / "images" / "link.png"), "\x89PNG png bytes");
}

TEST_F(MarkdownFolderTest, APictureOfAMovedMediaFolderIsFoundInTodays) {
  const std::string name = "0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f405162.png";
  fs::create_directories(root_ / "now" / "media");
  std::ofstream(root_ / "now" / "media" / name) << "\x89PNG moved bytes";
  JournalForExport j;
  j.mediaFolder = (root_ / "now" / "media").string();
  j.entries = {{"One", "2024-03-05T14:07:09.123",
                "[" + image("/elsewhere/media/" + name) + "," + image("/elsewhere/other/" + name) +
                    "]"}};
  const fs::path target = root_ / "out";
  const MarkdownFolderResult result = writeMarkdownFolder(j, target.string());
  EXPECT_EQ(result.images, 1);
  EXPECT_EQ(result.missingImages, 1);  // not a media folder's path: not looked for
  EXPECT_EQ(readFile(target / "images" / name), "\x89PNG moved bytes");
}

// Every character Markdown reads as markup, alone as a word at the start,
// in the middle and at the end of a paragraph's line: escaped wherever it
// means something there, and only there.
TEST(MarkdownEscapes, EveryMarkupCharacterAtEveryPlaceOfALine) {
  struct Case {
    const char* text;
    const char* atStart;    // escaped form at the start of a line
    const char* elsewhere;  // in the middle or at the end
  } cases[] = {
      // Anywhere: escapes, code spans and fences, emphasis and rules,
      // strike-through, links and images, HTML and autolinks, quotes,
      // headings (and their closing sequence), tables, character references.
      {"\\", "\\\\", "\\\\"},
      {"`", "\\`", "\\`"},
      {"```", "\\`\\`\\`", "\\`\\`\\`"},
      {"*", "\\*", "\\*"},
      {"_", "\\_", "\\_"},
      {"___", "\\_\\_\\_", "\\_\\_\\_"},
      {"~", "\\~", "\\~"},
      {"[", "\\[", "\\["},
      {"]", "\\]", "\\]"},
      {"![", "!\\[", "!\\["},
      {"<", "\\<", "\\<"},
      {">", "\\>", "\\>"},
      {"#", "\\#", "\\#"},
      {"|", "\\|", "\\|"},
      {"&amp;", "\\&amp;", "\\&amp;"},
      {"&#35;", "\\&\\#35;", "\\&\\#35;"},
      {"&", "&", "&"},
      {"!", "!", "!"},
      // At the start only: bullets, rules and heading underlines, ordered
      // lists with either delimiter.
      {"-", "\\-", "-"},
      {"+", "\\+", "+"},
      {"=", "\\=", "="},
      {"1.", "1\\.", "1."},
      {"1)", "1\\)", "1)"},
      {"2024.", "2024\\.", "2024."},
  };
  const auto exported = [](const std::string& line) {
    return content::documentToMarkdown(content::DocumentBuilder().text(line + "\n").build(), {});
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(exported(text + " x"), std::string(c.atStart) + " x\n") << text;
    EXPECT_EQ(exported("x " + text + " x"), "x " + std::string(c.elsewhere) + " x\n") << text;
    EXPECT_EQ(exported("x " + text), "x " + std::string(c.elsewhere) + "\n") << text;
    // A list item's text starts a line of its own too.
    EXPECT_EQ(
        content::documentToMarkdown(
            content::DocumentBuilder().text(text + " x").text("\n", {{"list", "bullet"}}).build(),
            {}),
        "- " + std::string(c.atStart) + " x\n")
        << text;
  }
  // Blanks before them do not make them plain: the first blank is written so
  // that no block can start after it.
  EXPECT_EQ(exported("  - x"), "&#32; - x\n");
  EXPECT_EQ(exported("\t1. x"), "&#9;1. x\n");
  EXPECT_EQ(exported("    code"), "&#32;   code\n");
}

TEST(SafeFileName, KeepsLettersAndReplacesWhatFileSystemsRefuse) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Überfahrt nach Föhr", "Überfahrt nach Föhr"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"  ..hidden.. ", "hidden"},
      {"...", "fallback"},
      {"tab\there", "tab_here"},
      {std::string(70, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", std::string(70, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(safeFileName(c.in, "fallback"), c.out) << c.in;
}

}  // namespace
}  // namespace tallowmere::exporting
