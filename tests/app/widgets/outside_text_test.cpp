// Text that comes from the store or from a file (a journal title, a tag, a
// column name of an imported file, a link, a message) is shown as written,
// never read as markup that could show a picture or open a file.
#include "app/editor/editor_controller.h"
#include "app/editor/editor_view.h"
#include "app/shell/main.h"
#include "app/screens/home/home_screen.h"
#include "app/screens/journal/elided_label.h"
#include "app/widgets/chip.h"
#include "app/widgets/message_bar.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// The text a reader sees, decided as Qt decides it.
QString shownText(const QString& text, Qt::TextFormat format) {
  // Only these two cases are parsed as HTML; text in another format comes back unchanged.
  const bool rich =
      format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
  if (!rich) return text;
  QTextDocument document;
  document.setHtml(text);
  // Markup that was taken for HTML is gone here: "<b>bold</b> & co" becomes "bold & co". Text the
  // application had escaped comes back as it was written, so one comparison serves both ways of
  // showing it.
  return document.toPlainText();
}

QString shownLabel(const QLabel* label) { return shownText(label->text(), label->textFormat()); }

// Tool tips are shown by a label that guesses the format.
QString shownToolTip(const QString& tip) { return shownText(tip, Qt::AutoText); }

QString messageBarText(MyApp& app) {
  return shownLabel(app.messageBar()->findChild<QLabel*>());
}

// Shows a document with the single letter L linked to href, then sends the view the event that
// resting the mouse on that letter would cause.
QString linkToolTip(const QString& href) {
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  content::Json ops = content::Json::array(
      {{{"insert", "L"}, {"attributes", {{"link", href.toStdString()}}}}, {{"insert", "\n"}}});
  auto* controller = new editor::EditorController(content::Document::fromJson(ops), page);
  auto* view = new editor::EditorView(controller, page);
  layout->addWidget(view);
  MyApp app(page);
  app.resize(600, 400);
  app.show();
  // An empty result does not contain the text looked for, so a window that never appears fails the
  // test instead of passing it.
  if (!QTest::qWaitForWindowExposed(&app)) return {};
  QTextCursor c(view->document());
  // A new cursor stands at the start of the document, before the L; three pixels to the right of
  // it is a point on the letter.
  const QRect r = view->cursorRect(c);
  const QPoint at(r.left() + 3, r.center().y());
  QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &help);
  // Read before hiding, since the tool tip is shared by the whole application and hiding it clears
  // what this call has to return.
  const QString tip = QToolTip::text();
  QToolTip::hideText();
  return shownToolTip(tip);
}

// Imports a file whose journal has a column of the given name, which makes the import fail with a
// message that quotes it.
QString importFailure(const QString& columnName) {
  ScratchDatabase db;
  FakeFileDialogs* dialogs = installFakeFileDialogs();
  auto* home = new HomeScreen();
  MyApp app(home);
  app.show();
  // The import starts only after the first load of the list has ended, so the two do not overlap.
  if (!waitUntil([&] { return home->listState() != HomeScreen::ListState::Loading; })) return {};
  const QString path = db.folder() + QStringLiteral("/import.json");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  nlohmann::json journal = {{"game_title", "t"}, {"created_at", "c"}};
  journal[columnName.toStdString()] = "x";
  file.write(QByteArray::fromStdString(
      nlohmann::json::array({{{"journal", journal}, {"entries", nlohmann::json::array()},
                              {"tasks", nlohmann::json::array()}}})
          .dump()));
  // Closing writes out what is still buffered; the import opens the file by its path and must find
  // it whole.
  file.close();
  // Queued before the import asks for a file, as the fake dialog answers from this list instead of
  // waiting for a user.
  dialogs->nextOpen.push_back(path);
  home->_importJournalsDialog();
  waitUntil([&] { return app.messageBar()->text().startsWith(QStringLiteral("Import failed")); });
  return messageBarText(app);
}

TEST(OutsideTextTest, MarkupFromOutsideIsShownAsWritten) {
  // Read as markup, the first would turn into a picture and lose all its text, the second would
  // lose its tags.
  const QString hostile[] = {QStringLiteral("<img src='/tmp/private.png'>"),
                             QStringLiteral("<b>bold</b> & co")};
  struct Place {
    const char* name;
    std::function<QString(const QString&)> shown;
  } places[] = {
      {"journal title (its tool tip)",
       [](const QString& text) { return shownToolTip(ElidedLabel(text, 2).toolTip()); }},
      {"tag (its chip's tool tip)",
       [](const QString& text) {
         ChipStyle style;
         style.deletable = true;
         return shownToolTip(ChipWidget(text, style).toolTip());
       }},
      {"column name (the import's failure)", importFailure},
      {"link (its tool tip)",
       [](const QString& text) { return linkToolTip(QStringLiteral("https://example.com/") + text); }},
      {"message (the message bar)",
       [](const QString& text) {
         auto* page = new QWidget();
         MyApp app(page);
         app.show();
         app.messageBar()->showMessage(QStringLiteral("Import failed: ") + text);
         return messageBarText(app);
       }},
  };
  for (const Place& place : places) {
    for (const QString& text : hostile) {
      SCOPED_TRACE(std::string(place.name) + ": " + text.toStdString());
      // The text is looked for inside the result, because some places put their own words before
      // it, such as "Import failed: ". The streamed part is evaluated only when the check fails,
      // and then runs the place a second time.
      EXPECT_TRUE(place.shown(text).contains(text)) << place.shown(text).toStdString();
    }
  }
}

}  // namespace
