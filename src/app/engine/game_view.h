#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "app/app_export.h"
#include "app/engine/game.h"

namespace tallowmere {
class WindowVisibility;
}

namespace tallowmere::engine {

// Shows a game and drives its frames while the view is visible. A hidden view
// (for example on a screen covered by another one, or in a minimised window)
// stops its timer: a hidden widget's timer would otherwise keep firing and
// keep the CPU busy. A window that is shown but not exposed (fully covered by
// other windows, or on another virtual desktop) goes on running the game's
// frames, but nothing is painted until it is exposed again.
class APP_EXPORT GameView : public QWidget {
  Q_OBJECT

 public:
  // 25 frames per second: the figures' 0.12 s steps fall on every third frame.
  static constexpr int kFrameIntervalMs = 40;

  explicit GameView(std::unique_ptr<Game> game, QWidget* parent = nullptr);
  ~GameView() override;

  Game* game() const { return _game.get(); }
  bool isRunning() const { return _timer.isActive(); }
  // Whether the frames are painted: the view's window can be seen.
  bool isPainting() const { return _exposed; }

  QSize sizeHint() const override { return {320, 180}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width * 9 / 16; }

 signals:
  // The window became seen (true) or unseen (false).
  void paintingChanged(bool painting);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _frame();
  // Follows the exposure of the window the view is in now.
  void _watchWindow();
  void _setExposed(bool exposed);

  std::unique_ptr<Game> _game;
  QTimer _timer;
  QElapsedTimer _clock;
  qint64 _lastFrameNs = 0;
  std::unique_ptr<WindowVisibility> _visibility;
  bool _exposed = true;
};

}  // namespace tallowmere::engine
