#pragma once

#include "app/app_export.h"
#include "core/data/journal_list.h"
#include "core/data/records.h"

#include <QAbstractListModel>
#include <QStringList>

namespace tallowmere {

// The home screen's journals, one row per journal, in the order given. Rows
// stay in the store's compact form; texts are made when a row is asked for.
class APP_EXPORT JournalListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Roles { TitleRole = Qt::UserRole + 1, CreatedAtRole, TagsRole, IdRole };

  using QAbstractListModel::QAbstractListModel;
  void setJournals(data::JournalList journals);
  // The row's journal record (id, game_title, created_at, tags).
  data::Record journal(int row) const { return journals_.record(static_cast<size_t>(row)); }
  // Whether the row shows any tag chips, without splitting its tags.
  bool hasTags(int row) const { return journals_.row(static_cast<size_t>(row)).hasTags; }
  qint64 journalId(int row) const { return journals_.row(static_cast<size_t>(row)).id; }
  // Changes with every setJournals, so that caches of row sizes can tell.
  quint64 generation() const { return generation_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  using Row = data::JournalList::Row;
  QString title(const Row& row) const;
  QString createdAt(const Row& row) const;
  QStringList tags(const Row& row) const;  // display form: duplicates kept

  data::JournalList journals_;
  quint64 generation_ = 0;
};

}  // namespace tallowmere
