#pragma once

#include "app/app_export.h"
#include "app/widgets/leave_guard.h"
#include "core/content/document.h"

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;
class QScrollArea;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace tallowmere {

class EditorToolbar;
class ModalDialog;
class FindBar;
class RawTextView;
class RemoteImagesBar;
class IdleGameState;
class IdleGameWidget;
namespace editor {
class EditorController;
class EditorView;
}  // namespace editor

// The page on which one entry is written: a title, the media bar, the
// formatting toolbar and the document, with the game panel beside them when
// a game model is given. Pushed on the navigator; its result is an invalid
// QVariant when the user leaves without saving, or a QVariantMap
// {"title": trimmed title, "content": serialised document} (and "id" when a
// save handler stored it).
//
// With a save handler, Save keeps the page open until the store has the
// entry: the crash-safe draft is written first and removed only after the
// store has answered, so a failed or unfinished save loses nothing.
class APP_EXPORT EntryEditorScreen : public QWidget, public LeaveGuard {
  Q_OBJECT
 public:
  static constexpr int kWideLayoutWidth = 600;
  static constexpr int kGameColumnWidth = 500;
  // Narrower than this beside the game column, the text takes the tabs.
  static constexpr int kMinTextWidth = 480;
  // A page lower than this keeps the media strip's button in the title's row.
  static constexpr int kCompactHeight = 560;
  static constexpr int kDraftDelayMs = 2000;

  enum class Layout { Loading, Desktop, Tabbed };

  // Stores title and content; the future gives the entry's id or fails with
  // the reason.
  using SaveHandler = std::function<QFuture<qint64>(const QString& title, const QString& content)>;

  // gameState may be null (no game panel).
  EntryEditorScreen(std::optional<QString> initialContent, std::optional<QString> initialTitle,
                    IdleGameState* gameState, QWidget* parent = nullptr);
  ~EntryEditorScreen() override;

  // Names the entry for its crash-safe draft: "entry-<id>" for a stored
  // entry, "journal-<id>-new" for a new one. Without it no draft is kept.
  void setDraftKey(const QString& key);
  QString draftKey() const { return draftKey_; }
  void setSaveHandler(SaveHandler handler) { saveHandler_ = std::move(handler); }
  // Between Save and the store's answer: the page takes no edits.
  bool isSaving() const { return saving_; }
  // The line that says what a save waits for (hidden otherwise).
  QLabel* saveStatusLine() const { return saveStatus_; }

  Layout currentLayout() const;
  bool isLoading() const { return _isLoading; }
  QLineEdit* titleField() const { return titleField_; }
  // Null while the document is loading, and when the entry is shown as raw
  // text (rawTextView()).
  editor::EditorView* editorView() const { return view_; }
  RawTextView* rawTextView() const { return rawView_; }
  editor::EditorController* controller() const { return _editorController; }
  EditorToolbar* toolbar() const { return toolbar_; }
  FindBar* findBar() const { return findBar_; }
  RemoteImagesBar* remoteImagesBar() const { return remoteImagesBar_; }
  QTabWidget* tabs() const { return tabs_; }
  IdleGameWidget* gamePanel() const { return gamePanel_; }
  QToolButton* saveButton() const { return saveButton_; }

  // Whether the title or the document differ from what the page opened with.
  bool hasChanges() const;
  // The document in its stored form, as a save would write it.
  std::string currentContent() const;

  // Selects the first place where a search for `text` matches (as the
  // search of the home screen matches: word starts, any case or accents),
  // in the document or else in the title, and puts the focus there. False
  // when nothing matches.
  bool selectSearchMatch(const QString& text);

  void _saveDocument();
  void _insertImage();
  // Copies source into the media folder; calls done with the new path, or
  // with nothing after reporting the failure.
  void _copyToMediaDir(const QString& source, std::function<void(std::optional<QString>)> done);

  // Back control, Escape and Alt+Left: asks first when there are changes.
  void leave();
  bool confirmLeave(std::function<void()> proceed) override;
  void keepUnsavedWork() override;

 signals:
  // An embed was inserted from the media bar, a paste or the toolbar.
  void mediaInserted(const QString& source);
  // A draft was written to disk (or removed because nothing changed).
  void draftSaved();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _loadDocument();
  // rawText: shown read-only in place of the editor (see RawTextView).
  void installDocument(const content::Document& document, const QString* rawText = nullptr);
  QWidget* buildTitleBar();
  QWidget* _buildEditorColumn();
  void _buildDesktopLayout();
  void _buildMobileLayoutWithGame();
  void chooseLayout();
  // Moves the media strip's button into the title's row on a short page.
  void fitToHeight();
  void installShortcuts();
  void offerDraft();
  void scheduleDraft();
  void writeDraft();
  void removeDraft();
  void askToDiscard(std::function<void()> discard);
  void insertEmbed(const char* kind, const QString& source, bool lineBreakAfter);
  void insertMediaAtCursor(const QString& path);
  void openInsertMediaDialog(bool video);
  void openLinkDialog();
  void openColorDialog(const QString& key);
  void pasteImage(const QImage& image);
  void finish(const QVariant& result);
  void storeDocument(const QString& title, const QString& content);
  void setEditable(bool editable);
  void showSaveStatus();
  int windowWidth() const;

  std::optional<QString> initialContent_;
  QString initialTitle_;
  std::string initialSerialized_;
  IdleGameState* gameState_;
  QString draftKey_;
  bool draftOffered_ = false;
  bool restored_ = false;  // the document came from a draft
  QPointer<ModalDialog> discardDialog_;
  bool leaving_ = false;
  QTimer draftTimer_;
  SaveHandler saveHandler_;
  bool saving_ = false;
  // Leaving asked for while a save ran: goes on once the entry is stored.
  std::function<void()> leaveAfterSave_;
  QTimer saveStatusDelay_;
  QLabel* saveStatus_ = nullptr;
  bool draftFailureShown_ = false;

  editor::EditorController* _editorController = nullptr;
  bool _isLoading = true;

  QToolButton* saveButton_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QWidget* desktopPage_ = nullptr;
  QWidget* gameColumn_ = nullptr;
  QVBoxLayout* desktopEditorSlot_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QVBoxLayout* tabEditorSlot_ = nullptr;
  QScrollArea* gameScroll_ = nullptr;
  IdleGameWidget* gamePanel_ = nullptr;

  QWidget* editorColumn_ = nullptr;
  QLineEdit* titleField_ = nullptr;
  QVBoxLayout* documentSlot_ = nullptr;
  QHBoxLayout* titleRow_ = nullptr;
  QHBoxLayout* stripLayout_ = nullptr;
  QScrollArea* mediaBar_ = nullptr;
  QWidget* mediaRule_ = nullptr;
  QWidget* imageButton_ = nullptr;
  QWidget* documentArea_ = nullptr;
  EditorToolbar* toolbar_ = nullptr;
  FindBar* findBar_ = nullptr;
  RemoteImagesBar* remoteImagesBar_ = nullptr;
  editor::EditorView* view_ = nullptr;
  RawTextView* rawView_ = nullptr;
  // What the raw text is saved as.
  std::optional<content::Document> rawDocument_;
};

}  // namespace tallowmere
