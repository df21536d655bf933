/*
 * Shows a long text read-only by feeding it to a plain-text view in pieces. A timer with no delay
 * calls addPiece() between other events; each call takes the next stretch of text_, breaks
 * overlong display lines, appends the result and moves next_ on. Once next_ reaches the end, the
 * timer stops and completed() is emitted. The added breaks exist only in the view, not in text_.
 */
#include "app/screens/editor/raw_text_view.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace tallowmere {

bool RawTextView::suits(std::string_view stored) {
  if (stored.size() > kLargeContentBytes) return true;
  std::size_t start = 0;
  while (start < stored.size()) {
    std::size_t end = stored.find('\n', start);
    if (end == std::string_view::npos) end = stored.size();
    // Counted in bytes without the line break: a line of 20000 still passes, one of 20001 does
    // not.
    if (end - start > kLongLineBytes) return true;
    start = end + 1;
  }
  return false;
}

RawTextView::RawTextView(const QString& text, QWidget* parent)
    : QWidget(parent), text_(text) {
  setObjectName(QStringLiteral("rawTextView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  notice_ = new QLabel(
      QStringLiteral("This entry could not be read as formatted text and is too large to edit "
                     "here. It is shown as plain text; lines longer than %L1 characters are "
                     "shown in pieces.")
          .arg(kDisplayLineLength),
      this);
  notice_->setObjectName(QStringLiteral("rawTextNotice"));
  notice_->setTextFormat(Qt::PlainText);
  notice_->setWordWrap(true);
  notice_->setContentsMargins(16, 8, 16, 8);
  notice_->setStyleSheet(QStringLiteral("background: #3E2723; color: #FFE0B2;"));
  layout->addWidget(notice_);
  view_ = new QPlainTextEdit(this);
  view_->setObjectName(QStringLiteral("rawTextContent"));
  view_->setAccessibleName(QStringLiteral("Entry text, read only"));
  view_->setReadOnly(true);
  // Read-only text is still read, selected and copied from the keyboard.
  view_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setUndoRedoEnabled(false);
  layout->addWidget(view_, 1);
  setFocusProxy(view_);

  feeder_.setInterval(0);
  connect(&feeder_, &QTimer::timeout, this, &RawTextView::addPiece);
  // Even the first piece waits for the page to be shown.
  if (!isComplete()) feeder_.start();
}

void RawTextView::addPiece() {
  qsizetype end = std::min(next_ + kPieceLength, text_.size());
  // A surrogate pair stays whole.
  if (end < text_.size() && end > next_ && text_.at(end - 1).isHighSurrogate()) --end;
  QString piece;
  // Room for the text and its added breaks: a full piece of 8192 takes 8192 + 8 + 1. The extra one
  // is for a line carried over from the piece before.
  piece.reserve(end - next_ + (end - next_) / kDisplayLineLength + 1);
  for (qsizetype i = next_; i < end; ++i) {
    const QChar c = text_.at(i);
    // lineLength_ lives on between calls, so a long line is cut at the right place even across
    // pieces. A break due before a low surrogate waits for one more unit, which keeps the pair
    // together.
    if (c == u'\n') {
      lineLength_ = 0;
    } else if (lineLength_ >= kDisplayLineLength && !c.isLowSurrogate()) {
      piece += u'\n';
      lineLength_ = 0;
    }
    piece += c;
    if (c != u'\n') ++lineLength_;
  }
  next_ = end;
  // Read-only binds the user, not the code: a cursor on the document can still insert.
  QTextCursor cursor(view_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(piece);
  if (isComplete()) {
    feeder_.stop();
    emit completed();
  }
}

}  // namespace tallowmere
