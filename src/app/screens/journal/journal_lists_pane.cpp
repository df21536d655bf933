/*
 * Stacks three pages, for loading, error and list, and switches between them. The constructor
 * builds them all once, so the show methods just change the current index and state reads it back.
 * The list page owns its view and, through it, the model.
 */
#include "app/screens/journal/journal_lists_pane.h"

#include "app/screens/journal/journal_items_view.h"
#include "app/widgets/busy_indicator.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowmere {

namespace {
// The values are page indexes, so they must keep the order of the addWidget calls in the
// constructor.
enum Page { kLoading, kError, kList };
}  // namespace

JournalListsPane::JournalListsPane(QList<JournalItemsModel::Section> sections, QWidget* parent)
    : QStackedWidget(parent) {
  auto* busyPage = new QWidget(this);
  auto* busyLayout = new QVBoxLayout(busyPage);
  auto* busy = new BusyIndicator(busyPage);
  busy->setObjectName(QStringLiteral("listsBusy"));
  busyLayout->addWidget(busy, 0, Qt::AlignCenter);
  addWidget(busyPage);

  auto* errorPage = new QWidget(this);
  auto* errorLayout = new QVBoxLayout(errorPage);
  errorLayout->addStretch(1);
  error_ = new QLabel(errorPage);
  error_->setObjectName(QStringLiteral("listsError"));
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  // Shows the reason literally; markup characters in it are not interpreted.
  error_->setTextFormat(Qt::PlainText);
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  error_->setMargin(16);
  errorLayout->addWidget(error_);
  retry_ = new QPushButton(QStringLiteral("Try Again"), errorPage);
  retry_->setObjectName(QStringLiteral("retryButton"));
  errorLayout->addWidget(retry_, 0, Qt::AlignCenter);
  errorLayout->addStretch(1);
  connect(retry_, &QPushButton::clicked, this, &JournalListsPane::retryRequested);
  addWidget(errorPage);

  QStringList names;
  // Gathered before the sections are moved into the model below. Both sections together give the
  // accessible name "Tasks and Entries".
  for (JournalItemsModel::Section section : sections) names << JournalItemsModel::sectionName(section);
  view_ = new JournalItemsView(new JournalItemsModel(std::move(sections)), this);
  view_->setAccessibleName(names.join(QStringLiteral(" and ")));
  addWidget(view_);
}

JournalItemsModel* JournalListsPane::model() const { return view_->itemsModel(); }

// A new pane reports Loading, because a stacked widget makes its first added page current.
JournalListsPane::State JournalListsPane::state() const {
  switch (currentIndex()) {
    case kLoading:
      return State::Loading;
    case kError:
      return State::Error;
    default:
      return State::List;
  }
}

QString JournalListsPane::errorText() const { return error_->text(); }

void JournalListsPane::showLoading() { setCurrentIndex(kLoading); }

// The text is set before the page appears. It stays in the label afterwards, so errorText still
// returns the last reason once another page is shown.
void JournalListsPane::showError(const QString& text) {
  error_->setText(text);
  setCurrentIndex(kError);
}

void JournalListsPane::showList() { setCurrentIndex(kList); }

}  // namespace tallowmere
