/*
 * Computes window rectangles from saved settings and screen areas without touching a window.
 * Loading and saving share three keys. Placing turns a loaded place, or none, into a start
 * position; fitting corrects a geometry once the frame's margins are known. Both use one clamping
 * helper.
 */
#include "window_place.h"

#include <QSettings>

namespace {

const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kMaximizedKey = QStringLiteral("window/maximized");
const QString kScreenKey = QStringLiteral("window/screen");

// Widened before multiplying so large areas don't overflow; rectangles that don't overlap
// intersect to an empty one, counted as 0.
qint64 area(const QRect& rect) { return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height(); }

// The rectangle moved (and shrunk if need be) to lie inside bounds.
QRect clampInto(QRect rect, const QRect& bounds) {
  // Size first, since the moves assume it fits. With bounds from 0 to 1919, a width of 800 at x
  // 1800 has its right edge at 2599 and moves to x 1120.
  rect.setSize(rect.size().boundedTo(bounds.size()));
  if (rect.right() > bounds.right()) rect.moveRight(bounds.right());
  if (rect.bottom() > bounds.bottom()) rect.moveBottom(bounds.bottom());
  if (rect.left() < bounds.left()) rect.moveLeft(bounds.left());
  if (rect.top() < bounds.top()) rect.moveTop(bounds.top());
  return rect;
}

}  // namespace

QRect fitFrame(const QRect& geometry, const QMargins& frame, const QRect& available) {
  return clampInto(geometry, available.marginsRemoved(frame));
}

std::optional<WindowPlace> WindowPlace::load(QSettings& settings) {
  const QRect frame = settings.value(kGeometryKey).toRect();
  // A missing key reads as a null rectangle, which is invalid too.
  if (!frame.isValid()) return std::nullopt;
  return WindowPlace{frame, settings.value(kMaximizedKey, false).toBool(),
                     settings.value(kScreenKey).toString()};
}

void WindowPlace::save(QSettings& settings) const {
  settings.setValue(kGeometryKey, frame);
  settings.setValue(kMaximizedKey, maximized);
  settings.setValue(kScreenKey, screen);
}

WindowPlace placeWindow(const std::optional<WindowPlace>& remembered,
                        const QList<ScreenArea>& screens, QSize firstSize) {
  if (screens.isEmpty()) {
    return remembered.value_or(WindowPlace{QRect(QPoint(0, 0), firstSize), false, QString()});
  }
  if (remembered && remembered->frame.isValid()) {
    const ScreenArea* home = nullptr;
    for (const ScreenArea& screen : screens) {
      // The name alone isn't enough: screens may have been rearranged away from the saved frame.
      if (screen.name == remembered->screen && screen.available.intersects(remembered->frame)) {
        home = &screen;
      }
    }
    // Screen names can change between sessions (another port, another
    // driver): then the screen that shows most of the window.
    if (!home) {
      // Starting at 0 with a strict comparison rules out screens showing nothing; on a tie the
      // earlier one wins.
      qint64 best = 0;
      for (const ScreenArea& screen : screens) {
        const qint64 shown = area(screen.available.intersected(remembered->frame));
        if (shown > best) {
          best = shown;
          home = &screen;
        }
      }
    }
    if (home) {
      return WindowPlace{clampInto(remembered->frame, home->available), remembered->maximized,
                         home->name};
    }
  }
  const ScreenArea& primary = screens.first();
  QRect frame(QPoint(0, 0), firstSize.boundedTo(primary.available.size()));
  frame.moveCenter(primary.available.center());
  return WindowPlace{frame, false, primary.name};
}
