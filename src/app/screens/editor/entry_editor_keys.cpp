// The editor page's keys: shortcuts, and the way in and out of the text.

#include "app/editor/editor_controller.h"
#include "app/editor/editor_view.h"
#include "app/screens/editor/editor_toolbar.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "app/screens/editor/find_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>

namespace tallowmere {

void EntryEditorScreen::installShortcuts() {
  auto add = [this](const QList<QKeySequence>& keys, auto action) {
    auto* shortcut = new QShortcut(this);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, action);
    // Keys of one shortcut that all match a shifted key (Ctrl+Shift+8 and
    // Ctrl+*) make the match ambiguous; they still mean this one action.
    connect(shortcut, &QShortcut::activatedAmbiguously, this, action);
  };
  auto seq = [](const char* text) { return QKeySequence(QString::fromLatin1(text)); };
  add({QKeySequence::Save}, [this] { _saveDocument(); });
  add({seq("Escape")}, [this] {
    QWidget* focused = QApplication::focusWidget();
    if (findBar_ && findBar_->isVisible() && findBar_->isAncestorOf(focused)) {
      findBar_->closeBar();
    } else if (toolbar_ && view_ && toolbar_->isAncestorOf(focused)) {
      // Back to the text, where the cursor still is.
      view_->setFocus(Qt::ShortcutFocusReason);
    } else {
      leave();
    }
  });
  add({seq("Alt+Left")}, [this] { leave(); });
  auto whenReady = [this](auto action) {
    return [this, action] {
      if (_editorController && toolbar_) action();
    };
  };
  // Redo has a second key on other systems; people bring the habit along.
  add({seq("Ctrl+Y")}, whenReady([this] { _editorController->redo(); }));
  add({seq("Ctrl+B")}, whenReady([this] { toolbar_->toggle("bold", true); }));
  add({seq("Ctrl+I")}, whenReady([this] { toolbar_->toggle("italic", true); }));
  add({seq("Ctrl+U")}, whenReady([this] { toolbar_->toggle("underline", true); }));
  add({seq("Ctrl+K")}, whenReady([this] { openLinkDialog(); }));
  add({seq("Ctrl+F")}, whenReady([this] { findBar_->openBar(); }));
  add({seq("F3")},
      whenReady([this] { findBar_->isVisible() ? findBar_->findNext() : findBar_->openBar(); }));
  add({seq("Shift+F3")}, whenReady([this] {
        findBar_->isVisible() ? findBar_->findPrevious() : findBar_->openBar();
      }));
  // With Shift held the key may arrive as the shifted symbol.
  add({seq("Ctrl+Shift+7"), seq("Ctrl+&")},
      whenReady([this] { toolbar_->toggle("list", "ordered"); }));
  add({seq("Ctrl+Shift+8"), seq("Ctrl+*")},
      whenReady([this] { toolbar_->toggle("list", "bullet"); }));
  add({seq("Ctrl+Shift+9"), seq("Ctrl+(")}, whenReady([this] { toolbar_->toggleCheckList(); }));
  add({seq("Ctrl+Shift+X")}, whenReady([this] { toolbar_->toggle("strike", true); }));
  add({seq("Ctrl+E")}, whenReady([this] { toolbar_->toggle("code", true); }));
  add({seq("Ctrl+=")}, whenReady([this] { toolbar_->toggle("script", "sub"); }));
  add({seq("Ctrl+Shift+="), seq("Ctrl++"), seq("Ctrl+Shift++")},
      whenReady([this] { toolbar_->toggle("script", "super"); }));
  add({seq("Ctrl+Shift+Q")}, whenReady([this] { toolbar_->toggle("blockquote", true); }));
  add({seq("Ctrl+Alt+C")}, whenReady([this] { toolbar_->toggle("code-block", true); }));
  add({seq("Ctrl+]")}, whenReady([this] { _editorController->changeIndent(1); }));
  add({seq("Ctrl+[")}, whenReady([this] { _editorController->changeIndent(-1); }));
  // The desktop's key for the toolbar.
  add({seq("F10"), seq("Alt+F10")}, whenReady([this] { toolbar_->enter(); }));
  add({seq("Ctrl+1")}, whenReady([this] { toolbar_->setHeader(1); }));
  add({seq("Ctrl+2")}, whenReady([this] { toolbar_->setHeader(2); }));
  add({seq("Ctrl+3")}, whenReady([this] { toolbar_->setHeader(3); }));
  add({seq("Ctrl+0")}, whenReady([this] { toolbar_->setHeader(0); }));
}

bool EntryEditorScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == titleField_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
         key->key() == Qt::Key_Tab) &&
        view_) {
      view_->setFocus();
      return true;
    }
  }
  if (watched == view_ && event->type() == QEvent::ShortcutOverride) {
    // The text view would take Ctrl+K as "delete to the end of the line".
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_K && key->modifiers() == Qt::ControlModifier) {
      event->ignore();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tallowmere
