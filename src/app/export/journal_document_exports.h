#pragma once

#include "app/app_export.h"
#include "core/data/records.h"
#include "core/export/journal_export.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tallowmere::exporting {

class ExportImages;
class ExportProgressDialog;

// What an export wrote, for the message at its end.
struct ExportSummary {
  QString path;
  int missingImages = 0;
  int leftOutImages = 0;
};

// "Exported to <path>", with the pictures not found and those left out
// counted when there are any.
APP_EXPORT QString exportedMessage(const QString& path, int missing, int leftOut);

// Exports one journal as a folder of Markdown files or as a PDF: asks where
// to, then writes in the background behind a progress dialog that can cancel
// it. Messages go to the screen's message bar.
class APP_EXPORT JournalDocumentExports : public QObject {
  Q_OBJECT
 public:
  enum class Format { Markdown, Pdf };

  explicit JournalDocumentExports(QWidget* screen);
  // Exports still running are asked to stop; they leave nothing behind.
  ~JournalDocumentExports() override;

  void exportJournal(const data::Record& journal, Format format);

 signals:
  // An export ended: written, cancelled or failed (tests wait on it).
  void finished(const QString& message);

 private:
  void run(const data::Record& journal, Format format, const QString& path);
  void write(const JournalForExport& journal, Format format, const QString& path,
             const ExportImages& images, QPointer<ExportProgressDialog> guard,
             std::shared_ptr<bool> cancelled);
  ExportProgressDialog* openProgress(const QString& title, Format format);
  void finish(const QString& message);

  QWidget* screen_;
};

}  // namespace tallowmere::exporting
