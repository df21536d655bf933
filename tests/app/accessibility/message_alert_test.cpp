// Messages reach screen readers as alerts and wait while the user reads them.
#include "app/shell/main.h"
#include "app/widgets/accessible_events.h"
#include "app/widgets/message_bar.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

class MessageAlertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setAccessibleEventObserver([this](QAccessibleEvent& e) { events_.emplace_back(e.type(), e.object()); });
    window_.resize(800, 600);
    window_.show();
  }
  void TearDown() override { setAccessibleEventObserver({}); }
  std::vector<std::pair<QAccessible::Event, QObject*>> events_;
  QWidget window_;
};

TEST_F(MessageAlertTest, AMessageRaisesAnAlertWithItsText) {
  auto* bar = new MessageBar(&window_);
  bar->showMessage(QStringLiteral("Could not open feedback page"));
  const auto alert = std::find_if(events_.begin(), events_.end(),
                                  [](const auto& e) { return e.first == QAccessible::Alert; });
  ASSERT_NE(alert, events_.end());
  EXPECT_EQ(alert->second, bar);
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Could not open feedback page"));
}

// What the desktop's bridge passes on: an object of role alert that is
// shown. The first message shows the bar (the toolkit tells the bridge); one
// that replaces another while the bar is up shows it anew.
TEST_F(MessageAlertTest, EachMessageIsAnAlertShownForTheDesktopsReaders) {
  auto* bar = new MessageBar(&window_);
  auto shownAnew = [this, bar] {
    return std::count_if(events_.begin(), events_.end(), [bar](const auto& e) {
      return e.first == QAccessible::ObjectShow && e.second == bar;
    });
  };
  ASSERT_FALSE(bar->isVisible());
  bar->showMessage(QStringLiteral("Please enter a title for your entry."));
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(shownAnew(), 0);  // once is enough
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
  EXPECT_EQ(face->role(), QAccessible::AlertMessage);
  EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Please enter a title for your entry."));
  EXPECT_FALSE(face->state().invisible);

  events_.clear();
  bar->showMessage(QStringLiteral("Exported to /tmp/x.pdf"));
  EXPECT_EQ(shownAnew(), 1);
  EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Exported to /tmp/x.pdf"));
}

TEST_F(MessageAlertTest, AMessageStaysWhileItHasTheFocus) {
  auto* bar = new MessageBar(&window_);
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  bar->showMessage(QStringLiteral("Error saving entry. Please try again."));
  bar->findChild<QLabel*>()->setFocus();  // the user clicked into the text to copy it
  QTest::qWait(MessageBar::kDurationMs + 300);
  EXPECT_TRUE(bar->isVisible());
  window_.setFocus();
  EXPECT_TRUE(waitUntil([bar] { return !bar->isVisible(); }, MessageBar::kRecheckMs + 1000));
}

}  // namespace
