/*
 * Builds the sentences spoken for list rows by joining title, creation date and row details with
 * commas. The row texts get their date through created, which leaves the wording to spokenDate.
 */
#include "app/screens/spoken_text.h"

#include <QDate>
#include <QLocale>

namespace tallowmere {

namespace {

QString created(const QString& createdAt) {
  return QStringLiteral(", created ") + spokenDate(createdAt);
}

}  // namespace

QString spokenDate(const QString& createdAt) {
  // Only the first ten characters are parsed, so a time after the date is ignored:
  // "2026-12-02T09:30" reads as "2 December 2026". If parsing fails, the whole text is returned,
  // not the cut one.
  const QDate date = QDate::fromString(createdAt.left(10), Qt::ISODate);
  if (!date.isValid()) return createdAt;
  // English is named outright so that the month does not follow the default locale.
  return QLocale(QLocale::English).toString(date, QStringLiteral("d MMMM yyyy"));
}

QString journalRowSpokenText(const QString& title, const QString& createdAt,
                             const QStringList& tags) {
  QString text = title + created(createdAt);
  if (!tags.isEmpty()) text += QStringLiteral(", tags: ") + tags.join(QStringLiteral(", "));
  return text;
}

QString entryRowSpokenText(const QString& title, const QString& createdAt, const QString& preview) {
  QString text = title + created(createdAt);
  // Enough of the text to know the entry by; the editor reads the rest.
  const QString start = preview.left(200);
  if (!start.isEmpty()) text += QStringLiteral(", ") + start;
  return text;
}

QString taskRowSpokenText(const QString& description, const QString& createdAt, bool completed) {
  return description + created(createdAt) +
         (completed ? QStringLiteral(", completed") : QStringLiteral(", not completed"));
}

}  // namespace tallowmere
