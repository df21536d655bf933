#pragma once

// An entry open in the editing view, in a shown window of its own: what the
// editor tests drive.

#include "app/editor/editor_controller.h"
#include "app/editor/editor_view.h"
#include "app/shell/main.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace tallowmere::testing {

struct EditorWindow {
  std::unique_ptr<MyApp> app;
  editor::EditorController* controller = nullptr;
  editor::EditorView* view = nullptr;

  // Shows the document in an 800 x 600 window, the view focused.
  void open(const content::Document& document) {
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    controller = new editor::EditorController(document, page);
    view = new editor::EditorView(controller, page);
    layout->addWidget(view);
    app = std::make_unique<MyApp>(page);
    app->resize(800, 600);
    app->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    view->setFocus();
  }
};

}  // namespace tallowmere::testing
