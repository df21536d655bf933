/*
 * Shows the backups as their checks finish and restores a chosen one after a question. reload()
 * starts the listing; add() appends each result to records_ and to the list together, so row n of
 * the list is records_[n], which the selection code relies on. When the listing ends, the total,
 * the status and a first choice are set. A restore goes from confirmRestore() to restore(), and
 * while it runs restoring_ keeps the buttons off and the dialog open. Success closes the dialog,
 * failure lists everything again.
 */
#include "app/screens/backups/backups_dialog.h"

#include "app/async.h"
#include "app/platform/platform_services.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/plain_tool_tip.h"
#include "core/diagnostics.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QDir>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tallowmere {

// The locale is fixed to English, so day and month names don't follow the system's language. The
// time is written as it is given, without changing its zone.
QString backupDateText(const QDateTime& time) {
  return QLocale(QLocale::English).toString(time, QStringLiteral("ddd d MMM yyyy, HH:mm"));
}

// SI units go in steps of 1000 with one decimal: 1500 bytes become "1.5 kB".
QString backupSizeText(qint64 bytes) {
  return QLocale(QLocale::English).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

BackupsDialog::BackupsDialog(QWidget* parent)
    : ModalDialog(parent, QStringLiteral("Backups"), true) {
  setObjectName(QStringLiteral("backupsDialog"));
  auto* about = new QLabel(
      QStringLiteral("A backup is taken once a day when TallowMere starts, after an import and "
                     "before a journal is deleted."),
      this);
  about->setWordWrap(true);
  about->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
  content()->addWidget(about);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("backupList"));
  list_->setColumnCount(4);
  list_->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Journals"), QStringLiteral("Entries"),
                          QStringLiteral("Size")});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Otherwise the Size column would stretch too and share the spare width meant for Date.
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
  list_->setMinimumSize(460, 260);
  list_->setAccessibleName(QStringLiteral("Backups"));
  content()->addWidget(list_, 1);

  // Below the list, one line: what the check found, and the backups' total
  // size at the right.
  auto* below = new QHBoxLayout();
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("backupStatus"));
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  below->addWidget(status_, 1);
  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("backupTotal"));
  total_->setTextFormat(Qt::PlainText);
  total_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  below->addWidget(total_, 0, Qt::AlignTop);
  content()->addLayout(below);

  // No default button: Enter on a row asks to restore it, nothing else.
  restore_ = addButton(QStringLiteral("Restore"));
  restore_->setObjectName(QStringLiteral("restoreButton"));
  openFolder_ = addButton(QStringLiteral("Open Folder"));
  openFolder_->setObjectName(QStringLiteral("openFolderButton"));
  close_ = addButton(QStringLiteral("Close"));
  close_->setObjectName(QStringLiteral("closeButton"));

  connect(list_, &QTreeWidget::itemSelectionChanged, this, &BackupsDialog::updateButtons);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { confirmRestore(); });
  list_->installEventFilter(this);
  connect(restore_, &QPushButton::clicked, this, &BackupsDialog::confirmRestore);
  connect(openFolder_, &QPushButton::clicked, this, [] {
    const QString folder = BackupService::instance().folder();
    // Before the first backup the folder may not exist, and the Qt link opener refuses a path that
    // is not a folder.
    QDir().mkpath(folder);
    PlatformServices::instance().linkOpener().openFolder(folder);
  });
  connect(close_, &QPushButton::clicked, this, [this] {
    if (!restoring_) closeDialog(this);
  });
  // Must come after everything above: reload() uses the list, both labels and the three buttons
  // straight away. The focus then goes to the list so that Enter and the arrow keys work there at
  // once.
  reload();
  list_->setFocus();
}

// Sees the list's keys before the list does. Enter is used up even when confirmRestore() does
// nothing because Restore is off, so neither the list nor the dialog acts on it.
bool BackupsDialog::eventFilter(QObject* watched, QEvent* event) {
  // Enter on a row asks to restore it.
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      confirmRestore();
      return true;
    }
  }
  return ModalDialog::eventFilter(watched, event);
}

void BackupsDialog::reject() {
  if (!restoring_) ModalDialog::reject();
}

// Covers closing by the window itself, as reject() covers Escape; both give way again once
// restoring_ is cleared.
void BackupsDialog::closeEvent(QCloseEvent* event) {
  if (restoring_) {
    event->ignore();
    return;
  }
  ModalDialog::closeEvent(event);
}

QString BackupsDialog::status() const { return status_->text(); }

QString BackupsDialog::totalText() const { return total_->text(); }

// Returns before the backups are known: rows appear one by one as results arrive, and the rest is
// settled when the listing ends. With the list empty there is no current row, so updateButtons()
// turns Restore off meanwhile.
void BackupsDialog::reload() {
  list_->clear();
  records_.clear();
  total_->clear();
  listing_ = true;
  status_->setText(QStringLiteral("Checking backups…"));
  updateButtons();
  // A child of the dialog, so if the dialog is destroyed while checks still run, the watcher goes
  // with it and neither handler is called.
  auto* watcher = new QFutureWatcher<BackupRecord>(this);
  connect(watcher, &QFutureWatcherBase::resultReadyAt, this,
          [this, watcher](int index) { add(watcher->resultAt(index)); });
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    watcher->deleteLater();
    listing_ = false;
    qint64 bytes = 0;
    // Damaged backups count too, since they take up room as well. With 40,000,000 and 2,300,000
    // bytes the line reads "2 backups, 42.3 MB in all"; with no backups it stays empty.
    for (const BackupRecord& r : records_) bytes += r.bytes;
    if (!records_.isEmpty()) {
      total_->setText(records_.size() == 1
                          ? QStringLiteral("1 backup, %1 in all").arg(backupSizeText(bytes))
                          : QStringLiteral("%1 backups, %2 in all")
                                .arg(records_.size())
                                .arg(backupSizeText(bytes)));
    }
    const qsizetype damaged =
        std::count_if(records_.begin(), records_.end(), [](const BackupRecord& r) { return r.damaged; });
    if (records_.isEmpty()) {
      status_->setText(QStringLiteral("No backups yet."));
    } else if (damaged > 0) {
      status_->setText(damaged == 1 ? QStringLiteral("1 backup is damaged and cannot be restored.")
                                    : QStringLiteral("%1 backups are damaged and cannot be restored.")
                                          .arg(damaged));
    } else {
      status_->clear();
    }
    // The newest that can be restored is chosen (the view may have made the
    // first row current without choosing it).
    if (list_->selectedItems().isEmpty()) {
      for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        if (!records_[row].damaged) {
          list_->setCurrentItem(list_->topLevelItem(row));
          list_->topLevelItem(row)->setSelected(true);
          break;
        }
      }
    }
    updateButtons();
    // Sent last, when the choice, texts and buttons are final, so a listener can act on them
    // directly.
    emit listed();
  });
  // The future is set after both connections are made, so results that are already there are not
  // missed.
  watcher->setFuture(BackupService::instance().listBackups());
}

// The record goes in before its row: adding a row may already change the selection, and
// updateButtons() then looks the row up in records_.
void BackupsDialog::add(const BackupRecord& record) {
  records_.append(record);
  auto* item = new QTreeWidgetItem(list_);
  item->setText(0, backupDateText(record.time));
  // A damaged backup has no counts to show, so Entries stays empty and the reason is put in the
  // tool tips. Without the two flags the row can't be selected or used.
  if (record.damaged) {
    item->setText(1, QStringLiteral("Damaged"));
    item->setToolTip(0, plainToolTip(record.problem));
    item->setToolTip(1, plainToolTip(record.problem));
    item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
  } else {
    item->setText(1, QLocale(QLocale::English).toString(record.journals));
    item->setText(2, QLocale(QLocale::English).toString(record.entries));
    item->setToolTip(0, plainToolTip(record.fileName));
  }
  item->setText(3, backupSizeText(record.bytes));
  for (int column : {1, 2, 3}) item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
}

void BackupsDialog::updateButtons() {
  // A row can be current without being selected, so both are required. No current row gives -1,
  // and the range test keeps that and any row without a record away from records_.
  const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
  const bool chosen = row >= 0 && row < records_.size() && !records_[row].damaged &&
                      list_->currentItem()->isSelected();
  restore_->setEnabled(chosen && !restoring_);
  openFolder_->setEnabled(!restoring_);
  close_->setEnabled(!restoring_);
}

void BackupsDialog::confirmRestore() {
  // Double-click and Enter come here without going through the button, so its state is checked for
  // them as well.
  if (restoring_ || !restore_->isEnabled()) return;
  // A copy, which the answer below holds on to: what is restored is the backup named in the
  // question, whatever the list shows by then.
  const BackupRecord record = records_.value(list_->indexOfTopLevelItem(list_->currentItem()));
  auto* confirm = new ModalDialog(this, QStringLiteral("Restore Backup?"), true);
  confirm->setObjectName(QStringLiteral("restoreConfirm"));
  auto* text = new QLabel(
      QStringLiteral("Replace your journals with the backup of %1 (%2 journals, %3 entries)? "
                     "Your journals as they are now are backed up first.")
          .arg(backupDateText(record.time), QLocale(QLocale::English).toString(record.journals),
               QLocale(QLocale::English).toString(record.entries)),
      confirm);
  text->setWordWrap(true);
  text->setTextFormat(Qt::PlainText);
  text->setMinimumWidth(400);
  confirm->content()->addWidget(text);
  // Cancel is the default: Enter never replaces anything by accident.
  auto* cancel = confirm->addButton(QStringLiteral("Cancel"), true);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  auto* go = confirm->addButton(QStringLiteral("Restore"));
  go->setObjectName(QStringLiteral("confirmRestoreButton"));
  connect(cancel, &QPushButton::clicked, confirm, [confirm] { closeDialog(confirm); });
  // The question is closed before the restore begins, so the status line and the locked buttons of
  // this dialog are what the user sees during it.
  connect(go, &QPushButton::clicked, this, [this, confirm, record] {
    closeDialog(confirm);
    restore(record);
  });
  confirm->openModal();
  cancel->setFocus();
}

// The order matters. The dialog is locked first, then restoreStarting() lets listeners stop
// saving, and only then is the service asked to replace the database.
void BackupsDialog::restore(const BackupRecord& record) {
  restoring_ = true;
  updateButtons();
  status_->setText(QStringLiteral("Backing up your journals, then restoring…"));
  emit restoreStarting();
  // The message is shown on the parent, which may be destroyed before the restore ends; the
  // QPointer then turns null instead of pointing at a dead widget.
  QPointer<QWidget> parent = parentWidget();
  whenDone(this, BackupService::instance().restore(record.path),
           [this, parent, record](const Outcome<void>& outcome) {
             // Cleared before closeDialog(), because reject() and closeEvent() refuse to close
             // while it is set.
             restoring_ = false;
             // Sent after success and failure alike, so whoever stopped at restoreStarting() can
             // go on.
             emit restoreFinished(outcome.ok());
             if (outcome.ok()) {
               MessageBar::showFrom(parent, QStringLiteral("Restored the backup of ") +
                                              backupDateText(record.time) + QStringLiteral("."));
               closeDialog(this);
               return;
             }
             logDiagnostic("Error restoring backup: ", outcome.error.toStdString());
             MessageBar::showFrom(parent, QStringLiteral("Restore failed: ") + outcome.error);
             // Lists afresh, since the try may have added a backup of the current journals. It
             // also replaces the progress text and turns the buttons on again.
             reload();
           });
}

}  // namespace tallowmere
