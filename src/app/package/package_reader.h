#pragma once

#include "app/app_export.h"

#include <QByteArray>
#include <QtGlobal>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QuaZip;

namespace tallowmere::package {

// A package that was refused; what() says why, for the user.
class PackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An import stopped on request.
class PackageCancelled : public PackageError {
 public:
  PackageCancelled() : PackageError("The import was cancelled") {}
};

// What a package may hold before a byte of it is unpacked.
struct PackageLimits {
  int maxMembers = 10'000;
  qint64 maxMemberBytes = 1LL << 30;          // 1 GB
  qint64 maxTotalBytes = 20LL * (1LL << 30);  // 20 GB
  // Unpacked to packed, for members over 1 MB: far above what a journal's
  // text or a picture reaches, far below a ZIP bomb's.
  qint64 maxRatio = 200;
};

// A journal package opened for reading. Its table of contents is checked
// when it opens: every name plain ("journal.json" or one file under
// "media/"), no links, no duplicates, no encryption, only stored or deflated
// members, sizes and ratios within the limits. Members are then read with
// their sizes and CRCs checked. Throws PackageError.
class APP_EXPORT PackageReader {
 public:
  explicit PackageReader(const QString& path, const PackageLimits& limits = {});
  ~PackageReader();
  PackageReader(const PackageReader&) = delete;
  PackageReader& operator=(const PackageReader&) = delete;

  bool has(const QString& member) const { return sizes_.contains(member); }
  qint64 size(const QString& member) const { return sizes_.value(member, 0); }
  // The unpacked size of every media member.
  qint64 mediaBytes() const;

  // The document, whole.
  QByteArray readDocument();
  // The CRC-32 the table gives for a member; extract() checks the bytes
  // against it.
  quint32 crc(const QString& member) const { return crcs_.value(member, 0); }

  // Streams a member into a new file at target (never whole in memory),
  // checking its size and CRC. `unpacked` is told the bytes written so far;
  // false from it stops with PackageCancelled. The target is removed when
  // anything fails.
  void extract(const QString& member, const QString& target,
               const std::function<bool(qint64)>& unpacked);

 private:
  void checkContents(const PackageLimits& limits);
  // Gives each chunk to sink with the bytes read so far.
  template <typename Sink>
  void read(const QString& member, Sink sink);

  QString path_;
  std::unique_ptr<QuaZip> zip_;
  QHash<QString, qint64> sizes_;
  QHash<QString, quint32> crcs_;
};

}  // namespace tallowmere::package
