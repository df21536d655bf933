#include "app/editor/editor_view.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "app/utf8_text.h"
#include "core/search/search_query.h"
#include "core/search/text_matches.h"
#include "core/search/tokenizer.h"

#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace tallowmere {

namespace {

// The UTF-16 position of a byte offset into the UTF-8 form of text.
int utf16Position(const std::string& utf8, size_t offset) {
  return static_cast<int>(utf8ToQString(std::string_view(utf8).substr(0, offset)).size());
}

}  // namespace

bool EntryEditorScreen::selectSearchMatch(const QString& text) {
  if (_isLoading || !view_) return false;
  search::Tokenizer tokenizer;
  const search::Query query = search::parseQuery(text.toStdString(), tokenizer);
  // The document's plain text has one character per position, a line break
  // for each paragraph end.
  const std::string body = view_->document()->toPlainText().toStdString();
  if (auto match = search::firstMatch(body, query, tokenizer)) {
    QTextCursor cursor(view_->document());
    cursor.setPosition(utf16Position(body, match->begin));
    cursor.setPosition(utf16Position(body, match->end), QTextCursor::KeepAnchor);
    view_->setTextCursor(cursor);
    view_->ensureCursorVisible();
    view_->setFocus();
    return true;
  }
  const std::string title = titleField_->text().toStdString();
  if (auto match = search::firstMatch(title, query, tokenizer)) {
    const int start = utf16Position(title, match->begin);
    titleField_->setFocus();
    titleField_->setSelection(start, utf16Position(title, match->end) - start);
    return true;
  }
  return false;
}

}  // namespace tallowmere
