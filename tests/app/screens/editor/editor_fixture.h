/*
 * Gives each test a cleared draft folder, redirected standard folders and faked file dialogs, then
 * shows an editor page in a real, active window. open() builds the shell, pushes the page and
 * keeps the future that push() returns; left() and result() read that future to tell whether the
 * page has gone and what it handed back. message() reads the shell, so open() has to come first.
 */
#pragma once

#include "app/editor/editor_controller.h"
#include "app/editor/editor_view.h"
#include "app/shell/main.h"
#include "app/screens/editor/draft_store.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "app/widgets/message_bar.h"
#include "core/idle_game/game_state.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace tallowmere::testing {

// A shell with an editor page pushed on it, fake file dialogs and a scratch
// documents folder.
class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs_ = installFakeFileDialogs();
    installFakeStandardFolders(documents_.path());
    // Waiting first keeps pending draft work from writing into the folder while it is being
    // removed.
    DraftStore::waitForIdle();
    QDir(DraftStore::folder()).removeRecursively();
  }

  void TearDown() override {
    // The shell goes before the wait, so draft work started by closing it is waited for too.
    app_.reset();
    DraftStore::waitForIdle();
  }

  EntryEditorScreen* open(std::optional<QString> content = std::nullopt,
                          std::optional<QString> title = std::nullopt, bool withGame = false,
                          int width = 1280, const QString& draftKey = {}) {
    if (withGame && !game_) game_ = std::make_unique<IdleGameState>();
    // A second open() in a test destroys the previous shell, so page pointers from before it must
    // not be used again.
    app_ = std::make_unique<MyApp>(new QWidget());
    app_->resize(width, 800);
    app_->show();
    app_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(app_.get()));
    auto* page = new EntryEditorScreen(std::move(content), std::move(title),
                                       withGame ? game_.get() : nullptr);
    if (!draftKey.isEmpty()) page->setDraftKey(draftKey);
    result_ = app_->navigator()->push(page);
    QCoreApplication::processEvents();
    return page;
  }

  bool left() const { return result_.isFinished(); }
  // QFuture::result() would block while there is no result, hence the count check.
  QVariant result() const { return result_.resultCount() ? result_.result() : QVariant(); }
  QString message() const {
    return app_->messageBar()->isVisible() ? app_->messageBar()->text() : QString();
  }
  QString mediaFolder() const { return documents_.path() + QStringLiteral("/media"); }

  QTemporaryDir documents_;
  FakeFileDialogs* dialogs_ = nullptr;
  std::unique_ptr<IdleGameState> game_;  // outlives the shell and its panels
  std::unique_ptr<MyApp> app_;
  QFuture<QVariant> result_;
};

}  // namespace tallowmere::testing
