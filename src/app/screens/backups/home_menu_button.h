#pragma once

#include "app/app_export.h"

#include <QToolButton>

#include <functional>

class QAction;

namespace tallowmere {

// The "More" button of the home screen's header: a menu with "Backups…".
class APP_EXPORT HomeMenuButton : public QToolButton {
  Q_OBJECT
 public:
  HomeMenuButton(QWidget* parent, std::function<void()> showBackups);

  QAction* backupsAction() const { return backups_; }

 private:
  QAction* backups_;
};

}  // namespace tallowmere
