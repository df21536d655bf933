#pragma once

#include "app/app_export.h"

#include <QListView>

namespace tallowmere {

// The home screen's journal list. A click on an item, or Enter on the
// focused one, asks to open it; the "more" button, a right click, the menu
// key and Shift+F10 ask for its options. A right click never scrolls the
// list.
class APP_EXPORT JournalListView : public QListView {
  Q_OBJECT
 public:
  explicit JournalListView(QWidget* parent = nullptr);

  // Where the pointer is over the viewport, or an invalid point when it is
  // elsewhere; the delegate lights the "more" button under it.
  QPoint hoverPos() const { return hoverPos_; }

  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 signals:
  void openRequested(const QModelIndex& index);
  // anchor (global): the "more" button's rect, or the 1 x 1 rect of a click.
  void optionsRequested(const QModelIndex& index, const QRect& anchor, bool fromKeyboard);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect moreButtonAt(const QModelIndex& index) const;
  void setHoverPos(const QPoint& pos);
  void requestOptionsFromKeyboard();
  // Gives the rows about to be shown their measured heights (the delegate
  // guesses the others) and lays the list out again if any changed.
  void measureShownRows();

  QPersistentModelIndex pressed_;
  QPoint hoverPos_{-1, -1};
};

}  // namespace tallowmere
