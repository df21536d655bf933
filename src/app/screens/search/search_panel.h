#pragma once

#include "app/app_export.h"
#include "app/data/search_status.h"
#include "core/search/search_hit.h"

#include <QDate>
#include <QFrame>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace tallowmere {

class SearchResultsModel;
class SearchResultsView;

// What the search shows below the home screen's header while a search is
// typed: the tag and date filters, how the index stands, and the results
// grouped by journal (or why there are none).
class APP_EXPORT SearchPanel : public QFrame {
  Q_OBJECT
 public:
  enum class DateRange { Any, ThisWeek, ThisMonth, ThisYear };

  explicit SearchPanel(QWidget* parent = nullptr);

  QComboBox* tagFilter() const { return tagFilter_; }
  QComboBox* dateFilter() const { return dateFilter_; }
  SearchResultsView* results() const { return view_; }
  SearchResultsModel* model() const { return model_; }
  QProgressBar* progressBar() const { return progress_; }
  QPushButton* retryButton() const { return retry_; }
  // The index's state line, and the text shown in place of results.
  QString statusText() const;
  QString message() const;
  bool showsResults() const;

  // The known tag names; the chosen one stays chosen while it is known.
  void setKnownTags(const QStringList& tags);
  std::optional<std::string> tag() const;
  // The first creation-time text inside the chosen range, or none.
  std::optional<std::string> since(const QDate& today) const;
  static std::optional<std::string> rangeStart(DateRange range, const QDate& today,
                                               Qt::DayOfWeek firstDayOfWeek);

  void showSearching();
  void showHits(std::vector<search::SearchHit> hits, const QString& text, bool hasWords);
  void showError(const QString& error);
  void showIndexStatus(SearchStatus::State state, double progress, const QString& problem);

 signals:
  void filtersChanged();
  void retryRequested();

 private:
  void showMessage(const QString& text);

  QComboBox* tagFilter_;
  QComboBox* dateFilter_;
  QLabel* count_;
  QWidget* statusRow_;
  QLabel* status_;
  QProgressBar* progress_;
  QPushButton* retry_;
  QStackedWidget* body_;
  QLabel* message_;
  SearchResultsView* view_;
  SearchResultsModel* model_;
  SearchStatus::State indexState_ = SearchStatus::State::Unknown;
};

}  // namespace tallowmere
