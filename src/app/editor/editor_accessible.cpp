/*
 * Lets assistive technology read and edit the text of an EditorView through Qt's text interfaces.
 * A factory registered at load time makes the object when Qt asks for one. It keeps no state of
 * its own: offsets are QTextDocument positions from 0 to characterCount(), and those passed in for
 * a caret, a selection or an edit are clamped to that range. The caret and the selection go
 * through the view's cursor, while the editing calls end in replaceText(), which hands the change
 * to the controller.
 */
#include "app/editor/editor_accessible.h"

#include "app/editor/attribute_formats.h"
#include "app/editor/editor_controller.h"
#include "app/editor/editor_view.h"

#include <QAccessible>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>

namespace tallowmere::editor {

namespace {

// Only a JSON true counts as on: a missing key, a number or the string "true" is off. The type is
// tested before get() so that an odd value cannot throw.
bool isOn(const Json& attributes, const char* key) {
  const auto it = attributes.find(key);
  return it != attributes.end() && it->is_boolean() && it->get<bool>();
}

// A value that is not a string gives an empty text instead of an exception from get().
QString qtText(const Json& value) {
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// An embed's source as a reader says it: a file's name, a link whole.
QString embedName(const QString& source) {
  const QUrl url(source);
  // A scheme of one letter is a Windows drive: "C:/pics/garden.jpg" parses with the scheme "c" and
  // must go on to be read as a file, giving "garden.jpg".
  if (!url.scheme().isEmpty() && url.scheme().size() > 1) return source;
  return QFileInfo(source).fileName();
}

// Attribute values may not hold the separators of the attribute text (the
// bridge to the desktop's readers splits at every one): they are written
// as in a link.
QString attributeValue(QString value) {
  // The percent sign goes first. Done last, it would escape the escapes: "a:b" would end as
  // "a%253Ab" instead of "a%3Ab".
  value.replace(QLatin1Char('%'), QStringLiteral("%25"));
  value.replace(QLatin1Char(';'), QStringLiteral("%3B"));
  value.replace(QLatin1Char(':'), QStringLiteral("%3A"));
  return value;
}

QString cssColor(const QColor& c) {
  return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Null for other objects lets Qt go on to ask its remaining factories.
QAccessibleInterface* editorFactory(const QString&, QObject* object) {
  if (auto* view = qobject_cast<EditorView*>(object)) return new EditorAccessible(view);
  return nullptr;
}

void installEditorFactory() { QAccessible::installFactory(editorFactory); }

}  // namespace

// Runs during static initialisation, so no other code has to register the factory.
Q_CONSTRUCTOR_FUNCTION(installEditorFactory)

EditorAccessible::EditorAccessible(EditorView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

// The cast holds because the constructor accepts nothing but an EditorView.
EditorView* EditorAccessible::view() const { return static_cast<EditorView*>(widget()); }

// The result is a void pointer, so each interface must be cast to its own base first: with several
// base classes these lie at different addresses, and a plain "this" would be read as the wrong
// one.
void* EditorAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface)
    return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QString EditorAccessible::text(QAccessible::Text t) const {
  // The value is the whole text; name, description and the rest come from the widget.
  if (t == QAccessible::Value) return text(0, characterCount());
  return QAccessibleWidget::text(t);
}

QAccessible::State EditorAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.editable = !view()->isReadOnly();
  s.readOnly = view()->isReadOnly();
  s.multiLine = true;
  s.selectableText = true;
  return s;
}

// There is at most one selection, with index 0. For another index, or with nothing selected, both
// offsets are 0. The start is the smaller offset even when the user selected backwards.
void EditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  const QTextCursor c = view()->textCursor();
  if (selectionIndex != 0 || !c.hasSelection()) return;
  *startOffset = c.selectionStart();
  *endOffset = c.selectionEnd();
}

int EditorAccessible::selectionCount() const { return view()->textCursor().hasSelection() ? 1 : 0; }

// A text cursor holds one selection, so adding one replaces the present one.
void EditorAccessible::addSelection(int startOffset, int endOffset) {
  setSelection(0, startOffset, endOffset);
}

// The caret stays where it is; only the anchor moves to it.
void EditorAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex != 0) return;
  QTextCursor c = view()->textCursor();
  c.clearSelection();
  view()->setTextCursor(c);
}

// The start becomes the anchor and the end the caret, so a start behind the end gives a backward
// selection.
void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  const int last = characterCount();
  QTextCursor c = view()->textCursor();
  c.setPosition(std::clamp(startOffset, 0, last));
  c.setPosition(std::clamp(endOffset, 0, last), QTextCursor::KeepAnchor);
  view()->setTextCursor(c);
}

int EditorAccessible::cursorPosition() const { return view()->textCursor().position(); }

void EditorAccessible::setCursorPosition(int position) {
  QTextCursor c = view()->textCursor();
  c.setPosition(std::clamp(position, 0, characterCount()));
  view()->setTextCursor(c);
}

// Works on a cursor of its own, which leaves the user's selection alone. Qt returns line ends as
// Unicode separators; each is swapped for one newline, so offsets into the result still match
// document positions.
QString EditorAccessible::text(int startOffset, int endOffset) const {
  const int last = characterCount();
  QTextCursor c(view()->document());
  c.setPosition(std::clamp(startOffset, 0, last));
  c.setPosition(std::clamp(endOffset, 0, last), QTextCursor::KeepAnchor);
  QString text = c.selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

// Qt counts the final paragraph separator, which is no text: an empty document has a count of 1
// there and 0 here.
int EditorAccessible::characterCount() const { return view()->document()->characterCount() - 1; }

// The rectangle is that of a caret standing before the character, moved from viewport to screen
// coordinates.
QRect EditorAccessible::characterRect(int offset) const {
  QTextCursor c(view()->document());
  c.setPosition(std::clamp(offset, 0, characterCount()));
  const QRect r = view()->cursorRect(c);
  return QRect(view()->viewport()->mapToGlobal(r.topLeft()), r.size());
}

// A point outside the visible part of the text gives -1.
int EditorAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint local = view()->viewport()->mapFromGlobal(point);
  if (!view()->viewport()->rect().contains(local)) return -1;
  return view()->cursorForPosition(local).position();
}

// Scrolling follows the caret, so the range is selected first; that leaves the caret at endIndex.
void EditorAccessible::scrollToSubstring(int startIndex, int endIndex) {
  setSelection(0, startIndex, endIndex);
  view()->ensureCursorVisible();
}

// Builds "key:value;" entries, those of the line first and then those of the run at offset. An
// offset outside the text leaves the range at -1, -1. The offset just behind the last character is
// accepted and gets an empty run: in "abc", offset 3 gives 3 to 3 with the line's attributes.
QString EditorAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  const QTextDocument* document = view()->document();
  const AttributeFormats& formats = view()->controller()->formats();
  *startOffset = *endOffset = -1;
  if (offset < 0 || offset > characterCount()) return {};
  const QTextBlock block = document->findBlock(offset);
  if (!block.isValid()) return {};

  QStringList parts;
  // Only the value is escaped; the keys are constants from this method and hold no separator.
  auto add = [&parts](const QString& key, const QString& value) {
    parts << key + QLatin1Char(':') + attributeValue(value);
  };

  // The line's own attributes hold for all of it.
  const Json line = formats.blockAttributes(block);
  if (const auto it = line.find("header"); it != line.end() && it->is_number_integer()) {
    add(QStringLiteral("heading-level"), QString::number(it->get<int>()));
  }
  switch (AttributeFormats::listKind(line)) {
    case ListKind::Ordered:
      add(QStringLiteral("list-style"), QStringLiteral("ordered"));
      // itemNumber() counts from 0, a reader from 1.
      if (const QTextList* list = block.textList())
        add(QStringLiteral("list-number"), QString::number(list->itemNumber(block) + 1));
      break;
    case ListKind::Bullet:
      add(QStringLiteral("list-style"), QStringLiteral("bullet"));
      break;
    case ListKind::Checked:
    case ListKind::Unchecked:
      add(QStringLiteral("list-style"), QStringLiteral("check"));
      add(QStringLiteral("checked"), AttributeFormats::listKind(line) == ListKind::Checked
                                         ? QStringLiteral("true")
                                         : QStringLiteral("false"));
      break;
    case ListKind::None:
      break;
  }
  if (const int indent = AttributeFormats::indentLevel(line); indent > 0)
    add(QStringLiteral("indent-level"), QString::number(indent));
  if (isOn(line, "blockquote")) add(QStringLiteral("quote"), QStringLiteral("true"));
  if (isOn(line, "code-block")) add(QStringLiteral("code-block"), QStringLiteral("true"));

  // The run of one character format around offset; the line break at the
  // end of the line is a run of its own.
  int start = offset;
  int end = offset + 1;
  QTextCharFormat format;
  bool found = false;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    // The end is exclusive, so an offset between two runs belongs to the later one. If no fragment
    // matches, offset is at a line break and the defaults above stand.
    if (offset >= f.position() && offset < f.position() + f.length()) {
      start = f.position();
      end = f.position() + f.length();
      format = f.charFormat();
      found = true;
      break;
    }
  }
  *startOffset = start;
  *endOffset = std::min(end, characterCount());
  if (found) {
    // Equal embeds side by side can share one fragment, so the range found above may be too wide
    // for one of them.
    if (format.objectType() != QTextFormat::NoObject) {
      // Each embed is one character: its own run.
      *startOffset = offset;
      *endOffset = offset + 1;
      const Json embed = formats.embed(format);
      for (const char* kind : {"image", "video"}) {
        if (const auto e = embed.find(kind); e != embed.end())
          add(QString::fromLatin1(kind), embedName(qtText(*e)));
      }
    }
    const Json text = formats.textAttributes(format);
    if (isOn(text, "bold")) add(QStringLiteral("font-weight"), QStringLiteral("bold"));
    if (isOn(text, "italic")) add(QStringLiteral("font-style"), QStringLiteral("italic"));
    if (isOn(text, "underline"))
      add(QStringLiteral("text-underline-style"), QStringLiteral("solid"));
    if (isOn(text, "strike"))
      add(QStringLiteral("text-line-through-type"), QStringLiteral("single"));
    if (isOn(text, "code")) add(QStringLiteral("code"), QStringLiteral("true"));
    if (const auto s = text.find("script"); s != text.end() && s->is_string())
      add(QStringLiteral("text-position"), qtText(*s) == QLatin1String("sub")
                                               ? QStringLiteral("sub")
                                               : QStringLiteral("super"));
    if (const auto l = text.find("link"); l != text.end()) add(QStringLiteral("link"), qtText(*l));
    if (const auto f = text.find("font"); f != text.end())
      add(QStringLiteral("font-family"), qtText(*f));
    if (const auto z = text.find("size"); z != text.end())
      add(QStringLiteral("font-size-name"), qtText(*z));
    // Colours are read from the format. Without the property, foreground() would return a default
    // black that the text does not have set.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
      add(QStringLiteral("color"), cssColor(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush))
      add(QStringLiteral("background-color"), cssColor(format.background().color()));
  }
  // The last entry is closed too, as in "heading-level:2;font-weight:bold;". With no entries the
  // result is empty.
  return parts.join(QLatin1Char(';')) + (parts.isEmpty() ? QString() : QStringLiteral(";"));
}

void EditorAccessible::deleteText(int startOffset, int endOffset) {
  replaceText(startOffset, endOffset, QString());
}

void EditorAccessible::insertText(int offset, const QString& text) {
  replaceText(offset, offset, text);
}

// Offsets may come in either order. Replacing 5 to 2 with "abc" removes the three characters from
// 2 on and puts the caret at 5, behind the new text. Lengths are in UTF-16 units, like document
// positions.
void EditorAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  if (view()->isReadOnly()) return;
  const int last = characterCount();
  const int start = std::clamp(std::min(startOffset, endOffset), 0, last);
  const int end = std::clamp(std::max(startOffset, endOffset), 0, last);
  const int after = start + static_cast<int>(text.size());
  view()->controller()->replaceText(start, end - start, text, after, after);
}

}  // namespace tallowmere::editor
