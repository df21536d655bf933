#include "app/screens/editor/entry_editor_screen.h"

#include "app/editor/editor_controller.h"
#include "app/editor/editor_view.h"
#include "app/main.h"
#include "core/content/stored_content.h"
#include "core/diagnostics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

// Interim page: title, editing view and Save; the full layout comes next.

namespace tallowmere {

EntryEditorScreen::EntryEditorScreen(std::optional<QString> initialContent, std::optional<QString> initialTitle,
                                     IdleGameState* gameState, QWidget* parent)
    : QWidget(parent), initialContent_(std::move(initialContent)), gameState_(gameState) {
  setObjectName(QStringLiteral("entryEditorScreen"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout();
  auto* back = new QPushButton(QStringLiteral("Back"), this);
  back->setObjectName(QStringLiteral("backButton"));
  connect(back, &QPushButton::clicked, this, [this] { leave(); });
  bar->addWidget(back);
  bar->addWidget(new QLabel(QStringLiteral("Edit Entry"), this), 1);
  auto* save = new QPushButton(QStringLiteral("Save"), this);
  save->setObjectName(QStringLiteral("saveButton"));
  connect(save, &QPushButton::clicked, this, [this] { _saveDocument(); });
  bar->addWidget(save);
  layout->addLayout(bar);
  titleField_ = new QLineEdit(initialTitle.value_or(QString()), this);
  titleField_->setObjectName(QStringLiteral("entryTitleField"));
  titleField_->setPlaceholderText(QStringLiteral("Entry Title"));
  layout->addWidget(titleField_);
  _loadDocument();
  layout->addWidget(view_, 1);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] { leave(); });
}

EntryEditorScreen::~EntryEditorScreen() = default;

void EntryEditorScreen::setDraftKey(const QString& key) { draftKey_ = key; }

void EntryEditorScreen::_loadDocument() {
  std::optional<std::string> content;
  if (initialContent_) content = initialContent_->toStdString();
  content::LoadedDocument loaded = content::loadDocument(content);
  if (loaded.consoleLine) logDiagnostic("", *loaded.consoleLine);
  _editorController = new editor::EditorController(loaded.document, this);
  view_ = new editor::EditorView(_editorController, this);
  view_->setObjectName(QStringLiteral("editorView"));
  _isLoading = false;
}

void EntryEditorScreen::_saveDocument() {
  if (!_editorController) return;
  const QString title = titleField_->text().trimmed();
  if (title.isEmpty()) {
    MyApp::showMessage(this, QStringLiteral("Please enter a title for your entry."));
    return;
  }
  QVariantMap result;
  result.insert(QStringLiteral("title"), title);
  result.insert(QStringLiteral("content"), QString::fromStdString(_editorController->serialize()));
  if (MyApp* app = MyApp::of(this)) app->navigator()->pop(result);
}

void EntryEditorScreen::leave() {
  if (MyApp* app = MyApp::of(this)) app->navigator()->pop();
}

}  // namespace tallowmere
