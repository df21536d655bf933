// Display scaling: at 100 %, 150 % and 200 % on a 1280 x 900 screen (853 x 600
// and 640 x 450 pixels of the program at the larger two) every dialog fits
// the screen's free area and scrolls inside when its content does not. The cases run in a child
// process of this test, started with the scale factor and the screen size.
#include "app/idle_game/talent_selection_dialog.h"
#include "app/idle_game/idle_game_widget.h"
#include "app/shell/main.h"
#include "app/screens/backups/backups_dialog.h"
#include "app/screens/editor/insert_media_dialog.h"
#include "app/screens/editor/link_dialog.h"
#include "app/screens/home/create_journal_dialog.h"
#include "app/screens/home/edit_tags_dialog.h"
#include "app/screens/home/export_by_tag_dialog.h"
#include "app/screens/home/rename_journal_dialog.h"
#include "app/screens/journal/task_dialog.h"
#include "app/widgets/confirm_delete_dialog.h"
#include "app/widgets/fitting_scroll_area.h"
#include "core/idle_game/game_state.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>

#include <functional>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

constexpr const char* kChildFlag = "TALLOWMERE_SCALED_CHILD";

bool inChild() { return qEnvironmentVariableIsSet(kChildFlag); }

// Runs this executable's scaled cases at the given scale factor on a
// 1280 x 900 screen; their exit code.
int runScaled(const QString& factor) {
  QTemporaryDir dir;
  const QString config = dir.filePath(QStringLiteral("screen.json"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return -1;
  file.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1280, "height": 900,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  file.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
  env.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
  env.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=ScaledChild.*")});
  if (!child.waitForFinished(180000)) return -1;
  return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

TEST(ScaledDialogsTest, FitTheScreenAt100And150And200Percent) {
  if (inChild()) GTEST_SKIP();
  EXPECT_EQ(runScaled(QStringLiteral("1")), 0);
  EXPECT_EQ(runScaled(QStringLiteral("1.5")), 0);
  EXPECT_EQ(runScaled(QStringLiteral("2")), 0);
}

// ---- cases run in the child ----

class ScaledChild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (inChild()) applyTheme();
  }
  void SetUp() override {
    if (!inChild()) GTEST_SKIP() << "runs at a scale factor, from FitTheScreenAt100And150And200Percent";
    // A window as large as the screen lets it be: the program's main window
    // at its largest.
    screen_ = QGuiApplication::primaryScreen()->availableGeometry();
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    ASSERT_EQ(screen_.width(), static_cast<int>(1280 / factor));
    window_.setGeometry(screen_);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  // Shown, laid out, and wholly inside the screen's free area.
  void expectFits(ModalDialog* dialog) {
    if (!dialog->isVisible()) dialog->openModal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::qWait(20);  // queued size reports of the content
    const QRect shown(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
    EXPECT_TRUE(screen_.contains(shown))
        << dialog->objectName().toStdString() << " at " << shown.x() << "," << shown.y() << " "
        << shown.width() << "x" << shown.height() << " on " << screen_.width() << "x"
        << screen_.height();
    // Every button in its row can be reached.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (!button->isVisibleTo(dialog) || button->parentWidget()->objectName() != QStringLiteral("dialogButtons"))
        continue;
      const QRect inDialog(button->mapTo(dialog, QPoint(0, 0)), button->size());
      EXPECT_TRUE(dialog->rect().contains(inDialog)) << button->text().toStdString();
    }
  }

  ScratchDatabase db_;
  QRect screen_;
  QWidget window_;
};

TEST_F(ScaledChild, TalentDialogFitsScrollsAndLetsTheUserOut) {
  auto player = std::make_unique<PlayerCharacter>(PlayerCharacter::Options{.level = 3, .hasPendingTalent = true});
  IdleGameState state(std::move(player), 1350);
  QPointer<TalentSelectionDialog> dialog =
      new TalentSelectionDialog(state, [] {}, [] {}, false, &window_);
  expectFits(dialog);
  FittingScrollArea* scroll = dialog->scrollingContent();
  ASSERT_NE(scroll, nullptr);
  if (qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() > 1) {
    // The 600-pixel content is taller than the room left: it scrolls.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  } else {
    // A 900-pixel screen has the room for all of it.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
  }

  // Tab through every card: each comes into sight in turn.
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  for (TalentCard* card : dialog->cards()) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.data(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), card) << card->talent().id;
    const QRect onScreen(card->mapToGlobal(QPoint(0, 0)), card->size());
    const QRect view(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
    EXPECT_TRUE(view.intersects(onScreen)) << card->talent().id;
  }
  // Escape leads to the way out, which takes the user out.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_EQ(QApplication::focusWidget(), dialog->skipButton());
  QTest::keyClick(dialog->skipButton(), Qt::Key_Space);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
  EXPECT_FALSE(state.player().hasPendingTalent);
}

TEST_F(ScaledChild, EveryOtherDialogFits) {
  const QStringList tags = {QStringLiteral("work"), QStringLiteral("home"), QStringLiteral("travel")};
  const std::vector<std::function<ModalDialog*(QWidget*)>> dialogs = {
      [&](QWidget* p) { return new CreateJournalDialog(p, tags); },
      [](QWidget* p) { return new RenameJournalDialog(p, QStringLiteral("Trip")); },
      [&](QWidget* p) { return new EditTagsDialog(p, tags, tags.join(QStringLiteral(", "))); },
      [&](QWidget* p) { return new ExportByTagDialog(p, tags); },
      [](QWidget* p) {
        return new ConfirmDeleteDialog(p, QStringLiteral("Delete Topic?"),
                                       deleteQuestion(QStringLiteral("Trip"), QStringLiteral("? This action cannot be undone.")));
      },
      [](QWidget* p) { return new TaskDialog(p, false, QString()); },
      [](QWidget* p) { return new LinkDialog(QString(), p); },
      [](QWidget* p) { return new InsertMediaDialog(InsertMediaDialog::Kind::Image, p); },
      [](QWidget* p) { return new BackupsDialog(p); },
  };
  for (const auto& make : dialogs) {
    QPointer<ModalDialog> dialog = make(&window_);
    SCOPED_TRACE(dialog->metaObject()->className());
    expectFits(dialog);
    delete dialog.data();
  }
  // The game panel's own dialogs.
  IdleGameState state;
  IdleGameWidget panel(state, &window_);
  for (const auto& open : {&IdleGameWidget::_showLevelsDialog, &IdleGameWidget::_showGearSlotsDialog}) {
    (panel.*open)();
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<ModalDialog*>(top);
      if (!dialog || !dialog->isVisible()) continue;
      SCOPED_TRACE(dialog->objectName().toStdString());
      expectFits(dialog);
      delete dialog;
    }
  }
}

}  // namespace
