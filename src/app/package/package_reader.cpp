/*
 * Opens a package and refuses it in the constructor unless its whole table of contents passes
 * checkContents(), so the later calls work on names and sizes already held to the limits. The
 * table's sizes are kept in sizes_, and read() holds the real data against them while it unpacks.
 * readDocument() collects a member in memory and extract() streams one to disk, both through
 * read(). Problems are thrown as PackageError, a stop by the caller as PackageCancelled.
 */
#include "app/package/package_reader.h"

#include "core/data/package_media.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QFile>
#include <QSet>

namespace tallowmere::package {

namespace {

// Bytes unpacked at a time, and so also how often extract() reports progress and can be stopped.
constexpr qint64 kChunk = 1024 * 1024;
// Members up to this size skip the ratio test: small, very regular files can pack extremely well
// without being a danger to the disk.
constexpr qint64 kRatioFloor = 1024 * 1024;
constexpr quint16 kEncrypted = 0x1;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
// The Unix file type in a member's external attributes, and a link's.
constexpr quint32 kFileType = 0170000;
constexpr quint32 kLinkType = 0120000;

[[noreturn]] void refuse(const QString& why) { throw PackageError(why.toStdString()); }

QString damaged(const QString& what) {
  return QStringLiteral("the package is damaged (") + what + u')';
}

}  // namespace

PackageReader::PackageReader(const QString& path, const PackageLimits& limits)
    : path_(path), zip_(std::make_unique<QuaZip>(path)) {
  if (!zip_->open(QuaZip::mdUnzip)) {
    refuse(QStringLiteral("it is not a TallowMere package, or it is damaged or cut short"));
  }
  // If this throws, the destructor does not run, but zip_ is already a complete member and is
  // released.
  checkContents(limits);
}

PackageReader::~PackageReader() {
  if (zip_->isOpen()) zip_->close();
}

void PackageReader::checkContents(const PackageLimits& limits) {
  // The count first: a table of 100,000 members is not listed at all.
  const int count = zip_->getEntriesCount();
  if (count < 0) refuse(damaged(QStringLiteral("its table of contents cannot be read")));
  if (count > limits.maxMembers) {
    refuse(QStringLiteral("it holds %1 files; a package holds at most %2")
               .arg(count)
               .arg(limits.maxMembers));
  }
  const QList<QuaZipFileInfo64> members = zip_->getFileInfoList64();
  // A listing that fails partway comes back shorter than the count.
  if (members.size() != count) refuse(damaged(QStringLiteral("its table of contents is cut short")));
  qint64 total = 0;
  for (const QuaZipFileInfo64& info : members) {
    const QString& name = info.name;
    // A folder entry for media/ is what ZIP tools add; it holds nothing.
    if (name == QStringLiteral("media/") && info.uncompressedSize == 0) continue;
    const QByteArray utf8 = name.toUtf8();
    if (!data::isPackageMemberName(std::string_view(utf8.constData(), size_t(utf8.size())))) {
      refuse(QStringLiteral("it holds a file with a name a package may not use: ") + name);
    }
    // The upper 16 bits hold the Unix mode when a Unix tool made the package. Mode 0120777 masked
    // with the file type gives 0120000, a link.
    if (info.isSymbolicLink() || ((info.externalAttr >> 16) & kFileType) == kLinkType) {
      refuse(QStringLiteral("it holds a link: ") + name);
    }
    if (info.flags & kEncrypted) refuse(QStringLiteral("it holds an encrypted file: ") + name);
    if (info.method != kStored && info.method != kDeflated) {
      refuse(QStringLiteral("it holds a file packed in an unknown way: ") + name);
    }
    if (sizes_.contains(name)) refuse(QStringLiteral("it holds the same file twice: ") + name);
    // A size of 2^63 or more turns negative in the signed type, which the test below refuses.
    const auto unpacked = qint64(info.uncompressedSize);
    const auto packed = qint64(info.compressedSize);
    if (unpacked < 0 || unpacked > limits.maxMemberBytes) {
      refuse(QStringLiteral("%1 is larger than %2 GB unpacked")
                 .arg(name)
                 .arg(limits.maxMemberBytes >> 30));
    }
    // The divisor is at least 1, so a member claiming no packed bytes does not divide by zero. 2
    // MB from 1 KB is a ratio of 2048.
    if (unpacked > kRatioFloor && unpacked / std::max<qint64>(packed, 1) > limits.maxRatio) {
      refuse(QStringLiteral("%1 would unpack to far more than it takes in the package").arg(name));
    }
    // A stored file takes what it holds; deflating never grows a file by
    // more than a few bytes in a thousand. A table saying otherwise hides
    // more data than it admits to.
    const qint64 mostPacked = info.method == kStored ? unpacked : unpacked + unpacked / 1000 + 1024;
    if (packed > mostPacked || (info.method == kStored && packed != unpacked)) {
      refuse(QStringLiteral("the packed size of %1 does not match its unpacked size").arg(name));
    }
    total += unpacked;
    // Tested after each member, so the sum stays within one member's limit of the maximum and
    // cannot run on towards an overflow.
    if (total > limits.maxTotalBytes) {
      refuse(QStringLiteral("it would unpack to more than %1 GB").arg(limits.maxTotalBytes >> 30));
    }
    // Recorded only once the member has passed its checks. The same map finds duplicates above and
    // gives read() the size to expect.
    sizes_.insert(name, unpacked);
    crcs_.insert(name, info.crc);
  }
  if (!has(QString::fromLatin1(data::kPackageDocument.data(),
                               qsizetype(data::kPackageDocument.size())))) {
    refuse(QStringLiteral("it holds no journal.json"));
  }
}

// Adds up the sizes the table claims. read() refuses a member that unpacks to more, so the sum is
// an upper bound for the media.
qint64 PackageReader::mediaBytes() const {
  qint64 total = 0;
  for (auto it = sizes_.begin(); it != sizes_.end(); ++it) {
    if (it.key().startsWith(QStringLiteral("media/"))) total += it.value();
  }
  return total;
}

template <typename Sink>
void PackageReader::read(const QString& member, Sink sink) {
  // Moves the archive's one current position, which QuaZipFile then reads from, so members can
  // only be read one after another. The match is case-sensitive, like the keys of sizes_.
  if (!zip_->setCurrentFile(member, QuaZip::csSensitive)) {
    refuse(damaged(member + QStringLiteral(" cannot be found")));
  }
  QuaZipFile in(zip_.get());
  if (!in.open(QIODevice::ReadOnly)) refuse(damaged(member + QStringLiteral(" cannot be read")));
  const qint64 expected = sizes_.value(member);
  QByteArray buffer(kChunk, Qt::Uninitialized);
  qint64 done = 0;
  for (;;) {
    const qint64 n = in.read(buffer.data(), kChunk);
    if (n < 0) refuse(damaged(member + QStringLiteral(" cannot be unpacked")));
    // An empty member ends here in the first round and the sink is not called at all.
    if (n == 0) break;
    done += n;
    // The reader stops at the size the table gives; more is never taken.
    if (done > expected) refuse(damaged(member + QStringLiteral(" is larger than it says")));
    sink(buffer.constData(), n, done);
  }
  if (done != expected) refuse(damaged(member + QStringLiteral(" is cut short")));
  // The checksum result is known only on closing, after the sink has had all the data. Callers
  // must not use what they collected until read() returns.
  in.close();
  if (in.getZipError() == UNZ_CRCERROR) {
    refuse(damaged(member + QStringLiteral(" does not match its checksum")));
  }
  if (in.getZipError() != UNZ_OK) refuse(damaged(member + QStringLiteral(" cannot be unpacked")));
}

QByteArray PackageReader::readDocument() {
  const QString name =
      QString::fromLatin1(data::kPackageDocument.data(), qsizetype(data::kPackageDocument.size()));
  QByteArray text;
  // The whole document is held in memory; its size was limited by checkContents().
  text.reserve(sizes_.value(name));
  read(name, [&text](const char* data, qint64 n, qint64) { text.append(data, n); });
  return text;
}

void PackageReader::extract(const QString& member, const QString& target,
                            const std::function<bool(qint64)>& unpacked) {
  QFile out(target);
  // NewOnly makes an existing target an error. That happens before the try block, so the file that
  // was there is not removed.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    refuse(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + out.errorString());
  }
  try {
    read(member, [&](const char* data, qint64 n, qint64 done) {
      if (out.write(data, n) != n) {
        refuse(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + out.errorString());
      }
      // Asked after the chunk is written. Stopping leaves through the same cleanup as a failure.
      if (!unpacked(done)) throw PackageCancelled();
    });
    if (!out.flush()) refuse(QStringLiteral("cannot write ") + target);
  } catch (...) {
    // Closed before removal, since some platforms do not delete an open file. This also covers a
    // bad checksum, found only after all the bytes were written.
    out.close();
    QFile::remove(target);
    throw;
  }
}

}  // namespace tallowmere::package
