/*
 * Lays out the filters, the index status line and a stack of two pages, the result list and a
 * message, and switches between them as searches report. The show methods decide the page, the
 * count label and what is announced, while the filters are read back through tag() and since().
 * The last index state is kept, because it changes what an empty result says. Filter changes and
 * the retry button only emit signals; the panel starts no search itself.
 */
#include "app/screens/search/search_panel.h"

#include "app/screens/search/search_result_delegate.h"
#include "app/screens/search/search_results_model.h"
#include "app/screens/search/search_results_view.h"
#include "app/widgets/accessible_events.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tallowmere {

namespace {

// The ampersand in the text makes a shortcut, such as Alt+T for "&Tag:", and it reaches the combo
// box only through the buddy.
QLabel* filterLabel(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  label->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
  return label;
}

}  // namespace

SearchPanel::SearchPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("searchPanel"));
  setAutoFillBackground(true);
  setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->setSpacing(6);

  auto* filters = new QHBoxLayout();
  filters->setContentsMargins(16, 0, 16, 0);
  tagFilter_ = new QComboBox(this);
  tagFilter_->setObjectName(QStringLiteral("searchTagFilter"));
  tagFilter_->setAccessibleName(QStringLiteral("Tag"));
  // Index 0 stands for no filter; tag(), setKnownTags() and showHits() all test for an index above
  // 0.
  tagFilter_->addItem(QStringLiteral("All tags"));
  tagFilter_->setMinimumContentsLength(12);
  tagFilter_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  dateFilter_ = new QComboBox(this);
  dateFilter_->setObjectName(QStringLiteral("searchDateFilter"));
  dateFilter_->setAccessibleName(QStringLiteral("Date"));
  // The order must match DateRange, since since() casts the index straight to it.
  dateFilter_->addItems({QStringLiteral("Any time"), QStringLiteral("This week"),
                         QStringLiteral("This month"), QStringLiteral("This year")});
  filters->addWidget(filterLabel(QStringLiteral("&Tag:"), tagFilter_, this));
  filters->addWidget(tagFilter_);
  filters->addSpacing(12);
  filters->addWidget(filterLabel(QStringLiteral("&Date:"), dateFilter_, this));
  filters->addWidget(dateFilter_);
  filters->addStretch(1);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("searchCount"));
  count_->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
  // Said as the results come, while the focus stays in the field.
  markLive(count_);
  filters->addWidget(count_);
  layout->addLayout(filters);
  connect(tagFilter_, &QComboBox::currentIndexChanged, this, &SearchPanel::filtersChanged);
  connect(dateFilter_, &QComboBox::currentIndexChanged, this, &SearchPanel::filtersChanged);

  statusRow_ = new QWidget(this);
  statusRow_->setObjectName(QStringLiteral("searchStatusRow"));
  auto* statusLayout = new QHBoxLayout(statusRow_);
  statusLayout->setContentsMargins(16, 0, 16, 0);
  status_ = new QLabel(statusRow_);
  status_->setObjectName(QStringLiteral("searchStatus"));
  status_->setWordWrap(true);
  status_->setTextFormat(Qt::PlainText);
  status_->setStyleSheet(QStringLiteral("color: #FFCC80;"));
  statusLayout->addWidget(status_, 1);
  progress_ = new QProgressBar(statusRow_);
  progress_->setObjectName(QStringLiteral("searchProgress"));
  progress_->setRange(0, 100);
  progress_->setTextVisible(false);
  progress_->setAccessibleName(QStringLiteral("Search index"));
  progress_->setFixedSize(120, 6);
  statusLayout->addWidget(progress_);
  retry_ = new QPushButton(QStringLiteral("Try Again"), statusRow_);
  retry_->setObjectName(QStringLiteral("searchRetry"));
  connect(retry_, &QPushButton::clicked, this, &SearchPanel::retryRequested);
  statusLayout->addWidget(retry_);
  statusRow_->hide();
  layout->addWidget(statusRow_);

  body_ = new QStackedWidget(this);
  view_ = new SearchResultsView(body_);
  model_ = new SearchResultsModel(view_);
  view_->setModel(model_);
  view_->setItemDelegate(new SearchResultDelegate(view_));
  body_->addWidget(view_);
  message_ = new QLabel(body_);
  message_->setObjectName(QStringLiteral("searchMessage"));
  message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  message_->setWordWrap(true);
  message_->setTextFormat(Qt::PlainText);
  message_->setMargin(24);
  message_->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 15px;"));
  markLive(message_);
  body_->addWidget(message_);
  layout->addWidget(body_, 1);
}

// isHidden() looks at the row's own state, so the text is reported even while the panel as a whole
// is not on screen.
QString SearchPanel::statusText() const { return statusRow_->isHidden() ? QString() : status_->text(); }

QString SearchPanel::message() const { return showsResults() ? QString() : message_->text(); }

bool SearchPanel::showsResults() const { return body_->currentWidget() == view_; }

// Rebuilds the list behind the fixed first item and finds the choice again by its text, as its
// index may have moved. With "work" chosen, the names "home" and "work" select index 2; "home"
// alone falls back to index 0.
void SearchPanel::setKnownTags(const QStringList& tags) {
  const QString chosen = tagFilter_->currentIndex() > 0 ? tagFilter_->currentText() : QString();
  // Removing and adding items changes the current index, and each change would otherwise emit
  // filtersChanged and start a search.
  QSignalBlocker quiet(tagFilter_);
  while (tagFilter_->count() > 1) tagFilter_->removeItem(1);
  tagFilter_->addItems(tags);
  const int again = chosen.isEmpty() ? -1 : tagFilter_->findText(chosen, Qt::MatchExactly);
  tagFilter_->setCurrentIndex(again > 0 ? again : 0);
  // The blocker silences the combo box, not the panel, so losing the chosen tag is still reported,
  // once.
  if (!chosen.isEmpty() && again <= 0) emit filtersChanged();
}

std::optional<std::string> SearchPanel::tag() const {
  if (tagFilter_->currentIndex() <= 0) return std::nullopt;
  return tagFilter_->currentText().toStdString();
}

// Gives the midnight that opens the range, in a year-first, zero-padded form whose text order is
// also its time order.
std::optional<std::string> SearchPanel::rangeStart(DateRange range, const QDate& today,
                                                   Qt::DayOfWeek firstDayOfWeek) {
  QDate start;
  switch (range) {
    case DateRange::ThisWeek:
      // Steps back to the latest first day of the week, today included. On a Wednesday (3) with
      // Sunday (7) first, (3 - 7 + 7) % 7 is 3 days back; with Monday (1) first it is 9 % 7, so 2.
      // Adding 7 keeps the remainder from going negative.
      start = today.addDays(-((today.dayOfWeek() - firstDayOfWeek + 7) % 7));
      break;
    case DateRange::ThisMonth:
      start = QDate(today.year(), today.month(), 1);
      break;
    case DateRange::ThisYear:
      start = QDate(today.year(), 1, 1);
      break;
    default:
      // Any has no lower bound.
      return std::nullopt;
  }
  // Creation times are local-time texts, compared as text.
  return start.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "T00:00:00.000";
}

std::optional<std::string> SearchPanel::since(const QDate& today) const {
  return rangeStart(static_cast<DateRange>(dateFilter_->currentIndex()), today,
                    QLocale().firstDayOfWeek());
}

// Clears the count as well, so that no number of results stands beside a message.
void SearchPanel::showMessage(const QString& text) {
  message_->setText(text);
  body_->setCurrentWidget(message_);
  count_->clear();
}

// Results already on show stay while a newer search runs, which spares the list a flicker at each
// pause in the typing.
void SearchPanel::showSearching() {
  if (!showsResults() || model_->rowCount() == 0) showMessage(QStringLiteral("Searching\u2026"));
}

void SearchPanel::showHits(std::vector<search::SearchHit> hits, const QString& text,
                           bool hasWords) {
  // Taken before the move, after which the vector's size can no longer be relied on.
  const size_t count = hits.size();
  model_->setHits(std::move(hits));
  // Comes first, because a text without words would otherwise be reported as having no results.
  if (!hasWords) {
    showMessage(QStringLiteral("Type a word to search for."));
  } else if (count == 0 && indexState_ == SearchStatus::State::Unavailable) {
    showMessage(QString());  // the status line above says why
  } else if (count == 0) {
    const bool filtered = tagFilter_->currentIndex() > 0 || dateFilter_->currentIndex() > 0;
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a "%2" typed by the user would be taken for a place to fill.
    showMessage(QStringLiteral("No results for \u201C%1\u201D%2")
                    .arg(text.trimmed(), filtered ? QStringLiteral(" with these filters")
                                                  : QString()));
    announce(message_);
  } else {
    body_->setCurrentWidget(view_);
    count_->setText(count == 1 ? QStringLiteral("1 result")
                               : QStringLiteral("%1 results").arg(count));
    // The list may still be scrolled from the earlier results.
    view_->scrollToTop();
    announce(count_);
  }
}

// Emptying the model also makes the next showSearching() show its message instead of old rows.
void SearchPanel::showError(const QString& error) {
  model_->clear();
  showMessage(QStringLiteral("Search failed: ") + error);
}

void SearchPanel::showIndexStatus(SearchStatus::State state, double progress,
                                  const QString& problem) {
  // Kept for showHits(), which leaves its message blank when the index is unavailable.
  indexState_ = state;
  switch (state) {
    case SearchStatus::State::Building:
      // Progress is a fraction from 0 to 1 and is cut, not rounded: 0.426 shows as 42%.
      status_->setText(QStringLiteral("Building the search index\u2026 %1% (results may be incomplete)")
                           .arg(static_cast<int>(progress * 100)));
      progress_->setValue(static_cast<int>(progress * 100));
      progress_->show();
      retry_->hide();
      statusRow_->show();
      break;
    case SearchStatus::State::Unavailable: {
      QString reason = problem.trimmed();
      // Ends the reason with a full stop before the next sentence: "Disk full" and "Disk full."
      // both give "Disk full."
      if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
      status_->setText(QStringLiteral("Search is unavailable. %1 Your journals are not affected.")
                           .arg(reason));
      progress_->hide();
      retry_->show();
      statusRow_->show();
      break;
    }
    // Every other state, Ready among them, needs no status line.
    default:
      statusRow_->hide();
  }
}

}  // namespace tallowmere
