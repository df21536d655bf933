#pragma once

#include "app/app_export.h"
#include "core/data/records.h"

#include <QAbstractListModel>
#include <QStringList>

namespace tallowmere {

// The home screen's journals, one row per journal record, in the order given.
class APP_EXPORT JournalListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Roles { TitleRole = Qt::UserRole + 1, CreatedAtRole, TagsRole, IdRole };

  using QAbstractListModel::QAbstractListModel;
  void setJournals(data::Records journals);
  const data::Record& journal(int row) const {
    return journals_.at(static_cast<size_t>(row)).record;
  }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  struct Row {
    data::Record record;
    QString title;
    QString createdAt;
    QStringList tags;  // display form: duplicates kept
  };
  std::vector<Row> journals_;
};

}  // namespace tallowmere
