#pragma once

#include "app/app_export.h"
#include "app/screens/journal/journal_items_model.h"

#include <QListView>

namespace tallowmere {

// One scrolling list of the journal screen. It turns clicks and keys into
// requests; the screen decides what they do.
//   click on a section's add button, or Enter on its title: addRequested
//   click on a row, Enter on it: openRequested
//   click on a task's check box, Space on a task: toggleRequested
//   "more" button, right click, menu key, Shift+F10: optionsRequested
//   Delete: deleteRequested
class APP_EXPORT JournalItemsView : public QListView {
  Q_OBJECT
 public:
  explicit JournalItemsView(JournalItemsModel* model, QWidget* parent = nullptr);

  JournalItemsModel* itemsModel() const { return model_; }
  // Makes the row current and visible (its section's title when null).
  void focusRow(const QModelIndex& index);

 signals:
  void addRequested(JournalItemsModel::Section section);
  void openRequested(const QModelIndex& index);
  void toggleRequested(const QModelIndex& index, bool checked);
  // anchor (global): the "more" button's rect, or the 1 x 1 rect of a click.
  void optionsRequested(const QModelIndex& index, const QRect& anchor, bool fromKeyboard);
  void deleteRequested(const QModelIndex& index);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

 private:
  bool focusable(const QModelIndex& index) const;
  void requestOptionsFromKeyboard(const QModelIndex& index);
  QRect moreButtonAt(const QModelIndex& index) const;
  JournalItemsModel::RowKind kindAt(const QModelIndex& index) const;

  JournalItemsModel* model_;
  QPersistentModelIndex pressed_;
};

}  // namespace tallowmere
