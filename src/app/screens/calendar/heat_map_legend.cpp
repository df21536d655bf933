/*
 * Draws the key to the shades as one row, moving x along from word to squares to word. sizeHint()
 * adds up the same widths and gaps that paintEvent() walks through, so a change to one must be
 * made in the other.
 */
#include "app/screens/calendar/heat_map_legend.h"

#include "app/screens/calendar/heat_map_colors.h"

#include <QPainter>

namespace tallowmere {

namespace {

constexpr int kSquare = 11;
constexpr int kGap = 3;

}  // namespace

HeatMapLegend::HeatMapLegend(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("Shades from less to more writing"));
  QFont small = font();
  small.setPixelSize(11);
  setFont(small);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HeatMapLegend::sizeHint() const {
  const QFontMetrics metrics(font());
  // The two sixes are the gaps between the words and the squares. The last square has no kGap
  // after it, so five squares take 5 * 14 - 3 = 67 pixels.
  const int width = metrics.horizontalAdvance(QStringLiteral("Less")) +
                    metrics.horizontalAdvance(QStringLiteral("More")) + 2 * 6 +
                    heatMapColors::kLevels * (kSquare + kGap) - kGap;
  return {width, std::max(metrics.height(), kSquare)};
}

void HeatMapLegend::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics metrics(font());
  painter.setPen(QColor(0xBD, 0xBD, 0xBD));
  int x = 0;
  const auto word = [&](const QString& text) {
    // Set for each word, because the squares are drawn with no pen and "More" comes after them.
    painter.setPen(QColor(0xBD, 0xBD, 0xBD));
    painter.drawText(QRect(x, 0, metrics.horizontalAdvance(text), height()), Qt::AlignVCenter,
                     text);
    x += metrics.horizontalAdvance(text) + 6;
  };
  word(QStringLiteral("Less"));
  const int top = (height() - kSquare) / 2;
  painter.setPen(Qt::NoPen);
  for (int level = 0; level < heatMapColors::kLevels; ++level) {
    painter.setBrush(heatMapColors::shade(level));
    painter.drawRoundedRect(QRectF(x, top, kSquare, kSquare), 2, 2);
    x += kSquare + kGap;
  }
  // The loop has left x kGap past the last square; this widens that to the 6 pixels that follow
  // "Less".
  x += 6 - kGap;
  word(QStringLiteral("More"));
}

}  // namespace tallowmere
