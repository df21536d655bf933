#pragma once

#include "app/app_export.h"

#include <QString>

namespace tallowmere::exporting {

// An export writes into a temporary folder (or file) beside its target and renames it
// at the end; a run killed meanwhile would leave that folder for ever. Each
// export under way is noted in the data folder, and the notes of a run that
// did not end are cleared up at the next start, with what they name.
class APP_EXPORT UnfinishedExports {
 public:
  // Notes the export to target until this ends.
  explicit UnfinishedExports(const QString& target);
  ~UnfinishedExports();
  UnfinishedExports(const UnfinishedExports&) = delete;
  UnfinishedExports& operator=(const UnfinishedExports&) = delete;

  // Removes the temporary folders and files of exports that never ended, and their
  // notes. Any thread; at start, before anything exports.
  static void clearLeftovers();

  static QString notesFolder();

 private:
  QString note_;
};

}  // namespace tallowmere::exporting
