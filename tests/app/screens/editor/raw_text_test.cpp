// Stored text that is not an entry and too large for the editor opens
// read-only in a plain-text view, without keeping the window waiting.
#include "app/screens/editor/raw_text_view.h"
#include "editor_fixture.h"
#include "support/ui_watchdog.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <nlohmann/json.hpp>

#include <string>

namespace tallowmere::testing {
namespace {

using RawTextTest = EditorFixture;

std::string manyLines(std::size_t bytes) {
  std::string text;
  for (int i = 0; text.size() <= bytes; ++i) text += "{not an entry " + std::to_string(i) + "\n";
  return text;
}

TEST_F(RawTextTest, LargeUnreadableTextOpensAsPlainTextAndStaysResponsive) {
  struct Case {
    const char* name;
    std::string stored;
  } cases[] = {
      {"100,000 nested brackets", std::string(100000, '[') + std::string(100000, ']')},
      {"over a megabyte of lines", manyLines(1100 * 1024)},
  };
  // The first page of a run pays for setting the toolkit up (fonts, icons);
  // that is not the entry's doing.
  open(QStringLiteral(R"([{"insert":"warm up\n"}])"));
  app_.reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString stored = QString::fromStdString(c.stored);
    // The shell first, then the page opened under the watchdog.
    app_ = std::make_unique<MyApp>(new QWidget());
    app_->resize(1280, 800);
    app_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app_.get()));
    QTest::qWait(50);
    UiWatchdog watchdog;
    auto* page = new EntryEditorScreen(stored, QStringLiteral("Odd"), nullptr);
    result_ = app_->navigator()->push(page);
    RawTextView* raw = page->rawTextView();
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(page->editorView(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return raw->isComplete(); }, 20000));
    // Scrolled through to the end, with the layout that takes.
    raw->textView()->moveCursor(QTextCursor::End);
    raw->textView()->ensureCursorVisible();
    QTest::qWait(200);
    EXPECT_LT(watchdog.largestGapMs(), 100);

    EXPECT_TRUE(raw->notice()->isVisible());
    EXPECT_EQ(raw->notice()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(raw->textView()->isReadOnly());
    // Nothing can be added to text shown read-only.
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("mediaImageButton"))->isEnabled());
    QString shown = raw->textView()->toPlainText();
    if (!stored.contains(u'\n')) shown.remove(u'\n');  // the pieces of one long line
    EXPECT_TRUE(shown == stored);

    // Saving keeps the text, written as an entry.
    page->_saveDocument();
    ASSERT_TRUE(waitUntil([this] { return left(); }));
    const auto saved = nlohmann::json::parse(
        result().toMap().value(QStringLiteral("content")).toString().toStdString());
    std::string text;
    for (const auto& op : saved) text += op.at("insert").get<std::string>();
    // (Compared whole: a megabyte is too much for a printed difference.)
    EXPECT_TRUE(text == c.stored + "\n");
    app_.reset();
  }
}

TEST_F(RawTextTest, SmallUnreadableTextStillOpensInTheEditor) {
  EntryEditorScreen* page = open(QStringLiteral("[[[not an entry\nsecond line"));
  EXPECT_EQ(page->rawTextView(), nullptr);
  ASSERT_NE(page->editorView(), nullptr);
  EXPECT_EQ(page->editorView()->toPlainText(), QStringLiteral("[[[not an entry\nsecond line"));
}

}  // namespace
}  // namespace tallowmere::testing
