#pragma once

#include "app/app_export.h"
#include "app/data/backup_service.h"
#include "app/widgets/modal_dialog.h"

#include <QList>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tallowmere {

// "Backups": the backups with their date, their journal and entry counts and
// their size, newest first, with the size of them all below; each checked
// before it is offered. "Restore" asks first, then backs up the current
// database and puts the chosen backup in its place; "Open Folder" shows the
// backups folder in the file manager.
class APP_EXPORT BackupsDialog : public ModalDialog {
  Q_OBJECT
 public:
  explicit BackupsDialog(QWidget* parent);

  QTreeWidget* list() const { return list_; }
  QPushButton* restoreButton() const { return restore_; }
  QPushButton* openFolderButton() const { return openFolder_; }
  QString status() const;
  // "12 backups, 84.2 MB in all" once listed.
  QString totalText() const;
  // The backup of a row; a damaged one is shown but cannot be chosen.
  BackupRecord record(int row) const { return records_.value(row); }

  // Asks to restore the selected backup.
  void confirmRestore();

 public slots:
  // Not while a restore runs: its end must be seen.
  void reject() override;

 signals:
  // Every backup has been checked and listed.
  void listed();
  // The restore is about to replace the database: the game must stop saving.
  void restoreStarting();
  // The restore ended; when restored, everything shown must be read again.
  void restoreFinished(bool restored);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void reload();
  void add(const BackupRecord& record);
  void restore(const BackupRecord& record);
  void updateButtons();

  QLabel* status_;
  QLabel* total_;
  QTreeWidget* list_;
  QPushButton* restore_;
  QPushButton* openFolder_;
  QPushButton* close_;
  QList<BackupRecord> records_;
  bool listing_ = false;
  bool restoring_ = false;
};

// The date of a backup as the dialog writes it: "Tue 5 Mar 2024, 14:07".
APP_EXPORT QString backupDateText(const QDateTime& time);
// A size as the dialog writes it: "42.3 MB".
APP_EXPORT QString backupSizeText(qint64 bytes);

}  // namespace tallowmere
