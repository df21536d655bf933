// A journal of 500 entries with 200 photos of 4 MB packaged and imported
// back, each against copying the same files with cp (and syncing them, as
// the package is synced before it is renamed into place). /0: the files are
// in the page cache; /1: they start on disk.
#include "app/data/database_helper.h"
#include "app/export/export_images.h"
#include "app/package/package_import.h"
#include "app/package/package_writer.h"
#include "core/data/exchange.h"
#include "core/data/journal_store.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QUuid>

using namespace tallowmere;

namespace {

// Measures packaging a journal with photos and importing it back, each as a ratio to cp plus a
// sync of the same media folder. photos() supplies the files and document() the exported journal
// text that names them. BM_PackageAgainstCp leaves its package in the shared temporary folder and
// BM_ImportAgainstCp reads it from there, so a package must have been written before the import
// can run. Old output is removed, and for argument 1 the page cache dropped, before the clock
// starts.
constexpr int kEntries = 500;
constexpr int kPhotos = 200;
constexpr qint64 kPhotoBytes = 4LL * 1024 * 1024;

QString root() { return QDir::tempPath() + QStringLiteral("/tallowmere-bench-package"); }
QString media() { return root() + QStringLiteral("/here/media"); }

// Kept between runs: a small JPEG followed by noise up to 4 MB (a photo's
// size; a reader still sees a JPEG).
QStringList photos() {
  QDir().mkpath(media());
  QStringList names = QDir(media()).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
  // Enough files from an earlier run are reused, the first 200 by name. entryList gives bare
  // names, so the folder is put in front. With fewer, a full new set is written.
  if (names.size() >= kPhotos) {
    for (QString& name : names) name = media() + u'/' + name;
    return names.mid(0, kPhotos);
  }
  QByteArray head;
  {
    QBuffer buffer(&head);
    buffer.open(QIODevice::WriteOnly);
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(&buffer, "JPEG");
  }
  QStringList paths;
  // The fixed seed gives the same noise whenever the set is made; only the file names are random.
  QRandomGenerator random(7);
  for (int i = 0; i < kPhotos; ++i) {
    const QString path = media() + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         QStringLiteral(".jpg");
    QByteArray bytes = head;
    bytes.resize(kPhotoBytes);
    // Leaves the first and last 1024 bytes alone, so the JPEG's start survives. The count is in
    // 32-bit words: (4194304 - 2048) / 4 = 1048064.
    random.fillRange(reinterpret_cast<quint32*>(bytes.data() + 1024), (kPhotoBytes - 2048) / 4);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    paths << path;
  }
  return paths;
}

std::string document(const QStringList& images) {
  // The journal is built in a throwaway in-memory store and then exported, so the text has the
  // form the app's own export produces.
  data::Database db = data::Database::openInMemory();
  const int64_t id = data::insertJournal(db, {{"game_title", "A year"}, {"created_at", "2024-01-01T08:00:00.000"}});
  for (int e = 0; e < kEntries; ++e) {
    std::string ops = R"([{"insert":"Day )" + std::to_string(e) + R"( by the harbour\n"},)";
    if (e % 5 < 2) {
      // Two entries in every five carry a photo, which uses all 200 exactly once: entry 6 takes
      // index 1 * 2 + 1 = 3, and entry 496 takes 99 * 2 + 1 = 199.
      ops += R"({"insert":{"image":")" + images[(e / 5) * 2 + e % 5].toStdString() + R"("}},)";
    }
    ops += R"({"insert":"The boats came in late.\n"}])";
    data::insertEntry(db, {{"journal_id", id}, {"title", "Entry " + std::to_string(e)},
                           {"content", ops}, {"created_at", "2024-01-01T08:00:00.000"}});
  }
  return data::exportJournal(db, data::getAllJournals(db).front());
}

// Arg 1: the files start on disk, not in memory, as a year of photos does
// (needs root to drop the page cache; skipped otherwise).
bool dropCaches() {
  // The kernel drops only clean pages, so pending writes have to reach the disk first.
  QProcess::execute(QStringLiteral("sync"), {});
  QFile control(QStringLiteral("/proc/sys/vm/drop_caches"));
  return control.open(QIODevice::WriteOnly) && control.write("3\n") == 2;
}

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

double copyWithCp(const QString& to, bool cold) {
  // If the target existed, cp -r would put the source folder inside it instead of recreating it
  // there.
  QDir(to).removeRecursively();
  if (cold) dropCaches();
  QElapsedTimer timer;
  timer.start();
  QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), media(), to});
  // Counted in the time, since a copy may otherwise return while its data is still in memory.
  QProcess::execute(QStringLiteral("sync"), {QStringLiteral("-f"), to});
  return seconds(timer);
}

void BM_PackageAgainstCp(benchmark::State& state) {
  const QStringList images = photos();
  const std::string text = document(images);
  const QString package = root() + QStringLiteral("/year.tallowmere");
  // Made once, outside the timing, with the package's own size limit for a member.
  const exporting::ImageGate gate =
      exporting::ExportImages(media(), false).fileGate(package::PackageLimits{}.maxMemberBytes);
  const bool cold = state.range(0) == 1;
  if (cold && !dropCaches()) {
    state.SkipWithError("dropping the page cache needs root");
    return;
  }
  for (auto _ : state) {
    QFile::remove(package);
    const double cp = copyWithCp(root() + QStringLiteral("/copy"), cold);
    // The cp run has just read the photos back into the page cache, so a cold run has to drop it
    // again.
    if (cold) dropCaches();
    QElapsedTimer timer;
    timer.start();
    package::writeJournalPackage(package, text, media(), gate, [](int, int) { return true; });
    const double packed = seconds(timer);
    state.SetIterationTime(packed);
    state.counters["cp_s"] = cp;
    state.counters["package_s"] = packed;
    // Above 1 means slower than cp: 3 s against 2 s gives 1.5. The counters are overwritten on
    // each pass and so show the last one.
    state.counters["ratio"] = packed / cp;
  }
}
BENCHMARK(BM_PackageAgainstCp)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ImportAgainstCp(benchmark::State& state) {
  const QString package = root() + QStringLiteral("/year.tallowmere");
  // A package left in the temporary folder by an earlier process will do as well.
  if (!QFile::exists(package)) {
    state.SkipWithError("run BM_PackageAgainstCp first");
    return;
  }
  const QString there = root() + QStringLiteral("/there");
  const bool cold = state.range(0) == 1;
  if (cold && !dropCaches()) {
    state.SkipWithError("dropping the page cache needs root");
    return;
  }
  for (auto _ : state) {
    const double cp = copyWithCp(root() + QStringLiteral("/copy"), cold);
    // Takes away the previous pass's database and media together, so each import starts from
    // nothing. The folder must be there again before the database is opened in it.
    QDir(there).removeRecursively();
    QDir().mkpath(there);
    if (cold) dropCaches();
    data::Database db = data::Database::open((there + QStringLiteral("/t.db")).toStdString());
    const QString into = there + QStringLiteral("/media");
    QElapsedTimer timer;
    timer.start();
    // Staging comes first because the commit works from its result; both are timed, together with
    // the sync that follows.
    const package::StagedPackage staged =
        package::stagePackage(package, into, [](qint64, qint64) { return true; });
    package::commitPackage(db, staged, into);
    QProcess::execute(QStringLiteral("sync"), {QStringLiteral("-f"), into});
    const double imported = seconds(timer);
    state.SetIterationTime(imported);
    state.counters["cp_s"] = cp;
    state.counters["import_s"] = imported;
    state.counters["ratio"] = imported / cp;
  }
}
BENCHMARK(BM_ImportAgainstCp)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
