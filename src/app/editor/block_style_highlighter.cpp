/*
 * Computes, block by block, a display overlay from the line's format and each run's own
 * properties. It reads the properties that AttributeFormats sets, so a size or heading has a
 * visible effect only through this class.
 */
#include "app/editor/block_style_highlighter.h"

#include "app/editor/attribute_formats.h"
#include "app/editor/editor_fonts.h"
#include "app/editor/format_properties.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>

namespace tallowmere::editor {

BlockStyleHighlighter::BlockStyleHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document) {}

void BlockStyleHighlighter::highlightBlock(const QString&) {
  const QTextBlock block = currentBlock();
  const QTextBlockFormat line = block.blockFormat();
  const int heading =
      line.headingLevel() >= 1 && line.headingLevel() <= 3 ? line.headingLevel() : 0;
  const bool codeBlock = line.boolProperty(property::kCodeBlock);
  qreal base = document()->defaultFont().pointSizeF();
  // A font set in pixels reports a point size of -1; QFontInfo then supplies the size actually
  // used.
  if (base <= 0) base = QFontInfo(document()->defaultFont()).pointSizeF();
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    const QTextCharFormat run = fragment.charFormat();
    double factor =
        run.hasProperty(property::kSizeFactor) ? run.doubleProperty(property::kSizeFactor) : 1.0;
    const bool link = run.isAnchor() && !run.anchorHref().isEmpty();
    // Plain runs get no overlay, which leaves their own format showing as it is.
    if (!heading && !codeBlock && factor == 1.0 && !link) continue;
    QTextCharFormat overlay;
    if (heading) {
      // Heading and run factors multiply: "small" text in a level 1 heading at base 10 gives 10 *
      // 0.75 * 2.0 = 15 points.
      factor *= AttributeFormats::headerFactor(heading);
      overlay.setFontWeight(QFont::Bold);
    }
    if (factor != 1.0) overlay.setFontPointSize(base * factor);
    if (codeBlock) overlay.setFontFamilies(QStringList{monospaceFamily()});
    if (link) {
      overlay.setFontUnderline(true);
      // A link with a colour of its own keeps it; only the others take the palette's link colour.
      if (!run.hasProperty(QTextFormat::ForegroundBrush)) {
        overlay.setForeground(QGuiApplication::palette().color(QPalette::Link));
      }
    }
    // setFormat counts from the start of the block, while fragments are positioned within the
    // document.
    setFormat(fragment.position() - block.position(), fragment.length(), overlay);
  }
}

}  // namespace tallowmere::editor
