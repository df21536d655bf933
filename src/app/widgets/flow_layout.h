#pragma once

#include "app/app_export.h"

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

namespace tallowmere {

// Places items left to right, wrapping onto further lines; an item wider
// than `width` gets a line of its own, `width` wide. Returns one rect per
// size, relative to (0, 0); `height` receives the total height.
APP_EXPORT QList<QRect> flowRects(const QList<QSize>& sizes, int width, int hSpacing, int vSpacing,
                                  int* height = nullptr);

// The narrowest width, at most `width`, at which the sizes still take as few
// lines as at `width`: wrapping there fills the lines evenly instead of
// leaving the last one with a lone item.
APP_EXPORT int balancedFlowWidth(const QList<QSize>& sizes, int width, int hSpacing);

// A layout that wraps its widgets onto further lines (for chips). Its height
// depends on its width (heightForWidth); a widget wider than the layout is
// given the layout's width.
class APP_EXPORT FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int hSpacing = 6, int vSpacing = 6);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

  // Deletes every item and its widget.
  void clear();

  // Centres each line in the width, and each item within its line's height.
  void setCentered(bool centered) { centered_ = centered; }
  // Fills the lines evenly (see balancedFlowWidth).
  void setBalanced(bool balanced) { balanced_ = balanced; }

 private:
  int doLayout(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int hSpacing_;
  int vSpacing_;
  bool centered_ = false;
  bool balanced_ = false;
};

}  // namespace tallowmere
