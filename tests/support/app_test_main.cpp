// Test entry point for the UI tests: one QApplication on the offscreen
// platform (or X11, see below), a scratch HOME and Qt's test-mode standard
// paths.
#include <gtest/gtest.h>

#include "app/event_loop.h"
#include "app/widgets/accessible_faces.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  // An offscreen platform given with options (a screen of a given size, for
  // the scaling tests) is kept, and so is X11 when asked for with
  // TALLOWMERE_TEST_X11=1 (tests of real windows covering each other).
  const bool x11 = qEnvironmentVariable("TALLOWMERE_TEST_X11") == QStringLiteral("1");
  if (x11) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QStringLiteral("offscreen:"))) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  tallowmere::installEventLoopDeferral();
  tallowmere::installAccessibleFaces();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
