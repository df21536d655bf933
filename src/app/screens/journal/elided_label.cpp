/*
 * Draws wrapped, shortened text, using elidedLines both to reserve height and to paint, so that
 * the two agree for the same width and font.
 */
#include "app/screens/journal/elided_label.h"

#include "app/screens/journal/elided_text.h"
#include "app/widgets/plain_tool_tip.h"

#include <QPainter>

namespace tallowmere {

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), text_(text), maxLines_(maxLines) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag in the policy, layouts would not ask heightForWidth.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAccessibleName(text);
  setToolTip(plainToolTip(text));
}

QStringList ElidedLabel::shownLines() const {
  return elidedLines(text_, font(), width(), maxLines_);
}

int ElidedLabel::heightForWidth(int width) const {
  // Empty text or a width of zero yields no lines, yet the label still keeps the height of one.
  const int lines =
      std::max<int>(1, static_cast<int>(elidedLines(text_, font(), width, maxLines_).size()));
  return lines * fontMetrics().lineSpacing();
}

QSize ElidedLabel::sizeHint() const {
  // Measures at most the first 200 characters, which bounds both the cost and the preferred width
  // for long texts.
  return {fontMetrics().horizontalAdvance(text_.left(200)), fontMetrics().lineSpacing()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, fontMetrics().lineSpacing()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  int y = 0;
  const int step = fontMetrics().lineSpacing();
  for (const QString& line : shownLines()) {
    painter.drawText(QRect(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += step;
  }
}

}  // namespace tallowmere
