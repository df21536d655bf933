#pragma once

#include "app/app_export.h"
#include "core/export/journal_export.h"

#include <QString>

namespace tallowmere::exporting {

struct PdfResult {
  int pages = 0;
  int missingImages = 0;
  int leftOutImages = 0;
};

// Writes the journal as one PDF through Qt's own PDF writer: A4 pages with the
// journal's title, its tasks and every entry laid out as the editor shows it
// (the editor's own document bridge and line styles), images included at
// print resolution, and "Page N of M" at the foot of each page. Written
// through a QSaveFile: a failed or cancelled export leaves no file under the
// name, and a file already there stays as it was. Runs on any thread.
// Pictures go in as the gate says. Throws ExportError (ExportCancelled when
// progress says stop).
APP_EXPORT PdfResult writeJournalPdf(const JournalForExport& journal, const QString& target,
                                     const ExportProgress& progress = {},
                                     const ImageGate& gate = {});

}  // namespace tallowmere::exporting
