#include "app/engine/game_view.h"

#include "app/engine/rect_by_rect.h"
#include "app/event_loop.h"
#include "app/platform/window_visibility.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWindow>

namespace tallowmere::engine {

GameView::GameView(std::unique_ptr<Game> game, QWidget* parent)
    : QWidget(parent), _game(std::move(game)) {
  // The view paints every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  _timer.setTimerType(Qt::PreciseTimer);
  _timer.setInterval(kFrameIntervalMs);
  connect(&_timer, &QTimer::timeout, this, &GameView::_frame);
  if (_game) _game->setSize(size());
}

GameView::~GameView() {
  _timer.stop();
  _game.reset();
}

void GameView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!_game) return;
  _game->setSize(size());
  _watchWindow();
  // The first frame after a pause measures from now, not from the pause.
  _clock.start();
  _lastFrameNs = 0;
  _timer.start();
}

void GameView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _timer.stop();
}

void GameView::_watchWindow() {
  QWindow* handle = window()->windowHandle();
  if (_visibility && _visibility->window() == handle) return;
  _visibility.reset();
  if (!handle) {
    _setExposed(true);
    return;
  }
  _visibility = std::make_unique<WindowVisibility>(handle);
  connect(_visibility.get(), &WindowVisibility::seenChanged, this, &GameView::_setExposed);
  _setExposed(_visibility->isSeen());
}

void GameView::_setExposed(bool exposed) {
  if (exposed == _exposed) return;
  _exposed = exposed;
  // What changed meanwhile was not drawn.
  if (_exposed) update();
  emit paintingChanged(_exposed);
}

void GameView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_game) _game->setSize(event->size());
}

void GameView::paintEvent(QPaintEvent* event) {
  // Each changed rectangle on its own; drawing outside it is cheap.
  QPainter painter(this);
  const QColor background = _game ? _game->backgroundColor() : QColor(Qt::black);
  paintRectByRect(painter, event->region(), [&](const QRect& rect) {
    painter.fillRect(rect, background);
    if (_game) _game->renderTree(painter, rect);
  });
}

void GameView::_frame() {
  const qint64 now = _clock.nsecsElapsed();
  const double dt = static_cast<double>(now - _lastFrameNs) / 1e9;
  _lastFrameNs = now;
  {
    // The model's notification of this frame runs as the frame ends.
    DeferredCallBatch batch;
    _game->update(dt);
  }
  // Repaint only where the picture changed (sprite frames step every 0.12 s;
  // bars and texts move only with the fight): a bar that grew by a pixel
  // redraws a strip, not the scene.
  // Nothing is drawn where nobody sees it; the changes are taken all the
  // same, and the whole view is drawn once it is exposed again.
  const QRegion changed = _game->takeChanges();
  if (!changed.isEmpty() && _exposed) update(changed);
}

}  // namespace tallowmere::engine
