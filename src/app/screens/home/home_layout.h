#pragma once

#include "app/app_export.h"

#include <QWidget>

class QHBoxLayout;
class QTabWidget;

namespace tallowmere {

// The home screen's two arrangements, chosen by the window's width:
//   wide: the 500-pixel column of the logo and the game, a vertical rule,
//     and the journals filling the rest;
//   narrow: the tabs "Journals" and "Game" (and any added after them), each
//     as wide as the window, so the journals stay usable in a window too
//     narrow for both side by side.
// The wide arrangement needs 400 pixels for the journals beside the column;
// every window at least that wide shows it, as it always did.
// The same two widgets move between them.
class APP_EXPORT HomeLayout : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kColumnWidth = 500;
  static constexpr int kWideMinWidth = kColumnWidth + 400;

  HomeLayout(QWidget* column, QWidget* journals, QWidget* parent = nullptr);

  bool isWide() const { return wide_; }
  // A further tab of the narrow arrangement, after "Game" (the page is kept
  // hidden until then).
  void addNarrowTab(QWidget* page, const QString& name);
  // The narrow arrangement's tabs, or null before it was first needed.
  QTabWidget* tabs() const { return tabs_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyWidth();
  void setWide(bool wide);

  QWidget* column_;
  QWidget* journals_;
  bool wide_ = true;
  QWidget* widePage_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QWidget* gameSlot_ = nullptr;
  QWidget* journalsSlot_ = nullptr;
  QList<QPair<QWidget*, QString>> extraTabs_;
};

}  // namespace tallowmere
