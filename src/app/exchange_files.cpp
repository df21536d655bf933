/*
 * Suggests names for export files and moves whole files between disk and memory on a worker
 * thread. Both names have the form tallowmere_export_<name>_<milliseconds>.json. A read or write
 * that fails throws in the worker; the future carries the exception to whoever takes its result.
 */
#include "app/exchange_files.h"

#include <QFile>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace tallowmere {

// A null title becomes "journal", but an empty one stays empty. Characters are replaced one for
// one, so "Run #2" becomes "Run__2".
QString singleExportFileName(const QString* title, qint64 millisecondsSinceEpoch) {
  QString name = title ? *title : QStringLiteral("journal");
  // UTF-16 code units: a character outside the BMP becomes two "_".
  for (QChar& c : name) {
    const char16_t u = c.unicode();
    const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
                      u == '-';
    if (!keep) c = QLatin1Char('_');
  }
  return QStringLiteral("tallowmere_export_") + name + QLatin1Char('_') +
         QString::number(millisecondsSinceEpoch) + QStringLiteral(".json");
}

QString tagExportFileName(const QString& tag, qint64 millisecondsSinceEpoch) {
  // The tag is kept as it is, except for path separators: a suggested name
  // must not point into another folder.
  QString name = tag;
  name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  return QStringLiteral("tallowmere_export_") + name + QLatin1Char('_') +
         QString::number(millisecondsSinceEpoch) + QStringLiteral(".json");
}

QFuture<std::string> readFileText(const QString& path) {
  // The path is captured by value because the worker may run after the caller's string is gone.
  return QtConcurrent::run([path]() -> std::string {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    }
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own: after an error it returns what it got, which would
    // pass for a shorter file.
    if (file.error() != QFileDevice::NoError) {
      throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    }
    return bytes.toStdString();
  });
}

QFuture<void> writeFileText(const QString& path, std::string text) {
  return QtConcurrent::run([path, text = std::move(text)] {
    QSaveFile file(path);
    // The size check catches a short write. If a step fails before the commit succeeds, QSaveFile
    // drops its temporary file and an existing file at the path keeps its old text.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
      throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    }
  });
}

}  // namespace tallowmere
