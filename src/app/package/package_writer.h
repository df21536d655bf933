#pragma once

#include "app/app_export.h"
#include "core/export/journal_export.h"

#include <QString>

#include <string>

namespace tallowmere::package {

// What a package export wrote, for the message at its end.
struct PackageSummary {
  QString path;
  int files = 0;    // pictures and videos put in
  int missing = 0;  // named by an entry but not found or not readable
  int leftOut = 0;  // from outside the media folder, left out at the user's word
};

// Writes a journal package at path: the exchange document as "journal.json",
// then every local picture and video its entries embed that the gate lets
// in (asked with the file found), each found by its name in today's media folder when the data folder
// moved. Files are streamed in chunks and stored as they are (pictures and
// videos are compressed already); the document is deflated. The archive is
// written under a temporary name beside path, synced, and renamed over path
// at the end; on failure or when progress says stop, nothing is left.
// Throws exporting::ExportError (ExportCancelled when stopped).
APP_EXPORT PackageSummary writeJournalPackage(const QString& path, const std::string& document,
                                              const QString& mediaFolder,
                                              const exporting::ImageGate& gate,
                                              const exporting::ExportProgress& progress);

}  // namespace tallowmere::package
