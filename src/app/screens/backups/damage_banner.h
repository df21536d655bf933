#pragma once

#include "app/app_export.h"

#include <QFrame>

class QLabel;
class QPushButton;

namespace tallowmere {

// Says that the journal file is damaged (or lost while backups of it exist)
// and points to the way back: the newest backup that passes its check, and
// a "Backups…" button. Shown while the store reports damage; hidden again
// once a restore has replaced the file.
class APP_EXPORT DamageBanner : public QFrame {
  Q_OBJECT
 public:
  explicit DamageBanner(QWidget* parent);

  QString text() const;
  QPushButton* backupsButton() const { return backups_; }

 signals:
  void backupsRequested();
  // The full sentence, once per damage found (for the message bar).
  void announced(const QString& text);

 private:
  void showDamage(const QString& damage);
  void findNewestGoodBackup();

  QLabel* label_;
  QPushButton* backups_;
  quint64 serial_ = 0;
};

}  // namespace tallowmere
