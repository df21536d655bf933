/*
 * Measures and paints plain text through QTextLayout instead of QLabel's own wrapping. The size
 * hints, the line list and painting all go through layoutText, after margins are taken off the
 * width, so the height asked for fits the lines drawn. No layout is kept between calls.
 */
#include "app/widgets/wrapping_label.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace tallowmere {

namespace {
constexpr int kPreferredWidth = 480;
}  // namespace

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int WrappingLabel::layoutText(QTextLayout& layout, int width) const {
  QString shown = text();
  // QTextLayout breaks lines at U+2028, not at '\n'. One character replaces one, so positions in
  // the text stay the same.
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setText(shown);
  layout.setFont(font());
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // Margins can exceed a narrow widget's width; the clamp keeps the line width positive.
    line.setLineWidth(std::max(width, 1));
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  // Rounded up so the last line is not cut: 28.8 becomes 29.
  return static_cast<int>(std::ceil(y));
}

int WrappingLabel::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const int inner = width - m.left() - m.right() - 2 * margin();
  QTextLayout layout;
  return layoutText(layout, inner) + m.top() + m.bottom() + 2 * margin();
}

QSize WrappingLabel::sizeHint() const {
  const QMargins m = contentsMargins();
  const int extra = m.left() + m.right() + 2 * margin();
  const int natural =
      static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + extra;
  // With no minimum width, a natural width of 700 gives 480 and one of 200 stays 200; a larger
  // minimumWidth() wins over both.
  const int width = std::max(minimumWidth(), std::min(natural, kPreferredWidth));
  return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const {
  const int width = std::max(minimumWidth(), fontMetrics().averageCharWidth() * 8);
  return {width, heightForWidth(width)};
}

QStringList WrappingLabel::lines() const {
  const QMargins m = contentsMargins();
  QTextLayout layout;
  layoutText(layout, width() - m.left() - m.right() - 2 * margin());
  QStringList out;
  // Line positions count in the string the layout holds, so the slices are cut from that one.
  const QString shown = layout.text();
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    out << shown.mid(line.textStart(), line.textLength());
  }
  return out;
}

void WrappingLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  QTextLayout layout;
  layoutText(layout, area.width());
  painter.setPen(palette().color(foregroundRole()));
  layout.draw(&painter, area.topLeft());
}

}  // namespace tallowmere
