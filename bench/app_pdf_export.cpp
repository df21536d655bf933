// PDF of a journal of 1,000 entries with 100 photos (3000 x 2000 JPEG):
// wall time and the peak memory of the process while it is written.
#include "app/export/pdf_export.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <fstream>

using namespace tallowmere;
using namespace tallowmere::exporting;

namespace {

// Kept between runs: encoding the photos takes a while.
QStringList photos() {
  const QString folder = QDir::tempPath() + QStringLiteral("/tallowmere-bench-pdf");
  QDir().mkpath(folder);
  QStringList paths;
  for (int i = 0; i < 100; ++i) {
    const QString path = folder + QStringLiteral("/photo-%1.jpg").arg(i);
    // Listed before the check below, so reused photos keep their place and the list always has 100
    // paths in number order.
    paths << path;
    if (QFileInfo::exists(path)) continue;
    QImage image(3000, 2000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 2000);
    // Hues wrap at 360. Photo 10 runs from hue 370 % 360 = 10 at the top to 460 % 360 = 100 at the
    // bottom.
    sky.setColorAt(0, QColor::fromHsv((i * 37) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((i * 37 + 90) % 360, 200, 90));
    painter.fillRect(image.rect(), sky);
    // Seeded with the photo's number: the pictures differ from each other, but a deleted one comes
    // back with the same shapes.
    QRandomGenerator random(i);
    for (int k = 0; k < 400; ++k) {
      painter.setBrush(QColor::fromRgb(random.generate()));
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(QPointF(random.bounded(3000), random.bounded(2000)), random.bounded(10, 200),
                          random.bounded(10, 200));
    }
    // Painting is ended explicitly so that the image is complete before it is encoded.
    painter.end();
    image.save(path, "JPEG", 90);
  }
  return paths;
}

JournalForExport journal() {
  const QStringList images = photos();
  JournalForExport j;
  j.title = "A year of notes";
  // Tasks 0, 3, 6 and so on up to 18 are marked as done, 7 of the 20.
  for (int t = 0; t < 20; ++t) j.tasks.push_back({"Task number " + std::to_string(t), t % 3 == 0});
  const std::string paragraph =
      "The morning was grey and the harbour smelled of tar and fish. We walked along the quay "
      "and counted the boats, then sat in the small cafe by the church until the rain stopped. ";
  for (int e = 0; e < 1000; ++e) {
    std::string ops = R"([{"insert":"Day )" + std::to_string(e) + R"(\n","attributes":{"header":2}},)";
    ops += R"({"insert":")" + paragraph + paragraph + R"("},{"insert":"bold words","attributes":{"bold":true}},)";
    ops += R"({"insert":" and a list:\n"},{"insert":"first"},{"insert":"\n","attributes":{"list":"bullet"}},)";
    ops += R"({"insert":"second"},{"insert":"\n","attributes":{"list":"bullet"}},)";
    if (e % 10 == 0) {
      // Every tenth entry takes the next photo, so entry 990 uses index 99, the last one.
      ops += R"({"insert":{"image":")" + images[e / 10].toStdString() + R"("}},{"insert":"\n"},)";
    }
    ops += R"({"insert":")" + paragraph + R"(\n"}])";
    char date[32];
    // Days stop at 28, so each month accepts them: entry 13 is dated 2024-02-14.
    std::snprintf(date, sizeof date, "2024-%02d-%02dT08:00:00.000", 1 + e % 12, 1 + e % 28);
    j.entries.push_back({"Entry " + std::to_string(e), date, ops});
  }
  return j;
}

// Peak resident memory of the process in MB since the last reset.
double peakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  // Reads the file word by word; the word after the label is the value in kB, so 2048 gives 2 MB.
  // Without that label the result is 0.
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024;
    }
  }
  return 0;
}

// On Linux, writing 5 here sets the peak back to the current resident size. The temporary stream
// is closed at the end of the statement, so the reset has been written when the function returns.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_JournalPdf(benchmark::State& state) {
  const JournalForExport j = journal();
  const QString target = QDir::tempPath() + QStringLiteral("/tallowmere-bench-journal.pdf");
  PdfResult result;
  for (auto _ : state) {
    resetPeak();
    // Read straight after the reset, this is close to the resident size before the export. The
    // peak less this value is what writing the PDF added.
    const double before = peakMegabytes();
    result = writeJournalPdf(j, target);
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["peak_before_MB"] = before;
  }
  state.counters["pages"] = result.pages;
  // The size must be read before the file is removed below. It is in units of 1e6 bytes, while the
  // memory figures divide kB by 1024.
  state.counters["file_MB"] = QFileInfo(target).size() / 1e6;
  QFile::remove(target);
}
BENCHMARK(BM_JournalPdf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform when created. Unlike a
  // default, it replaces a value already set.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
