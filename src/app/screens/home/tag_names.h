#pragma once

#include "app/utf8_text.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace tallowmere {

// The store's tag names as the dialogs take them.
inline QStringList tagNames(const std::vector<std::string>& names) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(names.size()));
  for (const std::string& name : names) out << utf8ToQString(name);
  return out;
}

}  // namespace tallowmere
