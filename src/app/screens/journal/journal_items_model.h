#pragma once

#include "app/app_export.h"
#include "app/screens/journal/journal_contents.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

#include <memory>

namespace tallowmere {

// The rows of one scrolling list of the journal screen: for each section it
// shows, its title, then its items or the empty text; a gap between sections.
class APP_EXPORT JournalItemsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum class Section { Tasks, Entries };
  enum class RowKind { SectionTitle, Task, Entry, EmptyText, Gap };
  enum Roles {
    KindRole = Qt::UserRole + 1,  // RowKind as int
    SectionRole,                  // Section as int
    PreviewRole,                  // entries: the preview text
    CompletedRole,                // tasks: shown as completed
    NotedCompletedRole,           // tasks: id was in the completed set when the rows were built
    IdRole,
  };

  JournalItemsModel(QList<Section> sections, QObject* parent = nullptr);

  // Replaces every row in one step. notedCompleted: the ids of tasks that
  // earn nothing when checked, as they are now.
  void setContents(std::shared_ptr<const JournalContents> contents, QSet<qint64> notedCompleted);
  // Shows a task's new check state before the store has it; cleared by the
  // next setContents or by clearPendingCheck.
  void setPendingCheck(qint64 taskId, bool checked);
  void clearPendingCheck(qint64 taskId);
  bool hasPendingCheck(qint64 taskId) const { return pending_.contains(taskId); }

  const QList<Section>& sections() const { return sections_; }
  bool shows(Section section) const { return sections_.contains(section); }
  RowKind kind(int row) const;
  Section section(int row) const;
  // Null unless the row is of that kind.
  const data::Record* task(int row) const;
  const DisplayableEntry* entry(int row) const;
  QModelIndex taskIndex(qint64 id) const;
  QModelIndex entryIndex(qint64 id) const;
  QModelIndex sectionTitleIndex(Section section) const;
  // Tasks and entries only: the rows a user acts on.
  static bool isItem(RowKind kind) { return kind == RowKind::Task || kind == RowKind::Entry; }

  static QString sectionName(Section section);
  static QString emptyText(Section section);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  struct Span {
    Section section;
    int first;  // row of the section title
    int items;  // task or entry rows (0: one empty-text row)
  };
  struct Place {
    RowKind kind;
    Section section;
    int item;  // index into the tasks or entries, or -1
  };
  Place place(int row) const;
  int itemCount(Section section) const;
  void layoutRows();

  QList<Section> sections_;
  std::shared_ptr<const JournalContents> contents_;
  QSet<qint64> noted_;
  QHash<qint64, bool> pending_;
  QList<Span> spans_;
  int rows_ = 0;
};

}  // namespace tallowmere
