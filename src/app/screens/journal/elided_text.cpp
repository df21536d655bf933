#include "app/screens/journal/elided_text.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

namespace tallowmere {

QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines) {
  QStringList lines;
  if (text.isEmpty() || width <= 0 || maxLines <= 0) return lines;
  // No glyph is narrower than about three pixels: more characters than this
  // can never fit in the lines shown.
  const qsizetype budget = static_cast<qsizetype>(maxLines) * (width / 3 + 8);
  const QString shown = text.left(budget + 1);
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
    const bool more = start + line.textLength() < text.size();
    if (last && more) {
      lines << QFontMetrics(font).elidedText(shown.mid(start), Qt::ElideRight, width);
    } else {
      lines << shown.mid(start, line.textLength()).trimmed();
    }
  }
  layout.endLayout();
  return lines;
}

}  // namespace tallowmere
