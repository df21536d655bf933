/*
 * Switches one journal screen between a wide page and a tabbed narrow page, keeping both in the
 * stack once built. setDesktop drives it: it builds the page if needed, moves the single game
 * panel into that page's slot, sets the Tab order and shows the page. The accessors for panes,
 * header and back button follow desktop_, so they need a first setDesktop call before they return
 * widgets. Each page has its own header, back button and lists; only the game panel is shared.
 */
#include "app/screens/journal/journal_detail_layout.h"

#include "app/screens/journal/journal_lists_pane.h"
#include "app/screens/journal/journal_title_header.h"
#include "app/widgets/back_button.h"
#include "app/widgets/drawn_icons.h"
#include "app/widgets/scroll_to_focus.h"
#include "app/widgets/tab_order.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace tallowmere {

JournalDetailLayout::JournalDetailLayout(const QString& title, const QString& tags,
                                         QWidget* gamePanel, QWidget* parent)
    : QStackedWidget(parent), title_(title), tags_(tags), gamePanel_(gamePanel) {}

bool JournalDetailLayout::setDesktop(bool desktop) {
  // desktop_ starts out true, so the flag alone would make a first setDesktop(true) look like no
  // change; an empty stack shows that nothing is built yet.
  if (currentWidget() && desktop == desktop_) return false;
  desktop_ = desktop;
  QWidget* page = desktop ? desktopPage_ : mobilePage_;
  if (!page) {
    page = desktop ? _buildDesktopLayout() : _buildMobileLayout();
    addWidget(page);
  }
  (desktop ? desktopGameSlot_ : mobileGameSlot_)->layout()->addWidget(gamePanel_);
  // Adding the panel to the slot's layout gives it a new parent, and Qt hides a widget whose
  // parent changes.
  gamePanel_->show();
  // The panel was made before the page: Tab reads the page in order all the
  // same, the back button first.
  if (desktop) {
    orderTabStops({desktopBack_, desktopHeader_, desktopGameSlot_, desktopPane_});
  } else {
    orderTabStops({mobileBack_, mobileHeader_, tabs_->tabBar(), mobileGameSlot_, tasksPane_, entriesPane_});
  }
  setCurrentWidget(page);
  return true;
}

QToolButton* JournalDetailLayout::makeBackButton(QWidget* parent) {
  // The namespace is spelled out because the member function backButton() hides the free function
  // of that name.
  QToolButton* back = tallowmere::backButton(parent);
  connect(back, &QToolButton::clicked, this, &JournalDetailLayout::backRequested);
  return back;
}

JournalListsPane* JournalDetailLayout::makePane(QList<Section> sections, QWidget* parent) {
  auto* pane = new JournalListsPane(std::move(sections), parent);
  // Emitted before the caller stores the pointer: a slot called directly gets the pane as its
  // argument, but builtPanes() does not list it yet.
  emit paneBuilt(pane);
  return pane;
}

QWidget* JournalDetailLayout::_buildDesktopLayout() {
  desktopPage_ = new QWidget(this);
  desktopPage_->setObjectName(QStringLiteral("desktopLayout"));
  auto* row = new QHBoxLayout(desktopPage_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  // The panels share the width 40 : 60 whatever their contents ask for.
  auto* left = new QWidget(desktopPage_);
  // Ignored drops the panel's width hint from the calculation, so wide content cannot upset the
  // stretch factors; the pane on the right gets the same policy.
  left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(0);
  auto* headerRow = new QHBoxLayout();
  headerRow->setContentsMargins(8, 12, 16, 12);
  headerRow->setSpacing(8);
  desktopBack_ = makeBackButton(left);
  headerRow->addWidget(desktopBack_, 0, Qt::AlignTop);
  desktopHeader_ = new JournalTitleHeader(title_, tags_, 24, left);
  headerRow->addWidget(desktopHeader_, 1);
  leftLayout->addLayout(headerRow);
  leftLayout->addWidget(divider(Qt::Horizontal, left));
  desktopGameSlot_ = new QWidget(left);
  auto* slotLayout = new QVBoxLayout(desktopGameSlot_);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(desktopGameSlot_, 1);

  desktopPane_ = makePane({Section::Tasks, Section::Entries}, desktopPage_);
  desktopPane_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  // Stretches 2 and 3 make the split: of 1000 pixels about 400 go left and 600 right, apart from
  // the divider.
  row->addWidget(left, 2);
  row->addWidget(divider(Qt::Vertical, desktopPage_));
  row->addWidget(desktopPane_, 3);
  return desktopPage_;
}

QWidget* JournalDetailLayout::_buildMobileLayout() {
  mobilePage_ = new QWidget(this);
  mobilePage_->setObjectName(QStringLiteral("mobileLayout"));
  auto* column = new QVBoxLayout(mobilePage_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* titleBar = new QHBoxLayout();
  titleBar->setContentsMargins(4, 8, 12, 8);
  titleBar->setSpacing(4);
  mobileBack_ = makeBackButton(mobilePage_);
  titleBar->addWidget(mobileBack_, 0, Qt::AlignTop);
  mobileHeader_ = new JournalTitleHeader(title_, tags_, 20, mobilePage_);
  titleBar->addWidget(mobileHeader_, 1);
  column->addLayout(titleBar);

  tabs_ = new QTabWidget(mobilePage_);
  tabs_->setObjectName(QStringLiteral("journalTabs"));
  tabs_->setDocumentMode(true);
  tabs_->tabBar()->setExpanding(true);
  auto* scroll = new QScrollArea(tabs_);
  scroll->setWidgetResizable(true);
  // Not a Tab stop: the controls inside take the focus and are scrolled to.
  scrollToFocus(scroll);
  scroll->setFrameShape(QFrame::NoFrame);
  // The content is resized to the viewport's width, so scrolling is meant to be vertical only.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mobileGameSlot_ = new QWidget(scroll);
  auto* slotLayout = new QVBoxLayout(mobileGameSlot_);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(mobileGameSlot_);
  tabs_->addTab(scroll, QStringLiteral("Game"));
  tasksPane_ = makePane({Section::Tasks}, tabs_);
  tabs_->addTab(tasksPane_, QStringLiteral("Tasks"));
  entriesPane_ = makePane({Section::Entries}, tabs_);
  tabs_->addTab(entriesPane_, QStringLiteral("Entries"));
  // A tab widget starts on its first tab, here "Game", so the opening list has to be chosen
  // explicitly.
  tabs_->setCurrentWidget(openingSection_ == Section::Tasks ? tasksPane_ : entriesPane_);
  column->addWidget(tabs_, 1);
  return mobilePage_;
}

QList<JournalListsPane*> JournalDetailLayout::activePanes() const {
  if (desktop_) return {desktopPane_};
  return {tasksPane_, entriesPane_};
}

QList<JournalListsPane*> JournalDetailLayout::builtPanes() const {
  QList<JournalListsPane*> panes;
  // Pages are built on demand, so the pointers of a page not shown yet are still null and are left
  // out.
  for (JournalListsPane* pane : {desktopPane_, tasksPane_, entriesPane_}) {
    if (pane) panes << pane;
  }
  return panes;
}

JournalListsPane* JournalDetailLayout::pane(Section section) const {
  if (desktop_) return desktopPane_;
  return section == Section::Tasks ? tasksPane_ : entriesPane_;
}

void JournalDetailLayout::reveal(JournalListsPane* pane) {
  // The wide page shows both sections in one list, so there is nothing to switch. In the narrow
  // one, pane must be one of the tab pages.
  if (!desktop_ && tabs_) tabs_->setCurrentWidget(pane);
}

void JournalDetailLayout::setOpeningSection(Section section) {
  // The old value tells whether the tabs still show the one they opened on. If they opened on
  // "Tasks" and the user went to "Game", a change to Entries is only stored and the user stays
  // there. Before the tabs exist, the stored value is what _buildMobileLayout reads.
  const Section before = std::exchange(openingSection_, section);
  if (tabs_ && tabs_->currentWidget() == (before == Section::Tasks ? tasksPane_ : entriesPane_)) {
    tabs_->setCurrentWidget(section == Section::Tasks ? tasksPane_ : entriesPane_);
  }
}

JournalTitleHeader* JournalDetailLayout::header() const {
  return desktop_ ? desktopHeader_ : mobileHeader_;
}

QToolButton* JournalDetailLayout::backButton() const {
  return desktop_ ? desktopBack_ : mobileBack_;
}

}  // namespace tallowmere
