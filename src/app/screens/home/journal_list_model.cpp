/*
 * Serves a loaded journal list to the view as a flat list model. The texts stay in the
 * JournalList, and data turns a row's title, date or tags into Qt strings only when a role asks
 * for them.
 */
#include "app/screens/home/journal_list_model.h"

#include "app/screens/spoken_text.h"
#include "app/utf8_text.h"
#include "core/data/tags_text.h"

namespace tallowmere {

namespace {

QString qtext(std::string_view text) { return utf8ToQString(text); }

}  // namespace

void JournalListModel::setJournals(data::JournalList journals) {
  beginResetModel();
  journals_ = std::move(journals);
  // Raised before endResetModel, so when the views ask for sizes again the delegate sees a new
  // generation and drops its old heights.
  ++generation_;
  endResetModel();
}

QString JournalListModel::title(const Row& row) const { return qtext(journals_.text(row.title)); }

QString JournalListModel::createdAt(const Row& row) const {
  return qtext(journals_.text(row.createdAt));
}

QStringList JournalListModel::tags(const Row& row) const {
  QStringList names;
  if (!row.hasTags) return names;
  for (const std::string& tag : data::splitTags(journals_.text(row.tags))) {
    names << utf8ToQString(tag);
  }
  return names;
}

int JournalListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(journals_.size());
}

QVariant JournalListModel::data(const QModelIndex& index, int role) const {
  // Keeps an index beyond the present rows from reaching journals_.row.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = journals_.row(static_cast<size_t>(index.row()));
  switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
      return title(row);
    case Qt::AccessibleTextRole:
      return journalRowSpokenText(title(row), createdAt(row), tags(row));
    case CreatedAtRole:
      return createdAt(row);
    case TagsRole:
      return tags(row);
    case IdRole:
      return QVariant(static_cast<qint64>(row.id));
    default:
      return {};
  }
}

}  // namespace tallowmere
