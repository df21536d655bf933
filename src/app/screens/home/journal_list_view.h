#pragma once

#include "app/app_export.h"

#include <QListView>

namespace tallowmere {

// The home screen's journal list. A click on an item, or Enter on the
// focused one, asks to open it; the "more" button, a right click and the
// menu key ask for its options.
class APP_EXPORT JournalListView : public QListView {
  Q_OBJECT
 public:
  explicit JournalListView(QWidget* parent = nullptr);

 signals:
  void openRequested(const QModelIndex& index);
  void optionsRequested(const QModelIndex& index, const QPoint& globalPos);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QPersistentModelIndex pressed_;
};

}  // namespace tallowmere
