#include "app/screens/home/journal_list_model.h"

#include "app/screens/record_values.h"
#include "app/screens/spoken_text.h"
#include "core/data/tags_text.h"

namespace tallowmere {

void JournalListModel::setJournals(data::Records journals) {
  beginResetModel();
  journals_.clear();
  journals_.reserve(journals.size());
  for (auto& record : journals) {
    Row row;
    row.title = recordText(record, "game_title");
    row.createdAt = recordText(record, "created_at");
    for (const std::string& tag : data::splitTags(recordText(record, "tags").toStdString())) {
      row.tags << QString::fromStdString(tag);
    }
    row.record = std::move(record);
    journals_.push_back(std::move(row));
  }
  endResetModel();
}

int JournalListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(journals_.size());
}

QVariant JournalListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = journals_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
      return row.title;
    case Qt::AccessibleTextRole:
      return journalRowSpokenText(row.title, row.createdAt, row.tags);
    case CreatedAtRole:
      return row.createdAt;
    case TagsRole:
      return row.tags;
    case IdRole: {
      const std::optional<qint64> id = recordInt(row.record, "id");
      return id ? QVariant(*id) : QVariant();
    }
    default:
      return {};
  }
}

}  // namespace tallowmere
