#pragma once

#include "app/app_export.h"

#include <QListView>

namespace tallowmere {

// The list of results. The keyboard moves between results only, past the
// journal headings; Enter or a click asks to open one. Up from the first
// result, or Escape, hands the keyboard back (to the search field); other
// typing goes there too.
class APP_EXPORT SearchResultsView : public QListView {
  Q_OBJECT
 public:
  explicit SearchResultsView(QWidget* parent = nullptr);

  // Makes the first result current and takes the focus.
  void enterFromAbove();

 signals:
  void openRequested(int row);
  void leftAtTop();
  void typed(QKeyEvent* event);

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool isResult(int row) const;
  QModelIndex stepFrom(int row, int direction) const;
};

}  // namespace tallowmere
