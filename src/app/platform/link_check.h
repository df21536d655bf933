#pragma once

#include "app/app_export.h"

#include <QString>
#include <QUrl>

namespace tallowmere {

// Links in entries may come from anyone: only web and mail links are opened,
// none longer than kMaxLinkLength characters, and a mail link never asks the
// mail program to attach a file.
inline constexpr qsizetype kMaxLinkLength = 2000;

struct CheckedLink {
  QUrl url;         // what to open; invalid when refused
  QString refusal;  // why it is not opened, for the user
  bool allowed() const { return refusal.isEmpty(); }
};

APP_EXPORT CheckedLink checkLink(const QString& href);

// A mailto: link without its attach and attachment parameters (any case);
// any other link unchanged.
APP_EXPORT QUrl withoutAttachments(const QUrl& url);

}  // namespace tallowmere
