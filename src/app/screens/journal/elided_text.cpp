#include "app/screens/journal/elided_text.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

namespace tallowmere {

namespace {

// Line breaks of the text (plain-text entries keep theirs) as the layout's
// own line separator, so that each starts a line of its own.
QString withLineSeparators(QString text) {
  text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
  for (QChar& c : text) {
    if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) c = QChar::LineSeparator;
  }
  return text;
}

}  // namespace

QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines) {
  QStringList lines;
  if (text.isEmpty() || width <= 0 || maxLines <= 0) return lines;
  // No glyph is narrower than about three pixels: more characters than this
  // can never fit in the lines shown.
  const qsizetype budget = static_cast<qsizetype>(maxLines) * (width / 3 + 8);
  const bool cut = text.size() > budget + 1;
  const QString shown = withLineSeparators(text.left(budget + 1));
  const QFontMetrics metrics(font);
  QTextLayout layout(shown, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (int i = 0; i < maxLines; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    const int start = line.textStart();
    const bool last = i == maxLines - 1;
    const bool more = cut || start + line.textLength() < shown.size();
    if (last && more) {
      // The rest up to its next line break; an ellipsis says that more follows.
      QString rest = shown.mid(start);
      const qsizetype lineBreak = rest.indexOf(QChar::LineSeparator);
      if (lineBreak >= 0) rest = rest.left(lineBreak).trimmed() + QChar(0x2026);
      lines << metrics.elidedText(rest, Qt::ElideRight, width);
    } else {
      lines << shown.mid(start, line.textLength()).trimmed();
    }
  }
  layout.endLayout();
  // A line break at the very end opens no line of its own.
  while (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace tallowmere
