/*
 * Presents sections of tasks and entries as the flat rows of a Qt list model. layoutRows turns the
 * item counts into spans, and place maps a row number back to its section and item; the kind,
 * record, flag and data lookups rest on that mapping. New contents arrive whole through
 * setContents, inside a model reset. Between resets, pending checks lie over the stored completion
 * state, so data can show a change the records do not hold.
 */
#include "app/screens/journal/journal_items_model.h"

#include "app/data/record_values.h"
#include "app/screens/spoken_text.h"

namespace tallowmere {

// Empty contents are set before the first layout, because itemCount reads contents_ without a null
// check. A new model therefore already has its titles and empty texts.
JournalItemsModel::JournalItemsModel(QList<Section> sections, QObject* parent)
    : QAbstractListModel(parent), sections_(std::move(sections)) {
  contents_ = std::make_shared<JournalContents>();
  layoutRows();
}

QString JournalItemsModel::sectionName(Section section) {
  return section == Section::Tasks ? QStringLiteral("Tasks") : QStringLiteral("Entries");
}

QString JournalItemsModel::emptyText(Section section) {
  return section == Section::Tasks ? QStringLiteral("No tasks yet.")
                                   : QStringLiteral("No entries yet.");
}

int JournalItemsModel::itemCount(Section section) const {
  return static_cast<int>(section == Section::Tasks ? contents_->tasks.size()
                                                    : contents_->entries.size());
}

// Must run whenever contents_ changes, since place trusts the counts kept in spans_. With two
// tasks and no entries, Tasks gets first 0 and takes rows 0 to 2, row 3 is the gap, Entries gets
// first 4, and rows_ ends at 6.
void JournalItemsModel::layoutRows() {
  spans_.clear();
  int row = 0;
  for (int i = 0; i < sections_.size(); ++i) {
    if (i > 0) ++row;  // the gap
    const int items = itemCount(sections_[i]);
    spans_.append({sections_[i], row, items});
    // One row for the title plus the items; an empty section still takes one row, for its empty
    // text.
    row += 1 + std::max(items, 1);
  }
  rows_ = row;
}

// Null contents count as an empty journal, which keeps contents_ non-null. The rows are laid out
// after the new contents are in place and before the reset ends, so views reading the model again
// find counts and records that agree.
void JournalItemsModel::setContents(std::shared_ptr<const JournalContents> contents,
                                    QSet<qint64> notedCompleted) {
  beginResetModel();
  contents_ = contents ? std::move(contents) : std::make_shared<JournalContents>();
  noted_ = std::move(notedCompleted);
  pending_.clear();
  layoutRows();
  endResetModel();
}

// The value is stored before the signal, because views answer dataChanged by reading data again.
// An id with no row here is still remembered, but signals nothing.
void JournalItemsModel::setPendingCheck(qint64 taskId, bool checked) {
  pending_.insert(taskId, checked);
  const QModelIndex index = taskIndex(taskId);
  if (index.isValid()) emit dataChanged(index, index, {Qt::CheckStateRole, CompletedRole});
}

void JournalItemsModel::clearPendingCheck(qint64 taskId) {
  if (!pending_.remove(taskId)) return;
  const QModelIndex index = taskIndex(taskId);
  if (index.isValid()) emit dataChanged(index, index, {Qt::CheckStateRole, CompletedRole});
}

// Spans are in ascending order of first, so scanning from the last one finds the owner at the
// first span that does not start below the row. With Tasks at 0 holding two items and Entries at 4
// holding none, row 2 is task 1, row 3 is the gap after Tasks and row 5 is the empty text of
// Entries.
JournalItemsModel::Place JournalItemsModel::place(int row) const {
  for (int i = static_cast<int>(spans_.size()) - 1; i >= 0; --i) {
    const Span& span = spans_[i];
    if (row < span.first) continue;
    if (row == span.first) return {RowKind::SectionTitle, span.section, -1};
    const int offset = row - span.first - 1;
    if (span.items == 0) {
      return {offset == 0 ? RowKind::EmptyText : RowKind::Gap, span.section, -1};
    }
    if (offset < span.items) {
      return {span.section == Section::Tasks ? RowKind::Task : RowKind::Entry, span.section,
              offset};
    }
    return {RowKind::Gap, span.section, -1};
  }
  // Reached by a negative row or when there are no sections. A row past the end comes out as a gap
  // of the last section instead, so task and entry return null for both.
  return {RowKind::Gap, Section::Tasks, -1};
}

JournalItemsModel::RowKind JournalItemsModel::kind(int row) const { return place(row).kind; }

JournalItemsModel::Section JournalItemsModel::section(int row) const { return place(row).section; }

// The pointer leads into contents_, so do not keep it across setContents, which may release those
// records.
const data::Record* JournalItemsModel::task(int row) const {
  const Place p = place(row);
  return p.kind == RowKind::Task ? &contents_->tasks[static_cast<size_t>(p.item)] : nullptr;
}

const DisplayableEntry* JournalItemsModel::entry(int row) const {
  const Place p = place(row);
  return p.kind == RowKind::Entry ? &contents_->entries[static_cast<size_t>(p.item)] : nullptr;
}

QModelIndex JournalItemsModel::sectionTitleIndex(Section section) const {
  for (const Span& span : spans_) {
    if (span.section == section) return index(span.first);
  }
  return {};
}

// Searches the records in order and skips the title row: task 1 in a section starting at row 0 is
// row 2. The result is invalid when the id is absent or this list has no Tasks section.
QModelIndex JournalItemsModel::taskIndex(qint64 id) const {
  for (const Span& span : spans_) {
    if (span.section != Section::Tasks) continue;
    for (int i = 0; i < span.items; ++i) {
      if (recordId(contents_->tasks[static_cast<size_t>(i)]) == id)
        return index(span.first + 1 + i);
    }
  }
  return {};
}

QModelIndex JournalItemsModel::entryIndex(qint64 id) const {
  for (const Span& span : spans_) {
    if (span.section != Section::Entries) continue;
    for (int i = 0; i < span.items; ++i) {
      if (recordId(contents_->entries[static_cast<size_t>(i)].record) == id) {
        return index(span.first + 1 + i);
      }
    }
  }
  return {};
}

int JournalItemsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

// Titles are enabled but not selectable, so they can be current and take Enter. The checkable flag
// does not let a view write the state: setData is not overridden, and changes come in through
// setPendingCheck or setContents.
Qt::ItemFlags JournalItemsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  switch (kind(index.row())) {
    case RowKind::Task:
      return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    case RowKind::Entry:
      return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case RowKind::SectionTitle:
      return Qt::ItemIsEnabled;
    default:
      return Qt::NoItemFlags;
  }
}

QVariant JournalItemsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  const Place p = place(index.row());
  if (role == KindRole) return static_cast<int>(p.kind);
  if (role == SectionRole) return static_cast<int>(p.section);
  switch (p.kind) {
    case RowKind::SectionTitle:
      if (role == Qt::DisplayRole) return sectionName(p.section);
      // The row adds an item (Enter, or its button): it says so.
      if (role == Qt::AccessibleTextRole) {
        return sectionName(p.section) +
               (p.section == Section::Tasks ? QStringLiteral(", Add task")
                                            : QStringLiteral(", Add entry"));
      }
      if (role == Qt::ToolTipRole) return QStringLiteral("Add ") + sectionName(p.section);
      return {};
    case RowKind::EmptyText:
      if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return emptyText(p.section);
      return {};
    case RowKind::Gap:
      return {};
    case RowKind::Task: {
      const data::Record& task = contents_->tasks[static_cast<size_t>(p.item)];
      const qint64 id = recordId(task);
      // A pending value wins even when it is false: a stored 1 with a pending false shows as
      // unchecked. Without one, just the stored value 1 counts as completed.
      const bool completed =
          pending_.contains(id) ? pending_.value(id) : recordInt(task, "is_completed") == 1;
      switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
          return recordText(task, "description");
        case Qt::AccessibleTextRole:
          return taskRowSpokenText(recordText(task, "description"), recordText(task, "created_at"),
                                   completed);
        case Qt::CheckStateRole:
          return completed ? Qt::Checked : Qt::Unchecked;
        case CompletedRole:
          return completed;
        // Stays as setContents received it; a pending check does not alter it.
        case NotedCompletedRole:
          return noted_.contains(id);
        case IdRole:
          return id;
        default:
          return {};
      }
    }
    case RowKind::Entry: {
      const DisplayableEntry& entry = contents_->entries[static_cast<size_t>(p.item)];
      switch (role) {
        case Qt::DisplayRole:
          return recordText(entry.record, "title");
        case PreviewRole:
          return entry.previewText;
        case Qt::AccessibleTextRole:
          return entryRowSpokenText(recordText(entry.record, "title"),
                                    recordText(entry.record, "created_at"), entry.previewText);
        case IdRole:
          return recordId(entry.record);
        default:
          return {};
      }
    }
  }
  return {};
}

}  // namespace tallowmere
