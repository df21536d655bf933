#pragma once

#include "app/app_export.h"
#include "app/screens/journal/journal_items_model.h"

#include <QStackedWidget>

class QTabWidget;
class QToolButton;

namespace tallowmere {

class JournalListsPane;
class JournalTitleHeader;

// The two arrangements of the journal screen, each built when first shown:
//   wide: a left panel (back button, title and tags, game panel) and the
//         one list of tasks and entries, sharing the width 40 : 60;
//   narrow: a title bar over the tabs "Game", "Tasks" and "Entries", open
//           on the lists.
// The game panel moves to whichever is shown.
class APP_EXPORT JournalDetailLayout : public QStackedWidget {
  Q_OBJECT
 public:
  using Section = JournalItemsModel::Section;

  JournalDetailLayout(const QString& title, const QString& tags, QWidget* gamePanel,
                      QWidget* parent = nullptr);

  // Shows the wide or the narrow arrangement; true when that changed it.
  bool setDesktop(bool desktop);
  bool isDesktop() const { return desktop_; }

  // The lists of the arrangement shown, and every list built so far.
  QList<JournalListsPane*> activePanes() const;
  QList<JournalListsPane*> builtPanes() const;
  JournalListsPane* pane(Section section) const;
  // Brings the list into view (its tab, in the narrow arrangement).
  void reveal(JournalListsPane* pane);
  // The tab the narrow arrangement opens on: "Tasks", or "Entries" for a
  // journal without tasks. Shown at once while the tabs still show the one
  // they opened on.
  void setOpeningSection(Section section);

  JournalTitleHeader* header() const;
  QToolButton* backButton() const;
  QTabWidget* tabs() const { return tabs_; }

 signals:
  void backRequested();
  // A list was just built; its owner connects to it.
  void paneBuilt(JournalListsPane* pane);

 private:
  QWidget* _buildDesktopLayout();
  QWidget* _buildMobileLayout();
  QToolButton* makeBackButton(QWidget* parent);
  JournalListsPane* makePane(QList<Section> sections, QWidget* parent);

  const QString title_;
  const QString tags_;
  QWidget* gamePanel_;
  bool desktop_ = true;
  Section openingSection_ = Section::Tasks;
  QWidget* desktopPage_ = nullptr;
  QWidget* mobilePage_ = nullptr;
  QWidget* desktopGameSlot_ = nullptr;
  QWidget* mobileGameSlot_ = nullptr;
  JournalListsPane* desktopPane_ = nullptr;
  JournalListsPane* tasksPane_ = nullptr;
  JournalListsPane* entriesPane_ = nullptr;
  JournalTitleHeader* desktopHeader_ = nullptr;
  JournalTitleHeader* mobileHeader_ = nullptr;
  QToolButton* desktopBack_ = nullptr;
  QToolButton* mobileBack_ = nullptr;
  QTabWidget* tabs_ = nullptr;
};

}  // namespace tallowmere
