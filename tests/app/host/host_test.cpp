#include "main_window.h"
#include "register_generated_plugins.h"

#include "app/view_controller.h"
#include "core/data/database.h"
#include "core/data/journal_store.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

TEST(HostTest, InstallingTheViewKeepsTheFrameAndRegistersPluginsInOrder) {
  ScratchDatabase db;
  MainWindow window;
  const QRect before = window.geometry();
  EXPECT_EQ(window.centralWidget(), window.viewController());
  EXPECT_EQ(window.geometry(), before);
  EXPECT_EQ(window.viewController()->registeredPluginKeys(),
            (QStringList{QStringLiteral("FilePickerPlugin"), QStringLiteral("FileSelectorPlugin"),
                         QStringLiteral("PathProviderPlugin"), QStringLiteral("RichTextEditorPlugin"),
                         QStringLiteral("ScreenInfoPlugin"), QStringLiteral("SqlitePlugin"),
                         QStringLiteral("UrlLauncherPlugin"), QStringLiteral("VideoPlayerPlugin"),
                         QStringLiteral("WindowManagerPlugin")}));
  // The window is shown by the window service once ready, titled TallowMere.
  EXPECT_FALSE(window.isVisible());
  ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("TallowMere"));
  EXPECT_EQ(window.geometry().size(), before.size());
}

// Starts the real program with a scratch home and ends it with a signal.
class ProgramRun {
 public:
  ProgramRun() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  }
  QString databasePath() const {
    return home_.path() + QStringLiteral("/data/TallowMere/TallowMere/databases/Tallowmere.db");
  }
  bool start() {
    process_.start(QStringLiteral(TALLOWMERE_BINARY), {});
    return process_.waitForStarted(10000);
  }
  bool endWith(int signal) {
    ::kill(static_cast<pid_t>(process_.processId()), signal);
    return process_.waitForFinished(20000);
  }
  QProcess& process() { return process_; }

 private:
  QTemporaryDir home_;
  QProcess process_;
};

TEST(HostTest, QuitSignalsEndTheProgramLikeClosingItsWindow) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    // The store is created on first use by the home screen; the battle
    // starts soon after the game panel is shown.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(run.databasePath()); }, 20000)) << signal;
    QTest::qWait(800);
    ASSERT_TRUE(run.endWith(signal)) << signal;
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit) << signal;
    EXPECT_EQ(run.process().exitCode(), 0) << signal;
    // The last writes, the final game save among them, reached the file.
    auto db = data::Database::open(run.databasePath().toStdString());
    EXPECT_TRUE(data::getUserProfile(db).has_value());
    auto game = data::getIdleGameState(db);
    ASSERT_TRUE(game.has_value()) << signal;
    const auto saved = nlohmann::json::parse((*game)["game_state"].get<std::string>(), nullptr, false);
    EXPECT_TRUE(saved.is_object() && saved.contains("player")) << signal;
  }
}

}  // namespace
