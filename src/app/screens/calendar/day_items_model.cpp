/*
 * Presents a day's entries and completed tasks as one flat list, with a heading row before each
 * group that is not empty. The functions entry, task and tasksHeading translate a row into a place
 * in the two groups, and kind, data and flags build on them. rowCount counts the same layout by
 * itself and must change together with them.
 */
#include "app/screens/calendar/day_items_model.h"

#include "app/screens/calendar/calendar_texts.h"

namespace tallowmere {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

QString journalName(const std::string& title) {
  return title.empty() ? QStringLiteral("a journal that no longer exists") : text(title);
}

// "Garden · 08:15"
QString detail(const std::string& journal, const QString& time) {
  QString line = journalName(journal);
  if (!time.isEmpty()) line += QStringLiteral(" \u00B7 ") + time;
  return line;
}

}  // namespace

DayItemsModel::DayItemsModel(QObject* parent) : QAbstractListModel(parent) {}

void DayItemsModel::setItems(calendar::DayItems items) {
  // The items must change between the two reset calls, so that views drop their old rows and
  // indexes.
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

// With 3 entries and 2 tasks, row 0 is a heading, rows 1 to 3 are entries, row 4 is this heading
// and rows 5 and 6 are tasks. Without entries it is row 0, without tasks -1.
int DayItemsModel::tasksHeading() const {
  if (items_.tasks.empty()) return -1;
  return items_.entries.empty() ? 0 : static_cast<int>(items_.entries.size()) + 1;
}

DayItemsModel::Kind DayItemsModel::kind(int row) const {
  if (entry(row)) return Kind::Entry;
  if (task(row)) return Kind::Task;
  return Kind::Heading;
}

// Null when the row is not an entry. The pointer leads into items_ and is good only until the next
// setItems.
const calendar::DayItem* DayItemsModel::entry(int row) const {
  const int i = row - entriesStart();
  if (items_.entries.empty() || i < 0 || i >= static_cast<int>(items_.entries.size()))
    return nullptr;
  return &items_.entries[i];
}

const calendar::DayItem* DayItemsModel::task(int row) const {
  const int heading = tasksHeading();
  const int i = row - heading - 1;
  if (heading < 0 || i < 0 || i >= static_cast<int>(items_.tasks.size())) return nullptr;
  return &items_.tasks[i];
}

int DayItemsModel::rowCount(const QModelIndex& parent) const {
  // A list has no rows below its rows.
  if (parent.isValid()) return 0;
  int rows = 0;
  if (!items_.entries.empty()) rows += 1 + static_cast<int>(items_.entries.size());
  if (!items_.tasks.empty()) rows += 1 + static_cast<int>(items_.tasks.size());
  return rows;
}

QVariant DayItemsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row();
  QString title;
  QString more;
  if (const calendar::DayItem* e = entry(row)) {
    title = e->text.empty() ? QStringLiteral("Untitled entry") : text(e->text);
    more = detail(e->journalTitle, calendarTexts::timeOfDay(text(e->at)));
  } else if (const calendar::DayItem* t = task(row)) {
    title = text(t->text);
    // "completed" is added only to a time that was found, so a task without one shows just its
    // journal.
    const QString time = calendarTexts::timeOfDay(text(t->at));
    more =
        detail(t->journalTitle, time.isEmpty() ? QString() : QStringLiteral("completed ") + time);
  } else {
    title = row == tasksHeading() ? QStringLiteral("Completed tasks") : QStringLiteral("Entries");
  }
  switch (role) {
    case Qt::DisplayRole:
      return title;
    case DetailRole:
      return more;
    case KindRole:
      return static_cast<int>(kind(row));
    case Qt::AccessibleTextRole: {
      // The dot becomes a comma for screen readers: "Garden · 08:15" is read as "Garden, 08:15".
      more.replace(QStringLiteral(" \u00B7 "), QStringLiteral(", "));
      if (kind(row) == Kind::Task) return title + QStringLiteral(", completed task, ") + more;
      return more.isEmpty() ? title : title + QStringLiteral(", ") + more;
    }
    default:
      return {};
  }
}

Qt::ItemFlags DayItemsModel::flags(const QModelIndex& index) const {
  // Headings get no flags, so they can be neither selected nor activated.
  if (!index.isValid() || kind(index.row()) == Kind::Heading) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace tallowmere
