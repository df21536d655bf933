#pragma once

#include "app/app_export.h"

#include <QScrollArea>

namespace tallowmere {

// A scroll area that is as tall as its content needs at its width, up to a
// limit, and scrolls vertically beyond it; never sideways: the content always
// gets the area's width. It tells when the content's size changes, so that a
// dialog can grow or shrink with it.
class APP_EXPORT FittingScrollArea : public QScrollArea {
  Q_OBJECT
 public:
  explicit FittingScrollArea(QWidget* content, QWidget* parent = nullptr);

  // The most height the area asks for; content beyond it scrolls.
  void setHeightLimit(int limit);
  int heightLimit() const { return limit_; }
  // The height the content needs at this width of the area.
  int contentHeightForWidth(int width) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The content's size needs have changed (queued; several changes report once).
  void contentResized();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The area's width for a content of this width.
  int withScrollBar(int contentWidth) const;

  int limit_ = QWIDGETSIZE_MAX;
  bool reportQueued_ = false;
};

}  // namespace tallowmere
