// The entry editor page on a large entry: opening it until the document is
// laid out and drawn (1 MB of formatted text with 50 images), and the cost of
// one typed character while the game panel runs beside the editor.
#include "app/editor/editor_controller.h"
#include "app/editor/editor_view.h"
#include "app/event_loop.h"
#include "app/shell/main.h"
#include "app/platform/platform_services.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "core/content/document.h"
#include "core/idle_game/game_state.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace tallowmere;

namespace {

// About 1 MB: 10,000 formatted runs over 2,000 lines, and 50 images.
QString largeEntry(const QString& imageFolder) {
  const char* keys[] = {"bold", "italic", "underline", "strike", "code"};
  content::Json ops = content::Json::array();
  int images = 0;
  for (int i = 0; i < 10000; ++i) {
    content::Json attributes = content::Json::object();
    // Neighbouring runs always get different keys, so no two of them share a format and could be
    // joined into one. Since 5 and 7 have no common factor, each key turns up both with and
    // without the colour.
    attributes[keys[i % 5]] = true;
    if (i % 7 == 0) attributes["color"] = "#FF2196F3";
    // Padded below to at least 90 characters: run 1000 starts at 59 and takes three paddings of
    // 11, giving 92. Ten thousand of these make up most of the megabyte.
    std::string text = "Run " + std::to_string(i) + " of a long day, written down before it fades away; ";
    while (text.size() < 90) text += "more words ";
    ops.push_back({{"insert", text}, {"attributes", attributes}});
    if (i % 5 == 4) {
      content::Json line = {{"insert", "\n"}};
      // A line's format sits on its line break, not on its text. With five runs to a line, this
      // makes one line in ten a bullet.
      if (i % 50 == 4) line["attributes"] = {{"list", "bullet"}};
      ops.push_back(line);
    }
    // Holds for i = 100, 300, up to 9900, which is 50 times. Each is the first run of a line, so
    // the image follows that run and its own line break splits the line there.
    if (i % 200 == 100 && images < 50) {
      ops.push_back({{"insert", {{"image", (imageFolder + QStringLiteral("/photo%1.jpg").arg(images++)).toStdString()}}}});
      ops.push_back({{"insert", "\n"}});
    }
  }
  return QString::fromStdString(content::Document::fromJson(ops).serialize());
}

// The names must match those largeEntry() puts into the entry, photo0.jpg to photo49.jpg. Colour
// and number differ from picture to picture, so no two files are the same image.
void writeImages(const QString& folder) {
  QImage image(1600, 1200, QImage::Format_RGB32);
  QPainter p(&image);
  for (int i = 0; i < 50; ++i) {
    p.fillRect(image.rect(), QColor::fromHsv((i * 37) % 360, 160, 200));
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
    image.save(folder + QStringLiteral("/photo%1.jpg").arg(i), "JPG", 85);
  }
}

// Asking for documentSize() forces the layout of the whole document, not just the visible part;
// grab() then draws the viewport at once. The page must already have its editorView().
void shown(EntryEditorScreen* page) {
  page->editorView()->document()->documentLayout()->documentSize();
  page->editorView()->viewport()->grab();
}

struct Fixture {
  QTemporaryDir dir;
  QString entry;
  Fixture() {
    writeImages(dir.path());
    entry = largeEntry(dir.path());
  }
};

// Built at the first call, which has to come after main() has made the QApplication, because
// writeImages() draws text. Being static, it keeps the image folder until the program exits.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_OpenLargeEntry(benchmark::State& state) {
  // Fetched before the loop, so that writing the images and building the entry are not timed.
  const QString entry = fixture().entry;
  IdleGameState game;
  for (auto _ : state) {
    // A new shell for each iteration; making and destroying it are part of the measured time.
    MyApp app(new QWidget());
    app.resize(1400, 900);
    app.show();
    auto* page = new EntryEditorScreen(entry, QStringLiteral("A long day"), &game);
    app.navigator()->push(page);
    shown(page);
  }
  state.SetLabel(std::to_string(entry.toUtf8().size() / 1024) + " KB");
}
BENCHMARK(BM_OpenLargeEntry)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// What the user waits for: the page up and its first screen of text drawn.
// The rest of the document is laid out afterwards in the view's own steps.
void BM_OpenLargeEntryFirstScreen(benchmark::State& state) {
  const QString entry = fixture().entry;
  IdleGameState game;
  for (auto _ : state) {
    MyApp app(new QWidget());
    app.resize(1400, 900);
    app.show();
    auto* page = new EntryEditorScreen(entry, QStringLiteral("A long day"), &game);
    app.navigator()->push(page);
    // Draws the whole page with its toolbar and panels, but without the documentSize() call of
    // shown(), which would force the full layout.
    page->grab();
  }
}
BENCHMARK(BM_OpenLargeEntryFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_KeystrokeBesideTheGame(benchmark::State& state) {
  IdleGameState game;
  MyApp app(new QWidget());
  app.resize(1400, 900);
  app.show();
  auto* page = new EntryEditorScreen(fixture().entry, QStringLiteral("A long day"), &game);
  app.navigator()->push(page);
  // Lays everything out beforehand, so the first key does not pay for it.
  shown(page);
  page->controller()->setSelection(page->controller()->length() / 2, page->controller()->length() / 2);
  page->editorView()->setFocus();
  page->editorView()->ensureCursorVisible();
  QTest::qWait(500);  // the battle is running
  std::vector<double> ms;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(page->editorView(), Qt::Key_A);
    // repaint() draws immediately, where update() would leave the drawing to the event loop,
    // outside the measured time.
    page->editorView()->viewport()->repaint();
    ms.push_back(timer.nsecsElapsed() / 1e6);
    state.PauseTiming();
    QCoreApplication::processEvents();  // the game's frames, between keys
    state.ResumeTiming();
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  // With 300 keys this is index 297 of the sorted times, the third slowest.
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}
BENCHMARK(BM_KeystrokeBesideTheGame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
  // Both settings must come before the QApplication: the platform is chosen in its constructor,
  // and test mode keeps standard paths away from the user's own data.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  installEventLoopDeferral();
  applyTheme();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
