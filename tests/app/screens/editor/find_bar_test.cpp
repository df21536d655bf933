/*
 * Works the find bar over a real editor page: opening it, stepping through matches, closing it,
 * and the count it shows and announces. The tests type into the bar's field and read the match
 * count, the count text and the highlights in the editor view, which must agree. The accessibility
 * test also listens to Qt's accessible events, and the last one edits the document while the bar
 * is open.
 */
#include "editor_fixture.h"

#include "app/screens/editor/find_bar.h"
#include "app/widgets/accessible_events.h"

#include <QAccessible>

#include <QCheckBox>
#include <QLineEdit>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

class FindBarTest : public EditorFixture {};

TEST_F(FindBarTest, CountsStepsAndClosesFromTheKeyboard) {
  EntryEditorScreen* page =
      open(QStringLiteral(R"([{"insert":"Tea, then tea.\nMore TEA\n"}])"), QStringLiteral("T"));
  page->editorView()->setFocus();
  QTest::keyClick(page->editorView(), Qt::Key_F, Qt::ControlModifier);
  FindBar* bar = page->findBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), bar->field());

  QTest::keyClicks(bar->field(), QStringLiteral("tea"));
  // Case is ignored at first, so "Tea", "tea" and "TEA" all match.
  EXPECT_EQ(bar->matchCount(), 3);
  EXPECT_EQ(bar->countText(), QStringLiteral("1 of 3"));
  EXPECT_EQ(page->editorView()->extraSelections().size(), 3);

  QTest::keyClick(bar->field(), Qt::Key_Return);
  EXPECT_EQ(bar->countText(), QStringLiteral("2 of 3"));
  // In "Tea, then tea." the second match starts at offset 10, counted from 0.
  EXPECT_EQ(page->editorView()->textCursor().selectionStart(), 10);
  QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(bar->countText(), QStringLiteral("1 of 3"));
  // Stepping back from the first match wraps to the third, and the F3 below wraps forward to the
  // first again.
  QTest::keyClick(bar->field(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(bar->countText(), QStringLiteral("3 of 3"));
  QTest::keyClick(bar->field(), Qt::Key_F3);
  EXPECT_EQ(bar->countText(), QStringLiteral("1 of 3"));

  bar->matchCase()->setChecked(true);
  // With case respected only the lowercase "tea" is left of the three.
  EXPECT_EQ(bar->matchCount(), 1);
  bar->field()->setText(QStringLiteral("coffee"));
  EXPECT_EQ(bar->countText(), QStringLiteral("No matches"));

  QTest::keyClick(bar->field(), Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(left());  // Escape closed the bar, not the page
  EXPECT_TRUE(page->editorView()->extraSelections().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), page->editorView());
}

// The count is said as it changes, the focus staying in the field: a
// notification, named by the count, shown to the desktop's readers.
TEST_F(FindBarTest, TheCountIsAnnounced) {
  std::vector<QString> said;
  // The observer writes to the local list by reference, so it has to be removed before the test
  // returns.
  setAccessibleEventObserver([&said](QAccessibleEvent& e) {
    if (e.type() != QAccessible::ObjectShow) return;
    QAccessibleInterface* face = e.accessibleInterface();
    if (face && face->role() == QAccessible::Notification) said.push_back(face->text(QAccessible::Name));
  });
  EntryEditorScreen* page =
      open(QStringLiteral(R"([{"insert":"Tea, then tea.\n"}])"), QStringLiteral("T"));
  page->editorView()->setFocus();
  QTest::keyClick(page->editorView(), Qt::Key_F, Qt::ControlModifier);
  FindBar* bar = page->findBar();
  QTest::keyClicks(bar->field(), QStringLiteral("tea"));
  QTest::keyClick(bar->field(), Qt::Key_Return);
  setAccessibleEventObserver({});
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), QStringLiteral("2 of 2"));
  // "te" and "tea" both match twice, so the text "1 of 2" stays the same over two keys and must be
  // announced once.
  EXPECT_NE(std::find(said.begin(), said.end(), QStringLiteral("1 of 2")), said.end());
  // Said once per change, not once per key.
  EXPECT_EQ(std::count(said.begin(), said.end(), QStringLiteral("1 of 2")), 1);
}

TEST_F(FindBarTest, MatchesFollowEdits) {
  EntryEditorScreen* page = open(QStringLiteral(R"([{"insert":"a a\n"}])"), QStringLiteral("T"));
  page->findBar()->openBar();
  QTest::keyClicks(page->findBar()->field(), QStringLiteral("a"));
  EXPECT_EQ(page->findBar()->matchCount(), 2);
  // Inserts "a " at the start, replacing nothing, which turns "a a" into "a a a". The recount may
  // come a little later, hence the wait.
  page->controller()->replaceText(0, 0, QStringLiteral("a "), 0, 0);
  EXPECT_TRUE(waitUntil([page] { return page->findBar()->matchCount() == 3; }));
}

}  // namespace
