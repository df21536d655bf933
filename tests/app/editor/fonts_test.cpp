// The bundled families register and draw; the generic names map to the
// system's families.
#include "app/editor/editor_fonts.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace tallowmere::editor {
namespace {

// Checks that the bundled fonts register once, that each short name leads to a family Qt can draw
// and back again, and that generic names resolve to a family while an unknown or empty name gives
// an empty string.
TEST(EditorFontsTest, BundledFamiliesRegisterAndMatch) {
  EXPECT_EQ(registerEditorFonts(), 8);  // 400 of all five, 700 of three
  // A second call reports the same total; it neither adds to it nor returns 0.
  EXPECT_EQ(registerEditorFonts(), 8);  // once only
  for (const char* name : {"ibarra-real-nova", "square-peg", "nunito", "pacifico", "roboto-mono"}) {
    SCOPED_TRACE(name);
    const QString family = fontFamily(name);
    ASSERT_FALSE(family.isEmpty());
    EXPECT_TRUE(QFontDatabase::families().contains(family));
    QFont font(family);
    // QFontInfo reports the family actually matched, so a silent substitution would fail here even
    // though the family is listed.
    EXPECT_EQ(QFontInfo(font).family(), family);
    EXPECT_EQ(fontNameOfFamily(family), QString::fromLatin1(name));
  }
  for (const char* name : {"ibarra-real-nova", "nunito", "roboto-mono"}) {
    EXPECT_TRUE(QFontDatabase::styles(fontFamily(name)).contains(QStringLiteral("Bold"))) << name;
  }
}

TEST(EditorFontsTest, GenericAndUnknownNames) {
  QFont serif;
  serif.setStyleHint(QFont::Serif);
  EXPECT_EQ(fontFamily("serif"), serif.defaultFamily());
  EXPECT_EQ(fontFamily("monospace"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  EXPECT_FALSE(fontFamily("sans-serif").isEmpty());
  EXPECT_TRUE(fontFamily("comic-sans").isEmpty());
  EXPECT_TRUE(fontFamily("").isEmpty());
  EXPECT_EQ(fontNames().size(), 8);
}

}  // namespace
}  // namespace tallowmere::editor
