/*
 * Wraps items onto lines like words in a paragraph. The free functions work on plain sizes:
 * flowRects() places them, and balancedFlowWidth() looks for a narrower width with the same number
 * of lines. FlowLayout feeds them through doLayout(), which both measures (heightForWidth) and
 * places (setGeometry), so the promised height matches the result. The layout owns its items.
 */
#include "app/widgets/flow_layout.h"

#include <QWidget>

namespace tallowmere {

QList<QRect> flowRects(const QList<QSize>& sizes, int width, int hSpacing, int vSpacing,
                       int* height) {
  QList<QRect> rects;
  rects.reserve(sizes.size());
  int x = 0;
  int y = 0;
  int lineHeight = 0;
  for (QSize size : sizes) {
    // Never wider than a line: what does not fit is made narrower.
    if (width > 0) size.setWidth(std::min(size.width(), width));
    // With widths 50, 40 and 30, spacing 6 and a line of 100, the second item ends at 96 and fits;
    // the third would end at 132 and wraps. The test for x > 0 keeps the first item of a line from
    // leaving an empty line above it.
    if (x > 0 && x + size.width() > width) {
      x = 0;
      y += lineHeight + vSpacing;
      lineHeight = 0;
    }
    rects.append(QRect(QPoint(x, y), size));
    x += size.width() + hSpacing;
    lineHeight = std::max(lineHeight, size.height());
  }
  if (height) *height = sizes.isEmpty() ? 0 : y + lineHeight;
  return rects;
}

namespace {

// Must wrap by the same rule as flowRects(), or the balanced width would yield a different number
// of lines there.
int lineCount(const QList<QSize>& sizes, int width, int hSpacing) {
  int lines = sizes.isEmpty() ? 0 : 1;
  int x = 0;
  for (const QSize& size : sizes) {
    const int w = std::min(size.width(), width);
    if (x > 0 && x + w > width) {
      ++lines;
      x = 0;
    }
    x += w + hSpacing;
  }
  return lines;
}

}  // namespace

int balancedFlowWidth(const QList<QSize>& sizes, int width, int hSpacing) {
  if (width <= 0 || sizes.isEmpty()) return width;
  const int lines = lineCount(sizes, width, hSpacing);
  if (lines <= 1) return width;
  int widest = 0;
  for (const QSize& size : sizes) widest = std::max(widest, size.width());
  // Fewer lines never come with less width: the narrowest width keeping the
  // count is found by halving.
  int low = std::min(widest, width);
  int high = width;
  // At every step high keeps the line count. Four items of 40 with spacing 6 in 140 wrap as 3 + 1;
  // the search ends at 86, the narrowest width that still gives two lines, now 2 + 2.
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (lineCount(sizes, middle, hSpacing) <= lines) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return high;
}

namespace {

// Moves each line of rects (those sharing a top) to the middle of the width,
// and each rect to the middle of its line's height.
void centerLines(QList<QRect>& rects, int width) {
  for (qsizetype start = 0; start < rects.size();) {
    qsizetype end = start;
    int lineHeight = 0;
    // The whole line is scanned before any of its rects moves, because moving them changes the
    // tops compared here.
    while (end < rects.size() && rects[end].top() == rects[start].top()) {
      lineHeight = std::max(lineHeight, rects[end].height());
      ++end;
    }
    // right() is the last pixel inside, hence the + 1: a line ending at pixel 85 in a width of 140
    // moves by (140 - 86) / 2 = 27.
    const int dx = std::max(0, (width - (rects[end - 1].right() + 1)) / 2);
    for (qsizetype i = start; i < end; ++i) {
      rects[i].translate(dx, (lineHeight - rects[i].height()) / 2);
    }
    start = end;
  }
}

}  // namespace

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
  QSize size;
  // Wide enough for the widest item and tall enough for one line only; the height of several lines
  // comes from heightForWidth().
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  doLayout(rect, true);
}

void FlowLayout::clear() {
  while (QLayoutItem* item = takeAt(0)) {
    // A layout item does not own its widget, so both are deleted; for an item without a widget the
    // first delete does nothing.
    delete item->widget();
    delete item;
  }
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  QList<QSize> sizes;
  QList<QLayoutItem*> visible;
  for (QLayoutItem* item : items_) {
    // Hidden widgets leave no gap. isHidden() is used because widgets merely waiting for their
    // parent to appear must still count when the height is first asked for.
    if (item->widget() && item->widget()->isHidden()) continue;
    sizes.append(item->sizeHint());
    visible.append(item);
  }
  int height = 0;
  const int width =
      balanced_ ? balancedFlowWidth(sizes, area.width(), hSpacing_) : area.width();
  QList<QRect> rects = flowRects(sizes, width, hSpacing_, vSpacing_, &height);
  // Lines are centred in the full width even when they were wrapped at the narrower balanced one.
  // Measuring skips this, as it does not alter the height.
  if (apply && centered_) centerLines(rects, area.width());
  if (apply) {
    for (int i = 0; i < visible.size(); ++i)
      visible[i]->setGeometry(rects[i].translated(area.topLeft()));
  }
  const QMargins m = contentsMargins();
  return height + m.top() + m.bottom();
}

}  // namespace tallowmere
