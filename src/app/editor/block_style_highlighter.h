#pragma once

#include <QSyntaxHighlighter>

namespace tallowmere::editor {

// Draws what depends on a run's line or on the view rather than on the run
// alone: heading sizes, code-block lines in the fixed-pitch family, `size`
// relative to the view's font, and links in the link colour. Nothing of it
// enters the document or its undo history.
class BlockStyleHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  explicit BlockStyleHighlighter(QTextDocument* document);

 protected:
  void highlightBlock(const QString& text) override;
};

}  // namespace tallowmere::editor
