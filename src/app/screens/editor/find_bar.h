#pragma once

#include "app/app_export.h"

#include <QList>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTextEdit;

namespace tallowmere {

// Search in the document: a field, the match count, previous and next, and
// match case. Every match is highlighted in the view; the current one is
// selected. Enter and F3 go to the next match, Shift+Enter and Shift+F3 to
// the previous one; Escape closes the bar.
class APP_EXPORT FindBar : public QWidget {
  Q_OBJECT
 public:
  // Matches beyond this many are not highlighted (the count says so).
  static constexpr int kMaxMatches = 10000;

  explicit FindBar(QTextEdit* view, QWidget* parent = nullptr);

  // Shows the bar with the field focused, prefilled from the selection.
  void openBar();
  void closeBar();
  void findNext();
  void findPrevious();

  QLineEdit* field() const { return field_; }
  QCheckBox* matchCase() const { return matchCase_; }
  QString countText() const;
  int matchCount() const { return static_cast<int>(matches_.size()); }
  int currentMatch() const { return current_; }  // -1 when none

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void search();
  void select(int index);
  void highlight();

  QTextEdit* view_;
  QLineEdit* field_;
  QLabel* count_;
  QCheckBox* matchCase_;
  QList<QTextCursor> matches_;
  int current_ = -1;
  bool capped_ = false;
  QTimer researchTimer_;
};

}  // namespace tallowmere
