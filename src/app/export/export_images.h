#pragma once

#include "app/app_export.h"
#include "core/export/journal_export.h"

#include <QString>
#include <QStringList>

namespace tallowmere::exporting {

// Which pictures go into an export made to be shared: those the program
// keeps in its media folder, and pictures from anywhere else only when the
// user agreed to them. Either way a picture must be a regular file within
// the size cap whose header passes the picture bounds.
class APP_EXPORT ExportImages {
 public:
  ExportImages(const QString& mediaFolder, bool includeOutside);

  // The local picture files the journal's entries name that lie outside the
  // media folder (links followed), as the entries name them, once each.
  static QStringList outsideMediaFolder(const JournalForExport& journal,
                                        const QString& mediaFolder);
  // The same for paths given (local files an entry names), once each; files
  // over maxBytes are not listed (they go in nowhere).
  static QStringList outsideMediaFolder(const QStringList& paths, const QString& mediaFolder,
                                        qint64 maxBytes);

  ImageAdmission admit(const std::string& path) const;
  ImageGate gate() const;
  // For a package, which carries files as they are: any regular file up to
  // maxBytes, with the same rule for files from outside the media folder,
  // headers not read.
  ImageGate fileGate(qint64 maxBytes) const;

 private:
  static bool inFolder(const QString& file, const QString& folder);

  QString mediaFolder_;  // canonical, empty when there is none
  bool includeOutside_;
};

}  // namespace tallowmere::exporting
