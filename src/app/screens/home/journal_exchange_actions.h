#pragma once

#include "app/app_export.h"
#include "core/data/records.h"

#include <QObject>
#include <QStringList>

class QWidget;

namespace tallowmere {

// The journal exchange actions of the home screen: export one journal,
// export the journals of a tag, import a file. Messages go to the screen's
// message bar.
class APP_EXPORT JournalExchangeActions : public QObject {
  Q_OBJECT
 public:
  explicit JournalExchangeActions(QWidget* screen);

  void exportSingleJournal(const data::Record& journal);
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
};

}  // namespace tallowmere
