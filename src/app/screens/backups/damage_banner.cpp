/*
 * Warns, in a strip that is otherwise hidden, that the journal file is damaged and says whether a
 * backup can replace it. showDamage() reacts to the store's status at once with a waiting text,
 * then findNewestGoodBackup() lists the backups in the background, fills in the answer and sends
 * it out through announced(). serial_ links the two, so that an answer to an outdated report is
 * dropped.
 */
#include "app/screens/backups/damage_banner.h"

#include "app/data/backup_service.h"
#include "app/data/database_helper.h"
#include "app/widgets/plain_tool_tip.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace tallowmere {

DamageBanner::DamageBanner(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("damageBanner"));
  setStyleSheet(QStringLiteral("#damageBanner { background: #4E1F1F; }"
                               "#damageBanner QLabel { color: #FFCDD2; font-weight: bold; }"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 8, 12, 8);
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("damageText"));
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label_, 1);
  backups_ = new QPushButton(QStringLiteral("Backups…"), this);
  backups_->setObjectName(QStringLiteral("damageBackupsButton"));
  connect(backups_, &QPushButton::clicked, this, &DamageBanner::backupsRequested);
  layout->addWidget(backups_, 0, Qt::AlignVCenter);
  hide();

  StoreStatus& status = DatabaseHelper::instance().status();
  connect(&status, &StoreStatus::damageChanged, this, &DamageBanner::showDamage);
  // The connection hears later changes; damage found before the banner existed is read here.
  showDamage(status.damage());
}

// isHidden() tells whether the banner itself was hidden, so the text is given even while the
// window around it is not on screen.
QString DamageBanner::text() const { return isHidden() ? QString() : label_->text(); }

void DamageBanner::showDamage(const QString& damage) {
  // Counted up for an empty report too. A search begun at 3 finds 4 after the damage is cleared,
  // and neither changes the label nor announces anything.
  ++serial_;
  if (damage.isEmpty()) {
    hide();
    return;
  }
  label_->setText(QStringLiteral("Your journal file is damaged. Looking for a checked backup…"));
  label_->setToolTip(plainToolTip(damage));
  show();
  findNewestGoodBackup();
}

void DamageBanner::findNewestGoodBackup() {
  auto* watcher = new QFutureWatcher<BackupRecord>(this);
  const quint64 serial = serial_;
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, serial] {
    watcher->deleteLater();
    if (serial != serial_) return;
    // Stands when the list is empty or all backups are damaged.
    QString text =
        QStringLiteral("Your journal file is damaged, and no backup of it passed its check.");
    // Listed newest first.
    for (const BackupRecord& record : watcher->future().results()) {
      if (record.damaged) continue;
      const QString date =
          QLocale(QLocale::English).toString(record.time, QStringLiteral("ddd d MMM yyyy, HH:mm"));
      text = QStringLiteral("Your journal file is damaged. A checked backup from %1 can be "
                            "restored: Backups…")
                 .arg(date);
      break;
    }
    // The button says "Backups…": the label ends before it.
    label_->setText(text.endsWith(QStringLiteral(": Backups…")) ? text.chopped(10) + u':' : text);
    emit announced(text);
  });
  watcher->setFuture(BackupService::instance().listBackups());
}

}  // namespace tallowmere
