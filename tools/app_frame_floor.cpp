// What a frame costs at the least on this machine: a window that repaints a
// small strip 25 times a second, as the battle's bars do, and writes a
// 760-byte game save per frame on a worker thread through the store, as the
// battle does (into a scratch database; not with --no-save). No game, no
// widgets beyond one. Run it under the same display as the program and read
// its CPU from /proc (tools/measure_battle.sh takes it as its binary), to
// tell the program's own cost from that of the window system and the store.
// Usage: app_frame_floor [--no-save]
#include "core/data/database.h"
#include "core/data/journal_store.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <unistd.h>
#endif

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

constexpr int kFrameMs = 40;

class Strip : public QWidget {
 public:
  void step() {
    width_ = (width_ + 1) % 200;
    update(20, 20, 204, 10);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(20, 20, 204, 10), Qt::black);
    p.fillRect(QRect(22, 22, width_, 6), QColor(0xFF, 0xEB, 0x3B));
  }

 private:
  int width_ = 0;
};

// One thread owning the connection, woken per job, as the store's worker.
class Saver {
 public:
  explicit Saver(std::string path) : thread_([this, path] { run(path); }) {}
  ~Saver() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void save(std::string text) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(text));
    }
    wake_.notify_one();
  }

 private:
  void run(const std::string& path) {
    tallowmere::data::Database db = tallowmere::data::Database::open(path);
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      std::string text = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      tallowmere::data::saveIdleGameState(db, {{"game_state", text}});
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

#ifdef Q_OS_UNIX
// SIGTERM ends the event loop, so that the scratch database is removed.
int termPipe[2];

void quitOnTerm(QApplication& app) {
  if (::pipe(termPipe) != 0) return;
  std::signal(SIGTERM, [](int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(termPipe[1], &byte, 1);
  });
  auto* notifier = new QSocketNotifier(termPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, &QApplication::quit);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
#ifdef Q_OS_UNIX
  quitOnTerm(app);
#endif
  QTemporaryDir scratch;  // outlives the saver's connection
  std::optional<Saver> saver;
  if (!app.arguments().contains(QStringLiteral("--no-save"))) {
    if (!scratch.isValid()) return 1;
    saver.emplace(scratch.filePath(QStringLiteral("floor.db")).toStdString());
  }

  Strip window;
  window.resize(1300, 800);
  window.setAttribute(Qt::WA_OpaquePaintEvent);
  window.show();
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  // Each save differs from the one before, as the battle's do (an unchanged
  // row would not be written again).
  std::string save(760, 'x');
  long frame = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    window.step();
    const std::string count = std::to_string(++frame);
    save.replace(0, count.size(), count);
    if (saver) saver->save(save);
  });
  timer.start(kFrameMs);
  return app.exec();
}
