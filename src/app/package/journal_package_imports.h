#pragma once

#include "app/app_export.h"

#include <QObject>
#include <QString>

class QWidget;

namespace tallowmere::package {

// Imports a journal package behind a progress dialog that can cancel it:
// unpacked and checked in the background, then its journals and files go
// in all or nothing. Messages go to the screen's message bar.
class APP_EXPORT JournalPackageImports : public QObject {
  Q_OBJECT
 public:
  explicit JournalPackageImports(QWidget* screen);
  ~JournalPackageImports() override;

  void importPackage(const QString& path);

  static bool isPackage(const QString& path);

 signals:
  // Journals were added.
  void imported();
  // An import ended: added, cancelled or failed (tests wait on it).
  void finished(const QString& message);

 private:
  void finish(const QString& message);

  QWidget* screen_;
};

}  // namespace tallowmere::package
