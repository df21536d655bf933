#pragma once

#include "app/app_export.h"
#include "core/change_notifier.h"
#include "core/data/journal_list.h"
#include "core/data/records.h"

#include <QFuture>
#include <QPoint>
#include <QWidget>

#include <memory>

class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tallowmere {

class BusyIndicator;
class GameSession;
class IdleGameState;
class IdleGameWidget;
class JournalExchangeActions;
class JournalItemDelegate;
class JournalListModel;
class JournalListView;
namespace exporting {
class JournalDocumentExports;
}

// The root screen: the logo and the game area on the left, the journal list
// on the right with the journal actions.
class APP_EXPORT HomeScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HomeScreen(QWidget* parent = nullptr);
  ~HomeScreen() override;

  // What the list area shows; for tests and accessibility.
  enum class ListState { Loading, Error, Empty, Rows };
  ListState listState() const;
  QString listMessage() const;
  QListView* journalList() const;
  JournalListModel* journalModel() const { return model_; }
  // The one game model, once loaded or created; null before.
  IdleGameState* gameState() const;
  GameSession* gameSession() const { return game_; }
  IdleGameWidget* gamePanel() const { return gamePanel_; }

  void _refreshData();
  // Opens the journal as a page once the game model exists; the list
  // reloads when the page closes.
  void _openJournal(const data::Record& journal);
  void _showJournalOptions(const data::Record& journal, const QPoint& globalPos);
  // anchor: the "more" button's global rect, or a clicked point's 1 x 1 rect.
  void _showJournalOptions(const data::Record& journal, const QRect& anchor, bool fromKeyboard);
  void _showRenameJournalDialog(const data::Record& journal);
  void _confirmDeleteJournal(const data::Record& journal);
  void _showAddJournalDialog();
  void _exportSingleJournal(const data::Record& journal);
  void _exportJournalsByTagDialog();
  void _importJournalsDialog();
  void showGame();
  void dropGamePanel();
  void _showEditTagsDialog(const data::Record& journal);
  void _showBackupsDialog();
  // Restoring a backup: the game stops saving while the database is
  // replaced; afterwards the journals and the game are read again.
  void suspendGameSaves();
  void reloadAfterRestore(bool restored);

 signals:
  // Emitted after every completed journal-list load (tests wait on it).
  void journalsLoaded();
  // Emitted when the game model is ready and its panel shown.
  void gameLoaded();

 private:
  QWidget* buildLeftColumn();
  QWidget* buildRightArea();
  void showJournals(data::JournalList journals);
  void showError(const QString& message);
  void openAddJournalDialog(const QStringList& knownTags);
  void showMessage(const QString& text);
  // A store failure: the console line and the same words in the message bar.
  void reportFailure(const char* prefix, const QString& error);
  void showReadOnlyReason(const QString& reason);
  void showGameLoadError(const QString& error);

  QFuture<data::JournalList> _journalsFuture;
  GameSession* game_;
  IdleGameWidget* gamePanel_ = nullptr;
  BusyIndicator* gameBusy_ = nullptr;
  QLabel* gameError_ = nullptr;
  QLabel* readOnlyBanner_ = nullptr;
  quint64 loadSerial_ = 0;

  QWidget* leftColumn_ = nullptr;
  QWidget* rightArea_ = nullptr;
  QVBoxLayout* gameArea_ = nullptr;
  QStackedWidget* listArea_ = nullptr;
  BusyIndicator* listBusy_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QLabel* emptyLabel_ = nullptr;
  JournalListView* list_ = nullptr;
  JournalListModel* model_ = nullptr;
  JournalItemDelegate* delegate_ = nullptr;
  QToolButton* addButton_ = nullptr;
  JournalExchangeActions* exchange_ = nullptr;
  exporting::JournalDocumentExports* documentExports_ = nullptr;
  // The journal to put the focus on after the next load (the one just closed).
  qint64 focusJournalId_ = 0;
  bool firstShow_ = true;
};

}  // namespace tallowmere
