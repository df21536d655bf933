#pragma once

#include "app/app_export.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace tallowmere {

// Whether a window can be seen at all: exposed (shown, not minimised, not on
// another virtual desktop) and, under X11, not fully covered by other
// windows. Qt's exposure does not follow covering under X11, so there the
// window's visibility notifications from the X server are watched as well.
class APP_EXPORT WindowVisibility : public QObject {
  Q_OBJECT
 public:
  explicit WindowVisibility(QWindow* window, QObject* parent = nullptr);
  ~WindowVisibility() override;

  QWindow* window() const { return window_; }
  bool isSeen() const;

 signals:
  void seenChanged(bool seen);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class X11Watch;

  void update();

  QPointer<QWindow> window_;
  std::unique_ptr<X11Watch> x11_;
  bool covered_ = false;
  bool seen_ = false;
};

}  // namespace tallowmere
