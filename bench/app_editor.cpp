// The entry editor's document with a 1 MB entry of 10,000 formatted runs and
// 50 images: opening it in the view until laid out, saving it, typing one
// character in its middle (in the view alone, and in the whole entry editor
// page at 50 keys a second, with or without the battle beside it), and the
// memory it takes with 50 12-megapixel photos shown.
#include "app/editor/editor_controller.h"
#include "app/editor/editor_fonts.h"
#include "app/editor/editor_view.h"
#include "app/editor/image_store.h"
#include "app/shell/main.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "core/content/stored_content.h"
#include "core/idle_game/game_state.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace tallowmere;
using content::Json;

namespace {

QTemporaryDir& photoFolder() {
  static QTemporaryDir dir;
  return dir;
}

// 50 copies of one 4000 x 3000 JPEG with enough detail to compress like a
// photo; the copies have their own paths, so each is decoded on its own.
const std::vector<std::string>& photos() {
  static const std::vector<std::string> paths = [] {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 4000, 3000);
    sky.setColorAt(0, QColor(250, 160, 60));
    sky.setColorAt(1, QColor(30, 60, 160));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(7);
    for (int i = 0; i < 3000; ++i) {
      painter.fillRect(QRect(random.bounded(4000), random.bounded(3000), random.bounded(200),
                             random.bounded(200)),
                       QColor::fromRgb(random.generate()));
    }
    painter.end();
    const QString first = photoFolder().filePath(QStringLiteral("photo-0.jpg"));
    image.save(first, "JPEG", 85);
    std::vector<std::string> all{first.toStdString()};
    for (int i = 1; i < 50; ++i) {
      const QString path = photoFolder().filePath(QStringLiteral("photo-%1.jpg").arg(i));
      QFile::copy(first, path);
      all.push_back(path.toStdString());
    }
    return all;
  }();
  return paths;
}

// About 1 MB stored: 10,000 runs of about 70 characters in eight formats, a
// line attribute every four runs, and an image line every 200 runs.
std::string storedEntry() {
  static const std::string stored = [] {
    const Json textFormats[] = {nullptr,
                                {{"bold", true}},
                                {{"italic", true}},
                                {{"color", "#FF2196F3"}},
                                {{"link", "https://example.com/page"}},
                                {{"bold", true}, {"italic", true}},
                                {{"code", true}},
                                {{"size", "large"}}};
    const Json lineFormats[] = {nullptr,
                                {{"header", 2}},
                                {{"list", "bullet"}},
                                {{"list", "ordered"}},
                                {{"blockquote", true}},
                                {{"list", "checked"}}};
    const std::string words =
        "The lake was still in the morning and we walked along the shore until sunrise. ";
    content::DocumentBuilder builder;
    for (int i = 0; i < 10000; ++i) {
      builder.text(words.substr(0, 58 + i % 13) + std::to_string(i) + " ", textFormats[i % 8]);
      if (i % 4 == 3) builder.text("\n", lineFormats[(i / 4) % 6]);
      if (i % 200 == 199) {
        builder.embed({{"image", photos()[std::size_t(i / 200)]}});
        builder.text("\n");
      }
    }
    return builder.build().serialize();
  }();
  return stored;
}

struct Open {
  std::unique_ptr<MyApp> shell;
  editor::EditorController* controller = nullptr;
  editor::EditorView* view = nullptr;
};

// What the entry editor does to open an entry: read the stored form, build
// the document, show it in the view.
Open open(const std::string& stored) {
  Open o;
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  const content::LoadedDocument loaded = content::loadDocument(stored);
  o.controller = new editor::EditorController(loaded.document, page);
  o.view = new editor::EditorView(o.controller, page);
  layout->addWidget(o.view);
  o.shell = std::make_unique<MyApp>(page);
  o.shell->resize(1000, 800);
  o.shell->show();
  return o;
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_OpenInTheView(benchmark::State& state) {
  const std::string stored = storedEntry();
  std::vector<double> read, built, firstPaint, afterwards;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    const content::LoadedDocument loaded = content::loadDocument(stored);
    read.push_back(double(timer.nsecsElapsed()) / 1e6);
    auto* controller = new editor::EditorController(loaded.document, page);
    built.push_back(double(timer.nsecsElapsed()) / 1e6);
    auto* view = new editor::EditorView(controller, page);
    layout->addWidget(view);
    auto shell = std::make_unique<MyApp>(page);
    shell->resize(1000, 800);
    shell->show();
    view->viewport()->grab();  // the first screen laid out and drawn
    firstPaint.push_back(double(timer.nsecsElapsed()) / 1e6);
    view->document()->documentLayout()->documentSize();  // and the rest laid out
    const qint64 laidOut = timer.nsecsElapsed();
    QCoreApplication::processEvents();  // with what the view queued meanwhile
    view->document()->documentLayout()->documentSize();
    afterwards.push_back(double(timer.nsecsElapsed() - laidOut) / 1e6);
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    state.PauseTiming();
    shell.reset();
    state.ResumeTiming();
  }
  state.counters["read_ms"] = median(read);
  state.counters["built_ms"] = median(built);
  state.counters["first_paint_ms"] = median(firstPaint);
  state.counters["queued_work_ms"] = median(afterwards);
  state.counters["stored_MB"] = double(stored.size()) / 1e6;
}
BENCHMARK(BM_OpenInTheView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_Serialise(benchmark::State& state) {
  Open o = open(storedEntry());
  o.view->document()->documentLayout()->documentSize();
  std::string saved;
  for (auto _ : state) {
    saved = o.controller->serialize();
    benchmark::DoNotOptimize(saved.data());
  }
  if (saved != storedEntry()) state.SkipWithError("the saved form differs from the stored one");
}
BENCHMARK(BM_Serialise)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TypeOneCharacterInTheMiddle(benchmark::State& state) {
  Open o = open(storedEntry());
  o.view->document()->documentLayout()->documentSize();
  o.controller->setSelection(o.controller->length() / 2, o.controller->length() / 2);
  o.view->ensureCursorVisible();
  o.view->viewport()->grab();
  std::vector<double> times;
  std::vector<double> cpuTimes;  // this thread's own, without the waits of a busy machine
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuMs();
    QTest::keyClick(o.view, Qt::Key_X);
    // Its line laid out again and the screen drawn with it.
    o.view->document()->documentLayout()->documentSize();
    o.view->viewport()->repaint();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    times.push_back(ms);
    cpuTimes.push_back(threadCpuMs() - cpuStart);
    state.SetIterationTime(ms / 1e3);
  }
  const auto p99 = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
  };
  state.counters["median_ms"] = median(times);
  state.counters["p99_ms"] = p99(times);
  state.counters["median_cpu_ms"] = median(cpuTimes);
  state.counters["p99_cpu_ms"] = p99(cpuTimes);
}
BENCHMARK(BM_TypeOneCharacterInTheMiddle)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(500);


double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Typing in the middle of the entry in the whole entry editor page (its
// toolbar, find and remote-pictures bars, draft timer), 50 keys a second:
// each key's slot of 20 ms costs the user-interface thread what it does for
// that key (and, with the battle beside it, for the battle's frames in that
// slot). Argument: 1 runs the battle in the page's game panel.
void BM_TypeAtFiftyKeysASecondInTheEditorPage(benchmark::State& state) {
  const bool battle = state.range(0) == 1;
  IdleGameState game;
  auto shell = std::make_unique<MyApp>(new QWidget());
  shell->resize(1280, 800);
  shell->show();
  auto* page = new EntryEditorScreen(QString::fromStdString(storedEntry()), QStringLiteral("Long"),
                                     battle ? &game : nullptr);
  shell->navigator()->push(page);
  if (!QTest::qWaitFor([&] { return !page->isLoading() && page->editorView(); }, 60000)) {
    state.SkipWithError("the entry did not open");
    return;
  }
  editor::EditorView* view = page->editorView();
  view->document()->documentLayout()->documentSize();
  view->setFocus();
  const int middle = view->document()->characterCount() / 2;
  QTextCursor cursor = view->textCursor();
  cursor.setPosition(middle);
  view->setTextCursor(cursor);
  view->ensureCursorVisible();
  QTest::qWait(500);  // the page settled, the battle started
  std::vector<double> cpuTimes;
  const double processStart = processCpuMs();
  QElapsedTimer wall;
  wall.start();
  for (auto _ : state) {
    const qint64 slotEnd = wall.elapsed() + 20;
    const double cpuStart = threadCpuMs();
    QTest::keyClick(view, Qt::Key_X);
    // Waiting in the event loop as the program does, until the slot ends.
    if (wall.elapsed() < slotEnd) {
      QEventLoop slot;
      QTimer::singleShot(int(slotEnd - wall.elapsed()), Qt::PreciseTimer, &slot, &QEventLoop::quit);
      slot.exec();
    }
    cpuTimes.push_back(threadCpuMs() - cpuStart);
    state.SetIterationTime(double(cpuTimes.back()) / 1e3);
  }
  const double processMs = processCpuMs() - processStart;
  std::vector<double> sorted = cpuTimes;
  std::sort(sorted.begin(), sorted.end());
  state.counters["median_cpu_ms"] = sorted[sorted.size() / 2];
  state.counters["p99_cpu_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  state.counters["process_cpu_ms_per_key"] = processMs / double(cpuTimes.size());
  page->editorView()->document()->setModified(false);
  shell.reset();
}
BENCHMARK(BM_TypeAtFiftyKeysASecondInTheEditorPage)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(500);

long statusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

void BM_MemoryWithFiftyPhotosShown(benchmark::State& state) {
  photos();
  for (auto _ : state) {
    std::string stored = "[";
    for (const std::string& path : photos()) {
      stored += R"({"insert":{"image":")" + path + R"("}},{"insert":"\n"},)";
    }
    stored += R"({"insert":"\n"}])";
    Open o = open(stored);
    editor::ImageStore& store = editor::ImageStore::instance();
    // Scroll through the entry so that every photo is drawn.
    QScrollBar* bar = o.view->verticalScrollBar();
    const auto allDecoded = [&] {
      int decoded = 0;
      for (const std::string& path : photos()) {
        if (store.decodedSize(QString::fromStdString(path)).isValid()) ++decoded;
      }
      return decoded;
    };
    for (int pass = 0; pass < 3; ++pass) {
      for (int y = 0; y <= bar->maximum(); y += o.view->viewport()->height() / 2) {
        bar->setValue(y);
        o.view->viewport()->repaint();
        QTest::qWait(20);
        store.waitForDecodes();
        QCoreApplication::processEvents();
        o.view->viewport()->repaint();
      }
    }
    state.counters["photos_decoded"] = allDecoded();
    state.counters["cache_MB"] = double(store.cachedBytes()) / (1 << 20);
    state.counters["rss_MB"] = double(statusKilobytes("VmRSS:")) / 1024;
    state.counters["peak_rss_MB"] = double(statusKilobytes("VmHWM:")) / 1024;
  }
}
BENCHMARK(BM_MemoryWithFiftyPhotosShown)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  applyTheme();
  editor::registerEditorFonts();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
