#pragma once

#include "app/app_export.h"
#include "app/screens/journal/journal_items_model.h"

#include <QStackedWidget>

class QLabel;
class QPushButton;

namespace tallowmere {

class JournalItemsView;

// The lists area of one layout: a progress indicator while the journal
// loads, the reason when it could not be loaded, the list otherwise.
class APP_EXPORT JournalListsPane : public QStackedWidget {
  Q_OBJECT
 public:
  enum class State { Loading, Error, List };

  JournalListsPane(QList<JournalItemsModel::Section> sections, QWidget* parent = nullptr);

  JournalItemsView* view() const { return view_; }
  JournalItemsModel* model() const;
  State state() const;
  QString errorText() const;

  void showLoading();
  void showError(const QString& text);
  void showList();

 signals:
  void retryRequested();

 private:
  QLabel* error_;
  QPushButton* retry_;
  JournalItemsView* view_;
};

}  // namespace tallowmere
