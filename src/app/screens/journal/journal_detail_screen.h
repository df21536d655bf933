#pragma once

#include "app/app_export.h"
#include "app/idle_game/game_session.h"
#include "app/screens/journal/journal_contents.h"
#include "app/screens/journal/journal_items_model.h"

#include <QFuture>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QTabWidget;
class QToolButton;

namespace tallowmere {

class IdleGameState;
class IdleGameWidget;
class JournalDetailLayout;
class JournalListsPane;
class JournalTitleHeader;

// The screen of one journal: its tasks and entries beside the game panel.
// Every change is written to the store first and followed by a full reload.
// New entries earn 10 experience, a task checked for the first time in a
// visit earns 5.
class APP_EXPORT JournalDetailScreen : public QWidget {
  Q_OBJECT
 public:
  using Section = JournalItemsModel::Section;
  static constexpr qint64 kEntryXp = 10;
  static constexpr qint64 kTaskXp = 5;
  // Windows at least this wide get the two-panel layout, narrower ones tabs.
  static constexpr int kDesktopMinWidth = 600;

  // game: the run's game session (never freed here). Without one the
  // screen plays a new game of its own.
  JournalDetailScreen(qint64 journalId, const QString& journalTitle, const QString& journalTags,
                      GameSession* game, QWidget* parent = nullptr);
  ~JournalDetailScreen() override;

  qint64 journalId() const { return journalId_; }
  const QString& journalTitle() const { return journalTitle_; }
  const QString& journalTags() const { return journalTags_; }
  // The model the panel shows and that receives experience.
  IdleGameState& activeGameState() const { return *session_->hero(); }

  bool isLoading() const { return _isLoading; }
  const DisplayableEntries& entries() const { return contents_->entries; }
  const data::Records& tasks() const { return contents_->tasks; }
  const QSet<qint64>& completedTaskIds() const { return _completedTaskIds; }

  bool isDesktopLayout() const;
  IdleGameWidget* gamePanel() const { return gamePanel_; }
  // The parts of the layout now shown.
  JournalListsPane* listsPane(Section section) const;
  JournalTitleHeader* header() const;
  QToolButton* backButton() const;
  QTabWidget* tabs() const;  // narrow layout only, once built

  void _refreshData();
  // Opens the editor for the entry (a new one when absent) and stores what
  // it hands back.
  void _openEntryEditor(const std::optional<data::Record>& entry = std::nullopt);
  void _addXp(qint64 amount);
  void _showTaskDialog(const std::optional<data::Record>& task = std::nullopt);
  // anchor (global): the "more" button's rect, or the 1 x 1 rect of a click.
  void _showEntryOptions(const data::Record& entry, const QRect& anchor, bool fromKeyboard = false);
  void _showTaskOptions(const data::Record& task, const QRect& anchor, bool fromKeyboard = false);
  void _confirmDeleteEntry(const data::Record& entry);
  void _confirmDeleteTask(const data::Record& task);
  // The check box of a task row. notedCompleted: whether the task's id was in
  // the completed set when the row was built.
  void _onTaskChecked(const data::Record& task, bool notedCompleted, bool checked);

 signals:
  // After every reload that reached the lists (tests wait on these).
  void dataRefreshed();
  void refreshFailed(const QString& reason);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Where the focus goes after the next reload: a row by id, or by position
  // within its section when id is 0 (the row that took a deleted one's
  // place); the section's title when position is negative.
  struct FocusTarget {
    Section section;
    qint64 id = 0;
    int position = 0;
  };

  void applyLayoutForWidth();
  void connectPane(JournalListsPane* pane);
  QList<JournalListsPane*> activePanes() const;
  void showContents();
  void focusListsOnOpen();
  void rememberFocus();
  void restoreFocus();
  QString draftKeyFor(const std::optional<data::Record>& entry) const;
  // Writes the entry; the editor stays open until the store has answered.
  QFuture<qint64> storeEntry(const std::optional<data::Record>& entry, const QString& title,
                             const QString& content);
  void setPendingCheck(qint64 taskId, std::optional<bool> checked);
  QObject* writeContext();
  void showMessage(const QString& text);
  void leave();

  // The session that experience goes to when the award lands.
  QPointer<GameSession> experienceTarget() const { return session_; }

  const qint64 journalId_;
  const QString journalTitle_;
  const QString journalTags_;
  // The run's session, or one of this screen's own (a child: awards that
  // land after the screen closed go nowhere then).
  GameSession* const givenSession_;
  GameSession* session_;

  std::shared_ptr<const JournalContents> contents_;
  QSet<qint64> _completedTaskIds;
  bool _isLoading = true;
  bool firstLoad_ = true;
  QString loadError_;
  quint64 refreshSerial_ = 0;
  std::optional<FocusTarget> focusTarget_;

  JournalDetailLayout* layout_ = nullptr;
  IdleGameWidget* gamePanel_ = nullptr;
};

}  // namespace tallowmere
