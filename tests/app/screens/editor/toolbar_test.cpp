#include "editor_fixture.h"

#include "app/screens/editor/editor_toolbar.h"
#include "app/screens/editor/insert_media_dialog.h"
#include "app/screens/editor/link_dialog.h"
#include "app/widgets/modal_barrier.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

class ToolbarTest : public EditorFixture {
 protected:
  // A page holding "abc" with all of it selected.
  EntryEditorScreen* openSelected() {
    EntryEditorScreen* page = open(QStringLiteral(R"([{"insert":"abc\n"}])"), QStringLiteral("T"));
    page->controller()->setSelection(0, 3);
    page->editorView()->setFocus();
    return page;
  }
};

TEST_F(ToolbarTest, EachButtonWritesItsAttributeAndTogglesBack) {
  struct Case {
    const char* button;
    const char* expected;
  };
  const Case cases[] = {
      {"boldButton", R"([{"insert":"abc","attributes":{"bold":true}},{"insert":"\n"}])"},
      {"italicButton", R"([{"insert":"abc","attributes":{"italic":true}},{"insert":"\n"}])"},
      {"underlineButton", R"([{"insert":"abc","attributes":{"underline":true}},{"insert":"\n"}])"},
      {"strikeButton", R"([{"insert":"abc","attributes":{"strike":true}},{"insert":"\n"}])"},
      {"codeButton", R"([{"insert":"abc","attributes":{"code":true}},{"insert":"\n"}])"},
      {"subscriptButton", R"([{"insert":"abc","attributes":{"script":"sub"}},{"insert":"\n"}])"},
      {"superscriptButton",
       R"([{"insert":"abc","attributes":{"script":"super"}},{"insert":"\n"}])"},
      {"orderedListButton",
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"list":"ordered"}}])"},
      {"bulletListButton", R"([{"insert":"abc"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
      {"checkListButton",
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"list":"unchecked"}}])"},
      {"codeBlockButton", R"([{"insert":"abc"},{"insert":"\n","attributes":{"code-block":true}}])"},
      {"quoteButton", R"([{"insert":"abc"},{"insert":"\n","attributes":{"blockquote":true}}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    EntryEditorScreen* page = openSelected();
    QToolButton* button = page->toolbar()->button(QString::fromLatin1(c.button));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isChecked());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(page->controller()->serialize(), c.expected);
    EXPECT_TRUE(button->isChecked());  // lit at the cursor
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(page->controller()->serialize(), R"([{"insert":"abc\n"}])");
    EXPECT_FALSE(button->isChecked());
  }
}

TEST_F(ToolbarTest, DropDownsWriteTheirValuesAndShowTheLine) {
  struct Case {
    const char* box;
    int index;
    const char* expected;
  };
  const Case cases[] = {
      {"headerBox", 1, R"([{"insert":"abc"},{"insert":"\n","attributes":{"header":2}}])"},
      {"headerBox", 3, R"([{"insert":"abc\n"}])"},
      {"fontFamilyBox", 2, R"([{"insert":"abc","attributes":{"font":"serif"}},{"insert":"\n"}])"},
      {"fontFamilyBox", 8,
       R"([{"insert":"abc","attributes":{"font":"roboto-mono"}},{"insert":"\n"}])"},
      {"fontSizeBox", 3, R"([{"insert":"abc","attributes":{"size":"huge"}},{"insert":"\n"}])"},
      {"fontSizeBox", 0, R"([{"insert":"abc\n"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.index));
    EntryEditorScreen* page = openSelected();
    auto* box = page->toolbar()->findChild<QComboBox*>(QString::fromLatin1(c.box));
    ASSERT_NE(box, nullptr);
    box->activated(c.index);
    EXPECT_EQ(page->controller()->serialize(), c.expected);
    EXPECT_EQ(box->currentIndex(), c.index);
  }
}

TEST_F(ToolbarTest, KeyboardShortcutsFormat) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* expected;
  };
  const Case cases[] = {
      {Qt::Key_B, Qt::ControlModifier,
       R"([{"insert":"abc","attributes":{"bold":true}},{"insert":"\n"}])"},
      {Qt::Key_I, Qt::ControlModifier,
       R"([{"insert":"abc","attributes":{"italic":true}},{"insert":"\n"}])"},
      {Qt::Key_U, Qt::ControlModifier,
       R"([{"insert":"abc","attributes":{"underline":true}},{"insert":"\n"}])"},
      {Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier,
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"list":"ordered"}}])"},
      {Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier,
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
      {Qt::Key_9, Qt::ControlModifier | Qt::ShiftModifier,
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"list":"unchecked"}}])"},
      {Qt::Key_1, Qt::ControlModifier,
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"header":1}}])"},
      {Qt::Key_3, Qt::ControlModifier,
       R"([{"insert":"abc"},{"insert":"\n","attributes":{"header":3}}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EntryEditorScreen* page = openSelected();
    QTest::keyClick(page->editorView(), c.key, c.modifiers);
    EXPECT_EQ(page->controller()->serialize(), c.expected);
  }
  EntryEditorScreen* page = openSelected();
  QTest::keyClick(page->editorView(), Qt::Key_2, Qt::ControlModifier);
  QTest::keyClick(page->editorView(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(page->controller()->serialize(), R"([{"insert":"abc\n"}])");
}

TEST_F(ToolbarTest, ColourKeepsItsAlpha) {
  EntryEditorScreen* page = openSelected();
  QTest::mouseClick(page->toolbar()->button(QStringLiteral("textColorButton")), Qt::LeftButton);
  auto* dialog = findDialog<QColorDialog>(QStringLiteral("colorDialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
  // Blocks the window without the toolkit's modality, so the window can
  // still be closed while it is open.
  EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
  EXPECT_TRUE(ModalBarrier::blocks(page->window()));
  dialog->setCurrentColor(QColor(0x21, 0x96, 0xf3, 0x80));
  dialog->accept();
  EXPECT_EQ(page->controller()->serialize(),
            R"([{"insert":"abc","attributes":{"color":"#802196F3"}},{"insert":"\n"}])");
}

TEST_F(ToolbarTest, LinkDialogSetsAndRemovesTheLink) {
  EntryEditorScreen* page = openSelected();
  QTest::keyClick(page->editorView(), Qt::Key_K, Qt::ControlModifier);
  auto* dialog = findDialog<LinkDialog>(QStringLiteral("linkDialog"));
  ASSERT_NE(dialog, nullptr);
  QTest::keyClicks(dialog->field(), QStringLiteral("https://example.org/a b"));
  QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
  EXPECT_EQ(
      page->controller()->serialize(),
      R"([{"insert":"abc","attributes":{"link":"https://example.org/a b"}},{"insert":"\n"}])");

  // From a cursor inside the link, the whole link is edited.
  page->controller()->setSelection(1, 1);
  QTest::keyClick(page->editorView(), Qt::Key_K, Qt::ControlModifier);
  dialog = findDialog<LinkDialog>(QStringLiteral("linkDialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->field()->text(), QStringLiteral("https://example.org/a b"));
  QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
  EXPECT_EQ(page->controller()->serialize(), R"([{"insert":"abc\n"}])");
}

TEST_F(ToolbarTest, InsertButtonsPutTheSourceInPlaceOfTheSelection) {
  struct Case {
    const char* button;
    bool fromLibrary;
    const char* expected;
  };
  const Case cases[] = {
      {"insertImageButton", true, R"([{"insert":{"image":"/pictures/Cat.PNG"}},{"insert":"\n"}])"},
      {"insertVideoButton", true, R"([{"insert":{"video":"/pictures/Cat.PNG"}},{"insert":"\n"}])"},
      {"insertImageButton", false,
       R"([{"insert":{"image":"http://example.org/x.png?a=1"}},{"insert":"\n"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EntryEditorScreen* page = openSelected();
    QTest::mouseClick(page->toolbar()->button(QString::fromLatin1(c.button)), Qt::LeftButton);
    auto* dialog = findDialog<InsertMediaDialog>(QStringLiteral("insertMediaDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->cameraButton()->isEnabled());
    if (c.fromLibrary) {
      dialogs_->nextOpen.push_back(QStringLiteral("/pictures/Cat.PNG"));
      QTest::mouseClick(dialog->libraryButton(), Qt::LeftButton);
    } else {
      QTest::keyClicks(dialog->linkField(), QStringLiteral("http://example.org/x.png?a=1"));
      QTest::keyClick(dialog->linkField(), Qt::Key_Return);
    }
    ASSERT_TRUE(
        waitUntil([page, &c] { return page->controller()->serialize() == c.expected; }, 2000))
        << page->controller()->serialize();
    EXPECT_TRUE(QDir(mediaFolder()).isEmpty());  // not copied
  }
}

}  // namespace
