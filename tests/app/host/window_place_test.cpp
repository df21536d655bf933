/*
 * Checks where the main window is placed, first as pure geometry and then with a real window. The
 * first two tests feed tables of remembered places, screens and frame margins to placeWindow and
 * fitFrame and compare rectangles, so they need no particular display. The last one opens
 * MainWindow several times on one scratch data folder, so a place travels from a closing window
 * through the settings into the next window, and is clamped there when it does not fit.
 */
#include "window_place.h"
#include "main_window.h"

#include "app/platform/app_folders.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

const QSize kFirst(1280, 800);
// The two areas lie side by side: the laptop covers x 0 to 1365 and the monitor starts at 1366.
// The expected x values below depend on that.
const ScreenArea kLaptop{QStringLiteral("eDP-1"), QRect(0, 0, 1366, 738)};
const ScreenArea kMonitor{QStringLiteral("HDMI-1"), QRect(1366, 0, 2560, 1400)};

TEST(WindowPlaceTest, RememberedPlaceIsKeptOnAConnectedScreenAndClampedOntoIt) {
  struct Case {
    const char* what;
    std::optional<WindowPlace> remembered;
    QList<ScreenArea> screens;
    WindowPlace expected;
  };
  // The first screen in a list counts as the primary one. Centring gives 1366 + (2560 - 1280) / 2
  // = 2006 on the monitor and (1366 - 1280) / 2 = 43 on the laptop, where the height is cut from
  // 800 to 738. The overhanging window moves to 1366 - 600 = 766 and 738 - 400 = 338. The renamed
  // screen's window shows 66 columns on the laptop and 834 on the monitor, so the monitor wins.
  const Case cases[] = {
      {"first start: the first size, centred on the primary screen",
       std::nullopt,
       {kMonitor, kLaptop},
       {QRect(1366 + 640, 300, 1280, 800), false, QStringLiteral("HDMI-1")}},
      {"first start on a small screen: never larger than the screen",
       std::nullopt,
       {kLaptop},
       {QRect(43, 0, 1280, 738), false, QStringLiteral("eDP-1")}},
      {"remembered on a connected screen: kept as it was, maximised too",
       WindowPlace{QRect(1500, 100, 1000, 700), true, QStringLiteral("HDMI-1")},
       {kLaptop, kMonitor},
       {QRect(1500, 100, 1000, 700), true, QStringLiteral("HDMI-1")}},
      {"the large monitor is gone and the window was on it: first place",
       WindowPlace{QRect(2000, 100, 1800, 1200), false, QStringLiteral("HDMI-1")},
       {kLaptop},
       {QRect(43, 0, 1280, 738), false, QStringLiteral("eDP-1")}},
      {"the screen became smaller: the window shrinks and moves inside",
       WindowPlace{QRect(200, 150, 1800, 1000), true, QStringLiteral("eDP-1")},
       {kLaptop},
       {QRect(0, 0, 1366, 738), true, QStringLiteral("eDP-1")}},
      {"hanging over the edge: moved inside, size kept",
       WindowPlace{QRect(900, 500, 600, 400), false, QStringLiteral("eDP-1")},
       {kLaptop, kMonitor},
       {QRect(766, 338, 600, 400), false, QStringLiteral("eDP-1")}},
      {"the screen was renamed: the screen that shows most of the window",
       WindowPlace{QRect(1300, 50, 900, 600), false, QStringLiteral("DP-3")},
       {kLaptop, kMonitor},
       {QRect(1366, 50, 900, 600), false, QStringLiteral("HDMI-1")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowPlace got = placeWindow(c.remembered, c.screens, kFirst);
    EXPECT_EQ(got.frame, c.expected.frame);
    EXPECT_EQ(got.maximized, c.expected.maximized);
    EXPECT_EQ(got.screen, c.expected.screen);
  }
}

// Once framed, the title bar and borders fit on the screen too: a window as
// large as the free area at y = 20 (200 %, 1400 x 900) is moved up and
// shrunk by its frame.
TEST(WindowPlaceTest, TheFrameFitsTheFreeArea) {
  struct Case {
    const char* what;
    QRect geometry;
    QMargins frame;
    QRect available;
    QRect expected;
  };
  // The geometry excludes the frame, so the margins come off the free area first: 1400 - 2 - 2 =
  // 1396 wide and 900 - 37 - 2 = 861 high. Below the panel the top is 27 + 30 = 57.
  const Case cases[] = {
      {"as large as the screen, framed", QRect(0, 20, 1400, 900), QMargins(2, 37, 2, 2),
       QRect(0, 0, 1400, 900), QRect(2, 37, 1396, 861)},
      {"fits with its frame: unchanged", QRect(100, 80, 1000, 700), QMargins(2, 37, 2, 2),
       QRect(0, 0, 1400, 900), QRect(100, 80, 1000, 700)},
      {"the title bar above the screen: moved down", QRect(100, 10, 1000, 700), QMargins(2, 37, 2, 2),
       QRect(0, 0, 1400, 900), QRect(100, 37, 1000, 700)},
      {"below a top panel", QRect(300, 0, 800, 600), QMargins(0, 30, 0, 0), QRect(0, 27, 1400, 873),
       QRect(300, 57, 800, 600)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect got = fitFrame(c.geometry, c.frame, c.available);
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(c.available.contains(got.marginsAdded(c.frame)));
  }
}

// The real window in a scratch data folder: its place survives a restart,
// and a place larger than the screen comes back clamped onto it.
TEST(WindowPlaceTest, TheWindowRemembersItsPlaceAcrossStarts) {
  ScratchDatabase db;
  QTemporaryDir data;
  AppFolders::useDataFolder(data.path());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect chosen(screen.x() + 30, screen.y() + 20, MainWindow::kMinimumSize.width() + 10,
                     MainWindow::kMinimumSize.height() + 5);
  {
    MainWindow window;
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    window.setGeometry(chosen);
    window.close();
  }
  {
    MainWindow window;
    // Checked before the window is visible and again after, so a place that is applied late, or
    // changed by showing, fails the test.
    EXPECT_EQ(window.geometry(), chosen);
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    EXPECT_EQ(window.geometry(), chosen);
  }
  // Saved on a larger screen that is no longer there: the part on this one
  // decides, and the window fits the screen.
  const auto settings = AppFolders::settings();
  // No screen has this name, so the overlap has to decide. The rectangle starts inside the present
  // screen and is twice its size, which leaves the whole free area as the result.
  WindowPlace{QRect(screen.x() + 200, screen.y() + 100, screen.width() * 2, screen.height() * 2),
              false, QStringLiteral("gone")}
      .save(*settings);
  settings->sync();
  {
    MainWindow window;
    EXPECT_EQ(window.geometry(), screen);
  }
  // The folder was set through a static call and would outlast this test, while the temporary
  // directory goes when the test ends.
  AppFolders::useDataFolder(QString());
}

}  // namespace
