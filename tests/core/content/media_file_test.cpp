/*
 * Checks both directions of media file naming: mediaFileName makes a name from a UUID and the
 * extension of a source path, and mediaNameOf finds such a name again at the end of a stored path.
 * The second must work whatever precedes the media folder.
 */
#include "core/content/media_file.h"

#include <gtest/gtest.h>

namespace tallowmere::content {
namespace {

TEST(MediaFileTest, NameIsUuidAndExtensionOfTheChosenFile) {
  const char* uuid = "0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f405162";
  struct Case {
    const char* source;
    const char* extension;  // of the file's name
    const char* name;
  };
  // The extension runs from the last dot of the file's name. With no dot, or just a leading one as
  // in ".hidden", it is empty and the name gets ".png"; a trailing dot counts as an extension and
  // is kept.
  const Case cases[] = {
      {"/Users/me/Pictures/Photo.JPG", ".JPG", "0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f405162.JPG"},
      {"/Users/me/Pictures/scan", "", "0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f405162.png"},
      {"/Users/me/.hidden", "", "0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f405162.png"},
      {"/Users/me.d/scan", "", "0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f405162.png"},
      {"/Users/me/archive.tar.gz", ".gz", "0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f405162.gz"},
      {"/Users/me/..webp", ".webp", "0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f405162.webp"},
      {"/Users/me/odd.", ".", "0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f405162."},
      {"relative.jpeg", ".jpeg", "0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f405162.jpeg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string_view source = c.source;
    // For "relative.jpeg" rfind returns npos, and adding 1 wraps to 0, so the whole text is used.
    // mediaFileName receives the full path and must itself ignore the dot in "me.d".
    EXPECT_EQ(fileExtension(source.substr(source.rfind('/') + 1)), c.extension);
    EXPECT_EQ(mediaFileName(uuid, source), c.name);
  }
}

TEST(MediaFileTest, NamesOfTheMediaFolderAreKnownWhereverTheFolderIs) {
  const std::string name = "0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f405162.jpg";
  struct Case {
    std::string path;
    bool media;
  };
  // The digit that opens the third group must be 4, and the one that opens the fourth must fit the
  // standard variant (8, 9, a or b). Letter case does not matter, but the parent folder must be
  // exactly "media".
  const Case cases[] = {
      {"/home/ann/.local/share/TallowMere/TallowMere/media/" + name, true},
      {"/Users/ann/Library/Application Support/TallowMere/media/" + name, true},
      {"media/" + name, true},
      {"/old/media/0B5C3A1E-6F2D-4C8E-9A7B-1D2E3F405162.PNG", true},
      {"/old/media/0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f405162.", true},
      {"/old/pictures/" + name, false},                                  // not the media folder
      {"/old/mymedia/" + name, false},
      {"/old/media/0b5c3a1e-6f2d-1c8e-9a7b-1d2e3f405162.jpg", false},   // version 1
      {"/old/media/0b5c3a1e-6f2d-4c8e-7a7b-1d2e3f405162.jpg", false},   // other variant
      {"/old/media/0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f40516.jpg", false},    // one digit short
      {"/old/media/0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f405162", false},       // no extension
      {"/old/media/0b5c3a1e-6f2d-4c8e-9a7b-1d2e3f40516g.jpg", false},
      {"/old/media/0b5c3a1e_6f2d-4c8e-9a7b-1d2e3f405162.jpg", false},
      {"/old/media/holiday.jpg", false},
      {name, false},
  };
  for (const Case& c : cases) {
    // A recognised name comes back as spelt in the path, upper case included; otherwise the result
    // is empty.
    EXPECT_EQ(mediaNameOf(c.path), c.media ? c.path.substr(c.path.rfind('/') + 1) : "") << c.path;
  }
}

}  // namespace
}  // namespace tallowmere::content
