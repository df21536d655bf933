#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class QSettings;

// Where the main window goes: the place it had when it last closed, when
// that place is still on a connected screen, otherwise a first place.
struct WindowPlace {
  QRect frame;  // the normal (not maximised) geometry, without the frame
  bool maximized = false;
  QString screen;  // the name of the screen it was on

  bool operator==(const WindowPlace&) const = default;

  // The place saved by the last run, if any.
  static std::optional<WindowPlace> load(QSettings& settings);
  void save(QSettings& settings) const;
};

// A connected screen: its name and the area windows may use.
struct ScreenArea {
  QString name;
  QRect available;
};

// The place to open the window at. A remembered place is kept on its screen
// (or the screen holding most of it when that one's name changed), clamped
// so the window fits and lies inside the screen's area; a place on no
// connected screen is forgotten. The first place is firstSize, never larger
// than the screen, centred on the primary screen (the first of screens).
WindowPlace placeWindow(const std::optional<WindowPlace>& remembered,
                        const QList<ScreenArea>& screens, QSize firstSize);

// The window's geometry (without the frame) once the window manager has
// framed it: moved, and shrunk if need be, so that the frame (the geometry
// plus `frame`, the title bar and borders) lies inside `available`.
QRect fitFrame(const QRect& geometry, const QMargins& frame, const QRect& available);
