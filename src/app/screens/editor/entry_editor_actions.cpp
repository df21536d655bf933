// The editor page's actions: save, leave, drafts, media and dialogs.

#include "app/async.h"
#include "app/data/database_helper.h"
#include "app/editor/editor_controller.h"
#include "app/editor/editor_view.h"
#include "app/platform/platform_services.h"
#include "app/screens/editor/draft_store.h"
#include "app/screens/editor/editor_toolbar.h"
#include "app/screens/editor/entry_editor_screen.h"
#include "app/screens/editor/find_bar.h"
#include "app/screens/editor/insert_media_dialog.h"
#include "app/screens/editor/link_dialog.h"
#include "app/platform/media_files.h"
#include "app/utf8_text.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/modal_barrier.h"
#include "app/widgets/modal_dialog.h"
#include "app/widgets/navigator.h"
#include "core/content/stored_content.h"
#include "core/diagnostics.h"

#include <QApplication>
#include <QColorDialog>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <stdexcept>

namespace tallowmere {

namespace {

// Writes a colour as #AARRGGBB in capitals, alpha first: opaque red becomes "#FFFF0000".
// openColorDialog reads the same form back with QColor::fromString.
QString colorText(const QColor& color) { return color.name(QColor::HexArgb).toUpper(); }

// The link at the selection, or nothing when there is none or the attribute is not a string.
// Callers compare the results, so "no link" has to stay different from an empty address.
std::optional<QString> linkAt(editor::EditorController* controller) {
  const content::Json attributes = controller->selectionAttributes();
  const auto it = attributes.find("link");
  if (it == attributes.end() || !it->is_string()) return std::nullopt;
  return utf8ToQString(it->get_ref<const std::string&>());
}

}  // namespace

// ---- save and leave ----

void EntryEditorScreen::_saveDocument() {
  // A second save asked for while one is running is dropped, so an entry is not stored twice.
  if (!_editorController || saving_) return;
  const QString title = titleField_->text().trimmed();
  if (title.isEmpty()) {
    MessageBar::showFrom(this, QStringLiteral("Please enter a title for your entry."));
    return;
  }
  try {
    const QString content = QString::fromStdString(currentContent());
    // Checked before the draft is removed: without a navigator, finish could not hand over the
    // result, and the draft would be gone as well.
    if (!Navigator::of(this)) throw std::runtime_error("the page is not shown");
    // With a handler the page stores the entry itself and leaves only after success. Without one,
    // the title and content go back to whoever opened the page, as the result of the pop, and no
    // id is included.
    if (saveHandler_) {
      storeDocument(title, content);
      return;
    }
    QVariantMap result;
    result.insert(QStringLiteral("title"), title);
    result.insert(QStringLiteral("content"), content);
    removeDraft();
    finish(result);
  } catch (const std::exception& e) {
    logDiagnostic("Error saving document: ", e.what());
    MessageBar::showFrom(this, QStringLiteral("Error saving entry. Please try again."));
  }
}

// Locks the page, writes a draft, calls the handler and finishes in the callback. Success removes
// the draft and leaves; failure unlocks the page and keeps it open.
void EntryEditorScreen::storeDocument(const QString& title, const QString& content) {
  saving_ = true;
  draftTimer_.stop();
  // The text must not change while it is being stored: on success the content captured here
  // becomes the new starting point, and later typing would be lost when the page closes.
  setEditable(false);
  // Until the store has the entry, a crash or a failure leaves it as the
  // draft; the removal below is queued behind this write.
  if (!draftKey_.isEmpty() && hasChanges()) {
    // A failed draft is only logged, and the save itself goes on.
    whenDone(this, DraftStore::write(draftKey_, {title, content, QDateTime::currentDateTime()}),
             [](const Outcome<void>& outcome) {
               if (!outcome.ok()) logDiagnostic("Error saving draft: ", outcome.error.toStdString());
             });
  }
  QFuture<qint64> stored;
  // A handler may throw at once instead of returning a failed future. Both are turned into the
  // same outcome, so that the callback below is the one place that unlocks the page.
  try {
    stored = saveHandler_(title, content);
  } catch (const std::exception& e) {
    stored = failedFuture<qint64>(QString::fromUtf8(e.what()));
  }
  saveStatusDelay_.start();
  whenDone(this, stored, [this, title, content](const Outcome<qint64>& outcome) {
    saving_ = false;
    saveStatusDelay_.stop();
    saveStatus_->hide();
    if (!outcome.ok()) {
      // The page stays as it was, unsaved, with its draft: closing asks.
      setEditable(true);
      // The waiting close belonged to this attempt. If it were kept, a later successful save would
      // close the window unexpectedly.
      leaveAfterSave_ = nullptr;
      MessageBar::showFrom(this, QStringLiteral("Could not save the entry: ") + outcome.error);
      if (view_) view_->setFocus();
      return;
    }
    removeDraft();
    // What was stored becomes the new starting point, the one offerDraft compares a draft with.
    initialTitle_ = titleField_->text();
    initialSerialized_ = content.toStdString();
    restored_ = false;
    if (_editorController) _editorController->document()->setModified(false);
    QVariantMap result;
    result.insert(QStringLiteral("title"), title);
    result.insert(QStringLiteral("content"), content);
    result.insert(QStringLiteral("id"), *outcome.value);
    // Emptied before it is called, so it runs once even if it leads back into this page.
    const std::function<void()> proceed = std::exchange(leaveAfterSave_, nullptr);
    // When a closing window is waiting, its own action takes the place of the pop, and the result
    // is not passed on.
    if (proceed) {
      leaving_ = true;
      draftTimer_.stop();
      proceed();
    } else {
      finish(result);
    }
  });
}

// The view and the toolbar may not exist, hence the checks; the title field and the save button
// are expected to be there.
void EntryEditorScreen::setEditable(bool editable) {
  titleField_->setReadOnly(!editable);
  if (view_) view_->setReadOnly(!editable);
  if (toolbar_) toolbar_->setEnabled(editable);
  saveButton_->setEnabled(editable);
}

void EntryEditorScreen::showSaveStatus() {
  // A late call after the save has ended must not bring back the line that the callback has
  // hidden.
  if (!saving_) return;
  saveStatus_->setText(DatabaseHelper::instance().status().isWaitingForLock()
                           ? QStringLiteral("Waiting for the journal file, locked by another program…")
                           : QStringLiteral("Saving…"));
  saveStatus_->show();
}

// leaving_ is set before the pop, so that scheduleDraft and writeDraft do nothing from here on; a
// late draft would bring back the file that was just removed.
void EntryEditorScreen::finish(const QVariant& result) {
  leaving_ = true;
  draftTimer_.stop();
  if (Navigator* navigator = Navigator::of(this)) navigator->pop(result);
}

// Ignored while a save is running, since its callback decides whether the page closes. Without
// changes the page closes at once; otherwise the user is asked first.
void EntryEditorScreen::leave() {
  if (leaving_ || saving_) return;
  if (!hasChanges()) {
    removeDraft();
    finish({});
    return;
  }
  askToDiscard([this] {
    removeDraft();
    finish({});
  });
}

// True means the caller may go on at once, and proceed is not called. False means that proceed
// runs later, after a successful save or after "Discard", or not at all if the user keeps editing.
bool EntryEditorScreen::confirmLeave(std::function<void()> proceed) {
  if (leaving_) return true;
  if (saving_) {
    // The window closes once the entry is stored; a failed save asks again.
    leaveAfterSave_ = std::move(proceed);
    return false;
  }
  if (!hasChanges()) return true;
  askToDiscard([this, proceed] {
    removeDraft();
    leaving_ = true;
    proceed();
  });
  return false;
}

// Leaves without asking: changes go to the draft instead of being discarded, to be offered by
// offerDraft when the entry is opened again. Any open discard question is closed and a waiting
// close is forgotten.
void EntryEditorScreen::keepUnsavedWork() {
  if (leaving_) return;
  if (discardDialog_) closeDialog(discardDialog_);
  draftTimer_.stop();
  leaveAfterSave_ = nullptr;
  if (!draftKey_.isEmpty() && _editorController && hasChanges()) {
    DraftStore::write(draftKey_, {titleField_->text(),
                                  QString::fromStdString(_editorController->serialize()),
                                  QDateTime::currentDateTime()});
  }
  // On disk before the process may end.
  DraftStore::waitForIdle();
  leaving_ = true;
}

void EntryEditorScreen::askToDiscard(std::function<void()> discard) {
  // A second request brings the open dialog to the front; that dialog keeps the action it was
  // created with.
  if (discardDialog_ && discardDialog_->isVisible()) {
    discardDialog_->raise();
    discardDialog_->activateWindow();
    return;
  }
  auto* dialog = new ModalDialog(this, QStringLiteral("Discard changes to this entry?"), true);
  dialog->setObjectName(QStringLiteral("discardDialog"));
  auto* text = new QLabel(QStringLiteral("Your changes have not been saved."), dialog);
  dialog->content()->addWidget(text);
  auto* discardButton = dialog->addButton(QStringLiteral("Discard"));
  discardButton->setObjectName(QStringLiteral("discardButton"));
  makeDestructive(discardButton);
  auto* keep = dialog->addButton(QStringLiteral("Keep Editing"), true);
  keep->setObjectName(QStringLiteral("keepEditingButton"));
  connect(keep, &QPushButton::clicked, dialog, [this, dialog] {
    closeDialog(dialog);
    if (view_) view_->setFocus();
  });
  connect(discardButton, &QPushButton::clicked, dialog, [dialog, discard] {
    // Closed first, because discard may pop the page on which the dialog was opened.
    closeDialog(dialog);
    discard();
  });
  discardDialog_ = dialog;
  dialog->openModal();
  keep->setFocus();
}

// ---- drafts ----

void EntryEditorScreen::scheduleDraft() {
  // At most kDraftDelayMs behind the user, however long they keep typing.
  if (draftKey_.isEmpty() || leaving_ || _isLoading) return;
  // A running timer is left alone. Restarting it at each change would put the write off for as
  // long as the typing goes on.
  if (!draftTimer_.isActive()) draftTimer_.start();
}

void EntryEditorScreen::writeDraft() {
  if (draftKey_.isEmpty() || leaving_ || !_editorController) return;
  QFuture<void> done;
  if (hasChanges()) {
    DraftStore::Draft draft{titleField_->text(),
                            QString::fromStdString(currentContent()),
                            QDateTime::currentDateTime()};
    done = DraftStore::write(draftKey_, draft);
  } else {
    // The text is back to where it started, for instance after undo, so an older draft would offer
    // changes that no longer exist.
    done = DraftStore::remove(draftKey_);
  }
  whenDone(this, done, [this](const Outcome<void>& outcome) {
    if (!outcome.ok()) {
      logDiagnostic("Error saving draft: ", outcome.error.toStdString());
      // Said once until drafts work again: the text is only on screen now.
      if (!std::exchange(draftFailureShown_, true)) {
        MessageBar::showFrom(this, QStringLiteral("Could not keep a draft of this entry: ") +
                                     outcome.error);
      }
    } else {
      draftFailureShown_ = false;
    }
    // Sent after a failure and after a removal too, so it means that the attempt is over, not that
    // a file exists.
    emit draftSaved();
  });
}

void EntryEditorScreen::removeDraft() {
  // The timer stops first, or it could queue a new write behind the removal and bring the draft
  // back.
  draftTimer_.stop();
  if (!draftKey_.isEmpty()) DraftStore::remove(draftKey_);
}

void EntryEditorScreen::offerDraft() {
  if (draftOffered_ || draftKey_.isEmpty() || _isLoading || leaving_) return;
  // Set before the read, so the question comes at most once per page, whatever the read finds.
  draftOffered_ = true;
  const std::optional<DraftStore::Draft> draft = DraftStore::read(draftKey_);
  if (!draft) return;
  if (draft->title == titleField_->text() && draft->content.toStdString() == initialSerialized_) {
    DraftStore::remove(draftKey_);  // nothing that is not stored already
    return;
  }
  const QString when =
      QLocale(QLocale::English).toString(draft->savedAt, QStringLiteral("d MMMM yyyy 'at' HH:mm"));
  auto* dialog =
      new ModalDialog(this, QStringLiteral("Restore unsaved changes from %1?").arg(when), false);
  dialog->setObjectName(QStringLiteral("restoreDraftDialog"));
  auto* text = new QLabel(
      QStringLiteral("This entry has changes that were not saved when the program last closed."),
      dialog);
  text->setWordWrap(true);
  dialog->content()->addWidget(text);
  auto* discard = dialog->addButton(QStringLiteral("Discard"));
  discard->setObjectName(QStringLiteral("discardDraftButton"));
  auto* restore = dialog->addButton(QStringLiteral("Restore"), true);
  restore->setObjectName(QStringLiteral("restoreDraftButton"));
  // The click comes after this method has returned, so the handler needs its own copy of the
  // draft.
  const DraftStore::Draft kept = *draft;
  connect(discard, &QPushButton::clicked, dialog, [this, dialog] {
    closeDialog(dialog);
    DraftStore::remove(draftKey_);
  });
  connect(restore, &QPushButton::clicked, dialog, [this, dialog, kept] {
    closeDialog(dialog);
    const content::LoadedDocument loaded = content::loadDocument(kept.content.toStdString());
    titleField_->setText(kept.title);
    installDocument(loaded.document);
    // The starting title and content are not touched, so the restored text still differs from the
    // stored entry. The draft file also stays, because nothing has been saved yet.
    restored_ = true;
    view_->setFocus();
    emit draftSaved();
  });
  dialog->openModal();
  restore->setFocus();
}

// ---- media ----

void EntryEditorScreen::_copyToMediaDir(const QString& source,
                                        std::function<void(std::optional<QString>)> done) {
  // The pointer becomes null when the page is destroyed. After that, done is not called at all,
  // which is why callers may capture the page in it; while the page exists, done gets the new
  // path, or nothing after a failure.
  QPointer<EntryEditorScreen> self(this);
  // The console line is written even when the page has gone meanwhile.
  whenDone(qApp, media::copyIntoMediaFolder(source), [self, done](const Outcome<QString>& copied) {
    if (!copied.ok()) {
      logDiagnostic("Error copying media: ", copied.error.toStdString());
      if (self) {
        MessageBar::showFrom(self, QStringLiteral("Failed to add media"));
        done(std::nullopt);
      }
      return;
    }
    if (self) done(*copied.value);
  });
}

void EntryEditorScreen::_insertImage() {
  if (!_editorController || !view_) return;
  whenDone(this, PlatformServices::instance().fileDialogs().openImage(),
           [this](const Outcome<std::optional<QString>>& chosen) {
             // A failed dialog, a cancelled one and an empty path all end here without a message.
             if (!chosen.ok() || !*chosen.value || (*chosen.value)->isEmpty()) return;
             _copyToMediaDir(**chosen.value, [this](std::optional<QString> target) {
               if (target) insertMediaAtCursor(*target);
             });
           });
}

void EntryEditorScreen::insertMediaAtCursor(const QString& path) {
  // Text shown read-only takes no pictures.
  if (!_editorController || !view_) return;
  // The cursor may have moved while the file was copied: take it now.
  const int length = _editorController->length();
  int i = _editorController->baseOffset();
  // A cursor outside the text falls back to the last position: with length 12, both -1 and 12
  // become 11.
  if (i < 0 || i > length - 1) i = length - 1;
  // An embed takes up one position. With the cursor at 4 the picture goes to 4, the line break to
  // 5, and the cursor ends at 6, on the line below.
  _editorController->replaceWithEmbed(i, 0, content::Json{{"image", path.toStdString()}}, i + 1,
                                      i + 1);
  _editorController->replaceText(i + 1, 0, QStringLiteral("\n"), i + 2, i + 2);
  emit mediaInserted(path);
}

void EntryEditorScreen::insertEmbed(const char* kind, const QString& source, bool lineBreakAfter) {
  if (!_editorController) return;
  const int base = _editorController->baseOffset();
  const int extent = _editorController->extentOffset();
  // A selection made backwards has its base after its extent. Base 9 and extent 4 give start 4 and
  // length 5, so the embed replaces those five positions and the cursor lands at 5.
  const int start = std::min(base, extent);
  const int length = std::abs(base - extent);
  _editorController->replaceWithEmbed(start, length, content::Json{{kind, source.toStdString()}},
                                      start + 1, start + 1);
  if (lineBreakAfter)
    _editorController->replaceText(start + 1, 0, QStringLiteral("\n"), start + 2, start + 2);
  emit mediaInserted(source);
}

void EntryEditorScreen::pasteImage(const QImage& image) {
  QPointer<EntryEditorScreen> self(this);
  whenDone(qApp, media::storeImageInMediaFolder(image), [self](const Outcome<QString>& stored) {
    if (!stored.ok()) {
      logDiagnostic("Error copying media: ", stored.error.toStdString());
      if (self) MessageBar::showFrom(self, QStringLiteral("Failed to add media"));
      return;
    }
    // insertMediaAtCursor checks the controller and view again and takes the cursor as it is now,
    // since the user may have gone on typing while the image was stored.
    if (self) self->insertMediaAtCursor(*stored.value);
  });
}

// ---- dialogs ----

void EntryEditorScreen::openInsertMediaDialog(bool video) {
  auto* dialog = new InsertMediaDialog(
      video ? InsertMediaDialog::Kind::Video : InsertMediaDialog::Kind::Image, this);
  const char* kind = video ? "video" : "image";
  connect(dialog, &InsertMediaDialog::chosen, this, [this, kind](const QString& source) {
    // The selection is read when the source is chosen, not when the dialog opens, and selected
    // text is replaced.
    insertEmbed(kind, source, false);
    if (view_) view_->setFocus();
  });
  dialog->openModal();
}

void EntryEditorScreen::openLinkDialog() {
  if (!_editorController) return;
  // A collapsed cursor inside a link edits that whole link.
  if (_editorController->baseOffset() == _editorController->extentOffset()) {
    if (const std::optional<QString> link = linkAt(_editorController)) {
      int start = _editorController->baseOffset();
      int end = start;
      const int last = _editorController->length() - 1;
      // Tests one position by really selecting it, so the selection moves during the search and
      // has to be set again afterwards. Comparing addresses stops the search at a neighbouring
      // link to another place. With a link from 4 to 9 and the cursor at 6, start walks down to 4
      // and end up to 9.
      auto linkOver = [this](int from, int to) {
        _editorController->setSelection(from, to);
        return linkAt(_editorController);
      };
      while (start > 0 && linkOver(start - 1, start) == link) --start;
      while (end < last && linkOver(end, end + 1) == link) ++end;
      _editorController->setSelection(start, end);
    }
  }
  auto* dialog = new LinkDialog(linkAt(_editorController).value_or(QString()), this);
  connect(dialog, &LinkDialog::applied, this, [this](const QString& link) {
    const int base = _editorController->baseOffset();
    const int extent = _editorController->extentOffset();
    if (base == extent) {
      // Nothing selected: the address itself becomes the linked text.
      const int length = static_cast<int>(link.size());
      // The new text is inserted selected, so that format applies to it, and then the cursor is
      // collapsed behind it. A 10-character address at 3 is selected from 3 to 13, and the cursor
      // ends at 13.
      _editorController->replaceText(base, 0, link, base, base + length);
      _editorController->format("link", link.toStdString());
      _editorController->setSelection(base + length, base + length);
    } else {
      _editorController->format("link", link.toStdString());
    }
    if (view_) view_->setFocus();
  });
  connect(dialog, &LinkDialog::removed, this, [this] {
    // Null clears the attribute over the selection, which was widened to the whole link above if
    // the cursor stood inside one.
    _editorController->format("link", nullptr);
    if (view_) view_->setFocus();
  });
  dialog->openModal();
  dialog->field()->setFocus();
}

void EntryEditorScreen::openColorDialog(const QString& key) {
  if (!_editorController) return;
  const content::Json attributes = _editorController->selectionAttributes();
  const auto it = attributes.find(key.toStdString());
  // The suggestion for text without a colour of its own; a stored value that cannot be read as a
  // colour leaves it in place.
  QColor initial = key == QLatin1String("color") ? QColor(Qt::white) : QColor(Qt::yellow);
  if (it != attributes.end() && it->is_string()) {
    const QColor stored = QColor::fromString(QString::fromStdString(it->get<std::string>()));
    if (stored.isValid()) initial = stored;
  }
  auto* dialog = new QColorDialog(initial, this);
  dialog->setObjectName(QStringLiteral("colorDialog"));
  dialog->setWindowTitle(key == QLatin1String("color") ? QStringLiteral("Text Colour")
                                                       : QStringLiteral("Background Colour"));
  // The alpha channel is offered because colorText stores it too.
  dialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const std::string attribute = key.toStdString();
  connect(dialog, &QColorDialog::colorSelected, this, [this, attribute](const QColor& color) {
    // Checked again because the dialog stays open for a while, and the controller may have gone in
    // the meantime.
    if (!_editorController || !color.isValid()) return;
    _editorController->format(attribute, colorText(color).toStdString());
    if (view_) view_->setFocus();
  });
  ModalBarrier::show(dialog);
}

}  // namespace tallowmere
