/*
 * Flattens ranked search hits into the rows of a list. setHits groups the hits by journal and
 * prepares each row's text once, converting byte ranges to QString positions through markedLine;
 * data, flags and hitAt then only read the result. Result rows refer to hits_ by index, so the two
 * vectors are replaced together inside one model reset.
 */
#include "app/screens/search/search_results_model.h"

#include "app/screens/spoken_text.h"
#include "app/utf8_text.h"

#include <map>

namespace tallowmere {

namespace {

QString kindName(data::RowKind kind) {
  switch (kind) {
    case data::RowKind::Journal:
      return QStringLiteral("Journal");
    case data::RowKind::Entry:
      return QStringLiteral("Entry");
    default:
      return QStringLiteral("Task");
  }
}

}  // namespace

SearchResultsModel::SearchResultsModel(QObject* parent) : QAbstractListModel(parent) {}

// Converts piece by piece because marks count UTF-8 bytes and QString counts UTF-16 units. In "né
// go" a mark on bytes 4 to 6 becomes start 3, length 2, as é takes two bytes but one unit.
MarkedLine SearchResultsModel::markedLine(const search::MarkedText& text) {
  MarkedLine line;
  size_t done = 0;
  const std::string_view all = text.text;
  for (const search::TextRange& mark : text.marks) {
    // A mark that begins before the end of the last one kept, or runs past the text, is dropped;
    // text not yet copied still comes through with a later piece.
    if (mark.begin < done || mark.end > text.text.size()) continue;
    line.text += utf8ToQString(all.substr(done, mark.begin - done));
    const QString marked = utf8ToQString(all.substr(mark.begin, mark.end - mark.begin));
    line.marks.append({static_cast<int>(line.text.size()), static_cast<int>(marked.size())});
    line.text += marked;
    done = mark.end;
  }
  line.text += utf8ToQString(all.substr(done));
  return line;
}

void SearchResultsModel::setHits(std::vector<search::SearchHit> hits) {
  beginResetModel();
  hits_ = std::move(hits);
  rows_.clear();
  // Journals in the order of their best result; within one, results in rank order.
  std::vector<int64_t> order;
  // The map sorts by id, so order keeps the sequence in which journals first appear. Hits from
  // journals 7, 3, 7 give heading 7, hits 0 and 2, then heading 3 and hit 1.
  std::map<int64_t, std::vector<int>> byJournal;
  for (size_t i = 0; i < hits_.size(); ++i) {
    auto& members = byJournal[hits_[i].journalId];
    if (members.empty()) order.push_back(hits_[i].journalId);
    members.push_back(static_cast<int>(i));
  }
  for (int64_t journal : order) {
    const std::vector<int>& members = byJournal[journal];
    Row heading;
    heading.heading = true;
    heading.journalTitle = utf8ToQString(hits_[static_cast<size_t>(members[0])].journalTitle);
    rows_.push_back(heading);
    for (int i : members) {
      const search::SearchHit& hit = hits_[static_cast<size_t>(i)];
      Row row;
      row.hit = i;
      row.journalTitle = heading.journalTitle;
      row.kind = kindName(hit.kind);
      row.title = markedLine(hit.title);
      row.snippet = markedLine(hit.snippet);
      // Keeps the ten characters of the date; a shorter text is taken whole.
      row.date = QString::fromStdString(hit.createdAt.substr(0, 10));
      rows_.push_back(std::move(row));
    }
  }
  endResetModel();
}

void SearchResultsModel::clear() { setHits({}); }

// The pointer leads into hits_ and holds only until the next setHits or clear.
const search::SearchHit* SearchResultsModel::hitAt(int row) const {
  if (row < 0 || row >= rowCount()) return nullptr;
  const Row& r = rows_[static_cast<size_t>(row)];
  return r.heading ? nullptr : &hits_[static_cast<size_t>(r.hit)];
}

// Row 0 is a heading whenever there are rows, so a filled list gives 1.
int SearchResultsModel::firstResultRow() const {
  for (int i = 0; i < rowCount(); ++i) {
    if (!rows_[static_cast<size_t>(i)].heading) return i;
  }
  return -1;
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& r = rows_[static_cast<size_t>(index.row())];
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    if (r.heading) return r.journalTitle;
    QString text = r.kind + QStringLiteral(": ") + r.title.text;
    // Screen readers hear the date in words.
    if (!r.date.isEmpty())
      text += QStringLiteral(", ") + (role == Qt::AccessibleTextRole ? spokenDate(r.date) : r.date);
    if (!r.snippet.text.isEmpty()) text += QStringLiteral(", ") + r.snippet.text;
    return text;
  }
  return {};
}

Qt::ItemFlags SearchResultsModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
  // Headings are neither selected nor reached by the keyboard.
  if (rows_[static_cast<size_t>(index.row())].heading) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace tallowmere
