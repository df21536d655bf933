#pragma once

#include <QByteArray>

namespace tallowmere::testing {

// A 24-bit BMP whose header claims width x height while the pixels are not
// there: what a picture from someone else may say of itself.
inline QByteArray bmpHeader(qint32 width, qint32 height) {
  QByteArray bytes(54, '\0');
  const auto put32 = [&bytes](int at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, 118);
  put32(10, 54);
  put32(14, 40);
  put32(18, quint32(width));
  put32(22, quint32(height));
  bytes[26] = 1;   // planes
  bytes[28] = 24;  // bits per pixel
  bytes.append(64, '\0');
  return bytes;
}

}  // namespace tallowmere::testing
