#pragma once

#include "app/app_export.h"

#include <QSize>
#include <QSizeF>
#include <QString>

class QImageReader;

namespace tallowmere::editor {

// The bounds every picture is held to before any work is done on it, whether
// it is shown, printed or exported: a file or a header from someone else must
// never make the program decode, allocate or lay out without end.
class APP_EXPORT ImageLimits {
 public:
  static constexpr int kMaxSide = 16384;
  static constexpr qint64 kMaxPixels = 50'000'000;
  static constexpr qint64 kMaxFileBytes = 50LL * 1024 * 1024;
  // Megabytes one decode may allocate: the largest picture allowed, with room.
  static constexpr int kAllocationLimitMb = 256;

  // Whether a picture of this size (as its header gives it) may be decoded.
  static bool fits(const QSize& size);
  // A drawn size brought within the bounds, keeping each side as it is
  // where it already fits.
  static QSizeF clamped(const QSizeF& size);

  // The local file behind path when it is a regular file (symbolic links
  // followed) no larger than maxBytes (no cap when negative); empty
  // otherwise. Devices, FIFOs and sockets are never opened.
  static QString regularFile(const QString& path, qint64 maxBytes = kMaxFileBytes);

  // Sets the reader up as every reader here is: orientation applied and the
  // allocation limit in place.
  static void prepare(QImageReader& reader);
};

}  // namespace tallowmere::editor
