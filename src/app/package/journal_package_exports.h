#pragma once

#include "app/app_export.h"
#include "core/data/records.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace tallowmere::data {
class Database;
}

namespace tallowmere::package {

// "Export with Pictures": one journal, or the journals of a tag, as a
// package (.tallowmere) with the pictures and videos their entries embed.
// Asks where to, asks about files from outside the media folder, then
// writes in the background behind a progress dialog that can cancel it.
// Messages go to the screen's message bar.
class APP_EXPORT JournalPackageExports : public QObject {
  Q_OBJECT
 public:
  explicit JournalPackageExports(QWidget* screen);
  ~JournalPackageExports() override;

  void exportJournal(const data::Record& journal);
  void exportTag(const QString& tag);

 signals:
  // An export ended: written, cancelled or failed (tests wait on it).
  void finished(const QString& message);

 private:
  // Reads the exchange document on the store's worker ("" when there are
  // no journals to export).
  using Reading = std::function<std::string(data::Database&)>;
  void start(const QString& what, const QString& dialogTitle, const QString& suggestedName,
             Reading read);
  void read(const QString& what, const QString& path, Reading read);
  void write(const QString& what, const QString& path, const std::string& document,
             bool includeOutside);
  void finish(const QString& message);

  QWidget* screen_;
};

}  // namespace tallowmere::package
