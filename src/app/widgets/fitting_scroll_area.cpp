/*
 * Derives the area's size hints from its content, so that layouts give it the content's height up
 * to a limit. The size methods all rest on contentHeightForWidth(), and withScrollBar() widens the
 * area once that height passes the limit. When the content's layout changes, the event filter
 * invalidates the hints at once and emits contentResized() from the event loop.
 */
#include "app/widgets/fitting_scroll_area.h"

#include "app/widgets/scroll_to_focus.h"

#include <QEvent>
#include <QScrollBar>
#include <QTimer>

namespace tallowmere {

FittingScrollArea::FittingScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  // Not a stop of its own for Tab; a focused child is scrolled into view.
  scrollToFocus(this);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setWidget(content);
  content->installEventFilter(this);
}

void FittingScrollArea::setHeightLimit(int limit) {
  if (limit == limit_) return;
  limit_ = limit;
  updateGeometry();
}

int FittingScrollArea::contentHeightForWidth(int width) const {
  const QWidget* content = widget();
  if (!content) return 0;
  const int inner = std::max(0, width - 2 * frameWidth());
  const int wanted = content->hasHeightForWidth() ? content->heightForWidth(inner)
                                                  : content->sizeHint().height();
  // A content of fixed height needs that height, whatever its layout hints.
  return std::min(std::max(wanted, content->minimumHeight()), std::max(content->maximumHeight(), content->minimumHeight()));
}

int FittingScrollArea::heightForWidth(int width) const {
  return std::min(contentHeightForWidth(width), limit_) + 2 * frameWidth();
}

QSize FittingScrollArea::sizeHint() const {
  const QWidget* content = widget();
  int width = content ? std::max(content->sizeHint().width(), content->minimumWidth()) : 0;
  width = std::max(width, minimumWidth());
  return {withScrollBar(width), heightForWidth(withScrollBar(width))};
}

QSize FittingScrollArea::minimumSizeHint() const {
  const QWidget* content = widget();
  const int width =
      content ? std::max(content->minimumSizeHint().width(), content->minimumWidth()) : 0;
  // Short enough to fit any window; the content scrolls.
  const int height = std::min(heightForWidth(withScrollBar(width)), 80);
  return {withScrollBar(width), height};
}

int FittingScrollArea::withScrollBar(int contentWidth) const {
  // The content keeps its width when the scroll bar takes its share.
  int width = contentWidth + 2 * frameWidth();
  // For a limit of 300 and a content 400 tall, the vertical bar's width is added; at 300 or less
  // the width stays as it is.
  if (contentHeightForWidth(width) > limit_) width += verticalScrollBar()->sizeHint().width();
  return width;
}

bool FittingScrollArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    // A burst of layout requests finds the flag set and queues nothing more.
    if (!reportQueued_) {
      reportQueued_ = true;
      QTimer::singleShot(0, this, [this] {
        // Cleared before the signal, so a change that a receiver causes in the content is reported
        // again.
        reportQueued_ = false;
        emit contentResized();
      });
    }
  }
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace tallowmere
