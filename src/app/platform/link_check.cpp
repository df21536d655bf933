/*
 * Decides whether a link may be opened, and strips mail links on the way. checkLink() tests the
 * length, then validity and scheme, and passes what it accepts through withoutAttachments(), which
 * rebuilds a mailto query parameter by parameter.
 */
#include "app/platform/link_check.h"

namespace tallowmere {

namespace {

bool isMailto(const QUrl& url) {
  return url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
}

// Mail programs differ in what separates parameters; both "&" and ";" are
// taken as separators here, so that no reading of the link finds one.
bool asksToAttach(QStringView parameter) {
  const qsizetype equals = parameter.indexOf(u'=');
  const QStringView key = equals < 0 ? parameter : parameter.left(equals);
  // Decoded before comparing, so that "%61ttach" is caught as "attach".
  const QString name = QUrl::fromPercentEncoding(key.toUtf8()).trimmed();
  return name.compare(QLatin1String("attach"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("attachment"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QUrl withoutAttachments(const QUrl& url) {
  if (!isMailto(url) || !url.hasQuery()) return url;
  // Kept encoded, so a "%26" inside a value is not taken for a separator: "subject=a%26b;attach=x"
  // becomes "subject=a%26b".
  const QString query = url.query(QUrl::FullyEncoded);
  QString kept;
  qsizetype start = 0;
  while (start <= query.size()) {
    qsizetype end = start;
    while (end < query.size() && query.at(end) != u'&' && query.at(end) != u';') ++end;
    const QStringView parameter = QStringView(query).mid(start, end - start);
    // Empty pieces, as from "a=1&&b=2" or a trailing separator, are dropped too.
    if (!parameter.isEmpty() && !asksToAttach(parameter)) {
      if (!kept.isEmpty()) kept += u'&';
      kept += parameter;
    }
    start = end + 1;
  }
  QUrl result = url;
  // A null query removes the "?" as well, where an empty one would leave it.
  result.setQuery(kept.isEmpty() ? QString() : kept, QUrl::StrictMode);
  // If the rebuilt query is malformed, all of it goes and the address stays.
  if (!result.isValid()) result.setQuery(QString());
  return result;
}

CheckedLink checkLink(const QString& href) {
  if (href.size() > kMaxLinkLength) {
    return {{}, QStringLiteral("This link was not opened: it is longer than 2,000 characters")};
  }
  const QUrl url(href);
  const QString scheme = url.scheme().toLower();
  if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                        scheme == QLatin1String("mailto"))) {
    return {withoutAttachments(url), {}};
  }
  return {{},
          scheme.isEmpty()
              ? QStringLiteral("This link was not opened: it has no scheme")
              : QStringLiteral("This link was not opened: %1 links are not supported").arg(scheme)};
}

}  // namespace tallowmere
