#pragma once

#include <QString>
#include <QStringDecoder>

#include <string_view>

namespace tallowmere {

// UTF-8 text as a QString with every character kept. QString::fromUtf8 (and
// fromStdString) drops a U+FEFF at the start of its input as a byte order
// mark; in what the user wrote it is a character like any other, and a piece
// of a line converted on its own may start with it.
inline QString utf8ToQString(std::string_view text) {
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                     QStringConverter::Flag::Stateless);
  return decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace tallowmere
