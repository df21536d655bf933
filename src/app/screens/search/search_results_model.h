#pragma once

#include "app/app_export.h"
#include "core/search/search_hit.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <vector>

namespace tallowmere {

// Text with the stretches to highlight, as UTF-16 positions.
struct MarkedLine {
  QString text;
  QList<QPair<int, int>> marks;  // start, length
};

// The results of a search grouped by journal: a heading row per journal
// (groups in the order of their best result), then that journal's results.
class APP_EXPORT SearchResultsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  struct Row {
    bool heading = false;
    QString journalTitle;
    int hit = -1;  // index into hits(), for a result row
    QString kind;  // "Journal", "Entry" or "Task"
    MarkedLine title;
    MarkedLine snippet;
    QString date;  // YYYY-MM-DD
  };

  explicit SearchResultsModel(QObject* parent = nullptr);

  void setHits(std::vector<search::SearchHit> hits);
  void clear();

  const std::vector<search::SearchHit>& hits() const { return hits_; }
  const Row& row(int index) const { return rows_[static_cast<size_t>(index)]; }
  // The hit shown in this row; null for a heading.
  const search::SearchHit* hitAt(int row) const;
  int firstResultRow() const;  // -1 when empty

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  static MarkedLine markedLine(const search::MarkedText& text);

 private:
  std::vector<search::SearchHit> hits_;
  std::vector<Row> rows_;
};

}  // namespace tallowmere
