#pragma once

#include "app/app_export.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <string_view>

class QLabel;
class QPlainTextEdit;

namespace tallowmere {

// Stored text that is not an entry and too large for the editor (a megabyte
// of brackets takes the editor's layout minutes): a notice and the text,
// read-only, in a plain-text view. The text goes in a piece at a time
// between events, and lines longer than kDisplayLineLength are shown in
// pieces of that length, so that no layout keeps the window waiting.
class APP_EXPORT RawTextView : public QWidget {
  Q_OBJECT
 public:
  static constexpr qsizetype kDisplayLineLength = 1000;
  static constexpr qsizetype kPieceLength = 8 * 1024;
  // Unreadable stored content of more than this many bytes opens here.
  static constexpr std::size_t kLargeContentBytes = 1024 * 1024;
  // Unreadable stored content with a line longer than this opens here too.
  static constexpr std::size_t kLongLineBytes = 20000;

  // Whether stored content that could not be read as an entry should open
  // here rather than in the editor.
  static bool suits(std::string_view stored);

  explicit RawTextView(const QString& text, QWidget* parent = nullptr);

  QLabel* notice() const { return notice_; }
  QPlainTextEdit* textView() const { return view_; }
  // Whether all of the text is in the view.
  bool isComplete() const { return next_ >= text_.size(); }

 signals:
  void completed();

 private:
  void addPiece();

  QString text_;
  qsizetype next_ = 0;
  qsizetype lineLength_ = 0;  // of the display line being filled
  QLabel* notice_;
  QPlainTextEdit* view_;
  QTimer feeder_;
};

}  // namespace tallowmere
