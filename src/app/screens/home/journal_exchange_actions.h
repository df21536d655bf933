#pragma once

#include "app/app_export.h"
#include "core/data/records.h"

#include <QObject>
#include <QStringList>

class QWidget;

namespace tallowmere::package {
class JournalPackageExports;
class JournalPackageImports;
}  // namespace tallowmere::package

namespace tallowmere {

// The journal exchange actions of the home screen: export one journal,
// export the journals of a tag (each also as a package with pictures),
// import a file (an exchange file or a package). Messages go to the screen's
// message bar.
class APP_EXPORT JournalExchangeActions : public QObject {
  Q_OBJECT
 public:
  explicit JournalExchangeActions(QWidget* screen);

  void exportSingleJournal(const data::Record& journal);
  // The journal as a package with its pictures and videos.
  void exportWithPictures(const data::Record& journal);
  void exportJournalsByTagDialog();
  void importJournalsDialog();

 signals:
  // Journals were added from a file.
  void imported();

 private:
  void openExportByTagDialog(const QStringList& tags);
  void showMessage(const QString& text);
  // A failure's message; also written to the console.
  QString failure(const char* prefix, const QString& error);

  QWidget* screen_;
  package::JournalPackageExports* packageExports_;
  package::JournalPackageImports* packageImports_;
};

}  // namespace tallowmere
