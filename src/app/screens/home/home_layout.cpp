/*
 * Moves the same two widgets between a side-by-side row and a set of tabs as the window's width
 * changes. Resize and show events both lead to applyWidth(), and setWide() does the work only when
 * the arrangement really changes. The tabs are made at the first switch to narrow; pages added
 * before that wait in extraTabs_.
 */
#include "app/screens/home/home_layout.h"

#include "app/widgets/drawn_icons.h"
#include "app/widgets/keep_focus.h"
#include "app/widgets/scroll_to_focus.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tallowmere {

namespace {

QWidget* slot(QWidget* parent) {
  auto* widget = new QWidget(parent);
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return widget;
}

}  // namespace

HomeLayout::HomeLayout(QWidget* column, QWidget* journals, QWidget* parent)
    : QWidget(parent), column_(column), journals_(journals) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  widePage_ = new QWidget(this);
  auto* row = new QHBoxLayout(widePage_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  column_->setFixedWidth(kColumnWidth);
  row->addWidget(column_);
  row->addWidget(divider(Qt::Vertical, widePage_));
  row->addWidget(journals_, 1);
  outer->addWidget(widePage_);
}

void HomeLayout::addNarrowTab(QWidget* page, const QString& name) {
  if (tabs_) {
    tabs_->addTab(page, name);
    return;
  }
  page->setParent(this);
  page->hide();
  extraTabs_.append({page, name});
}

void HomeLayout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidth();
}

void HomeLayout::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  applyWidth();
}

// Measures the window, not this widget: 900 pixels give the wide arrangement, 899 the narrow one.
void HomeLayout::applyWidth() { setWide(window()->width() >= kWideMinWidth); }

void HomeLayout::setWide(bool wide) {
  if (wide == wide_) return;
  // The control with the focus keeps it in the other arrangement.
  KeepFocus keep(this);
  // Set before the widgets move, so a resize event during the moves finds the new state and
  // returns early.
  wide_ = wide;
  if (!tabs_) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("homeTabs"));
    tabs_->setDocumentMode(true);
    tabs_->tabBar()->setExpanding(true);
    journalsSlot_ = slot(tabs_);
    tabs_->addTab(journalsSlot_, QStringLiteral("Journals"));
    // The game grows to its natural height on narrow windows: it scrolls.
    auto* scroll = new QScrollArea(tabs_);
    scroll->setWidgetResizable(true);
    // Not a Tab stop: the controls inside take the focus and are scrolled to.
    scrollToFocus(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gameSlot_ = slot(scroll);
    scroll->setWidget(gameSlot_);
    tabs_->addTab(scroll, QStringLiteral("Game"));
    for (const auto& [page, name] : extraTabs_) tabs_->addTab(page, name);
    layout()->addWidget(tabs_);
  }
  // The divider stays in this row for good, so the column goes in before it at index 0 and the
  // journals are appended after it.
  auto* row = static_cast<QHBoxLayout*>(widePage_->layout());
  if (wide) {
    column_->setFixedWidth(kColumnWidth);
    row->insertWidget(0, column_);
    row->addWidget(journals_, 1);
  } else {
    // A fixed width is a minimum and a maximum together; both must be lifted for the column to
    // fill its tab.
    column_->setMinimumWidth(0);
    column_->setMaximumWidth(QWIDGETSIZE_MAX);
    gameSlot_->layout()->addWidget(column_);
    journalsSlot_->layout()->addWidget(journals_);
  }
  // Qt hides a widget when its parent changes, so both are shown again after the move.
  column_->show();
  journals_->show();
  widePage_->setVisible(wide);
  tabs_->setVisible(!wide);
}

}  // namespace tallowmere
