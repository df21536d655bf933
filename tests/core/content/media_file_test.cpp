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
    EXPECT_EQ(fileExtension(source.substr(source.rfind('/') + 1)), c.extension);
    EXPECT_EQ(mediaFileName(uuid, source), c.name);
  }
}

}  // namespace
}  // namespace tallowmere::content
