/*
 * Turns keys, mouse, clipboard and drops on the text widget into edits of the controller's
 * document, and paints quote bars and the selected embed's outline over the text. Most special
 * cases are caught first and sent to the controller; the rest goes to QTextEdit, after which list
 * lines are regrouped if the number of lines changed. The selection lives both in the widget and
 * in the controller, and two signal handlers keep them equal. Hit tests work on viewport points,
 * while text layout uses document coordinates, so the scroll offsets are added or taken away
 * between them.
 */
#include "app/editor/editor_view.h"

#include "app/async.h"
#include "app/editor/attribute_formats.h"
#include "app/editor/block_style_highlighter.h"
#include "app/editor/document_bridge.h"
#include "app/editor/editor_controller.h"
#include "app/editor/embed_renderer.h"
#include "app/editor/format_properties.h"
#include "app/editor/html_bounds.h"
#include "app/editor/html_import.h"
#include "app/editor/inline_video.h"
#include "app/platform/link_check.h"
#include "app/platform/platform_services.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/plain_tool_tip.h"
#include "core/content/json_reader.h"

#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QToolTip>

#include <algorithm>

namespace tallowmere::editor {

namespace {

// Side of the square resize handle in pixels; selectedEmbedArea also uses it as the repaint
// margin.
constexpr qreal kHandleSize = 10;

// The format of the character that starts at position, found in the fragment covering it.
// QTextCursor::charFormat would give the one before the cursor instead. At a line's end no
// fragment matches and the result is a default format, which isEmbed takes as no embed.
QTextCharFormat formatAt(const QTextDocument* document, int position) {
  const QTextBlock block = document->findBlock(position);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (position >= f.position() && position < f.position() + f.length()) return f.charFormat();
  }
  return {};
}

bool isEmbed(const QTextCharFormat& format) { return format.objectType() != QTextFormat::NoObject; }

QString operationsMimeType() { return QString::fromLatin1(EditorView::kOperationsMimeType); }

}  // namespace

EditorView::EditorView(EditorController* controller, QWidget* parent)
    : QTextEdit(parent), controller_(controller) {
  setAccessibleName(QStringLiteral("Entry text"));
  // The embeds' handlers and the line styles go in before the view lays the
  // document out, so that the first layout is the only one.
  video_ = new InlineVideo(controller->document(), this);
  renderer_ = new EmbedRenderer(controller->document(), viewport(), video_);
  auto* styles = new BlockStyleHighlighter(controller->document());
  // The view owns the highlighter, so it goes away with the view although it works on the
  // controller's document.
  styles->setParent(this);
  styles->rehighlight();
  setDocument(controller->document());
  viewport()->setMouseTracking(true);
  connect(video_, &InlineVideo::changed, viewport(), qOverload<>(&QWidget::update));

  // setDocument gives the widget a fresh cursor, so the controller's selection is put back. The
  // handlers are connected afterwards and do not see this first change.
  setTextCursor(controller->cursor());
  connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
    const QTextCursor c = textCursor();
    // Both selection handlers compare before they write. Without that, a change on one side would
    // be sent back and forth between the widget and the controller.
    if (c.anchor() != controller_->baseOffset() || c.position() != controller_->extentOffset()) {
      controller_->setSelection(c.anchor(), c.position());
    }
    keepTypingFormatText();
    // The outline and resize handle follow the selection: drawn again where
    // they were and where they are now, not over the whole page (typing
    // repaints only the lines it changed).
    const QRectF area = selectedEmbedArea();
    if (!area.isEmpty() || !shownEmbedArea_.isEmpty()) {
      const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
      viewport()->update(area.united(shownEmbedArea_).translated(-scroll).toAlignedRect());
    }
    shownEmbedArea_ = area;
  });
  connect(controller, &EditorController::selectionChanged, this, [this] {
    QTextCursor c = textCursor();
    if (c.anchor() != controller_->baseOffset() || c.position() != controller_->extentOffset()) {
      // Anchor first, then the position with KeepAnchor, so a selection made backwards keeps its
      // direction: base 9 and extent 4 stay that way round.
      c.setPosition(controller_->baseOffset());
      c.setPosition(controller_->extentOffset(), QTextCursor::KeepAnchor);
      setTextCursor(c);
    }
  });
  connect(controller, &EditorController::typingFormatChanged, this, [this] {
    if (!textCursor().hasSelection()) setCurrentCharFormat(controller_->typingFormat());
  });
  connect(this, &QTextEdit::currentCharFormatChanged, this, &EditorView::keepTypingFormatText);
  keepTypingFormatText();
}

// Runs after cursor moves and after changes of the current format. Setting the format emits
// currentCharFormatChanged, which calls this method again; the comparison with the present format
// ends that loop.
void EditorView::keepTypingFormatText() {
  // Text typed after an embed or a stand-in character must not become one,
  // nor text typed at the end of a link part of it.
  const QTextCursor c = textCursor();
  const QTextCharFormat f = c.charFormat();
  if (!c.hasSelection() && (isEmbed(f) || f.hasProperty(property::kRawText) || f.isAnchor())) {
    const QTextCharFormat typing = controller_->typingFormatAt(c);
    if (typing != f) setCurrentCharFormat(typing);
  }
}

EditorView::~EditorView() = default;

QPointF EditorView::documentPoint(const QPoint& viewportPoint) const {
  return QPointF(viewportPoint) +
         QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Computes the rectangle from the text layout and the size the renderer reports, then takes off
// the scroll offsets. The result is empty for a position out of range, for ordinary text and for a
// line that has not been laid out.
QRectF EditorView::embedRect(int position) const {
  // characterCount includes the final paragraph separator, which is no embed. A document holding
  // one image has a count of 2, so position 0 passes and 1 is refused.
  if (position < 0 || position >= document()->characterCount() - 1) return {};
  const QTextCharFormat format = formatAt(document(), position);
  if (!isEmbed(format)) return {};
  const QTextBlock block = document()->findBlock(position);
  const QTextLayout* layout = block.layout();
  if (!layout) return {};
  const int inBlock = position - block.position();
  const QTextLine line = layout->lineForTextPosition(inBlock);
  if (!line.isValid()) return {};
  const QSizeF size = renderer_->intrinsicSize(document(), position, format);
  // Embeds stand on the baseline.
  const QPointF topLeft = layout->position() + QPointF(line.cursorToX(inBlock),
                                                       line.y() + line.ascent() - size.height());
  return QRectF(topLeft, size)
      .translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

// An embed takes one character, so it counts as selected when the selection is exactly one
// character long and that character is an embed.
int EditorView::selectedEmbed() const {
  const QTextCursor c = textCursor();
  if (c.selectionEnd() - c.selectionStart() != 1) return -1;
  return isEmbed(formatAt(document(), c.selectionStart())) ? c.selectionStart() : -1;
}

int EditorView::embedAt(const QPoint& viewportPoint) const {
  const int hit = document()->documentLayout()->hitTest(documentPoint(viewportPoint), Qt::FuzzyHit);
  // hitTest returns a cursor position, and a point on the right half of an embed yields the
  // position after it. For an embed at 7 that is 8, so the position before the hit is tried too.
  // embedRect refuses negative values, and contains() rejects points that are merely near.
  for (int position : {hit, hit - 1}) {
    if (embedRect(position).contains(viewportPoint)) return position;
  }
  return -1;
}

int EditorView::checkBoxAt(const QPoint& viewportPoint) const {
  const QTextBlock block = cursorForPosition(viewportPoint).block();
  const ListKind kind = AttributeFormats::shownListKind(block);
  if (kind != ListKind::Checked && kind != ListKind::Unchecked) return -1;
  const QTextLayout* layout = block.layout();
  if (!layout || layout->lineCount() == 0) return -1;
  const QTextLine line = layout->lineAt(0);
  const qreal textLeft = layout->position().x() + line.x();
  const qreal width = line.height() * 1.6 + 4;
  const QRectF box(textLeft - width, layout->position().y() + line.y(), width, line.height());
  return box.contains(documentPoint(viewportPoint)) ? block.position() : -1;
}

QRectF EditorView::handleRect() const {
  const int embed = selectedEmbed();
  if (embed < 0) return {};
  const QRectF r = resizing_ >= 0 ? resizePreview_ : embedRect(embed);
  if (r.isEmpty()) return {};
  // Centred on the bottom right corner, so half of the handle stands outside the embed. During a
  // drag it follows the preview.
  return QRectF(r.right() - kHandleSize / 2, r.bottom() - kHandleSize / 2, kHandleSize,
                kHandleSize);
}

QRectF EditorView::selectedEmbedArea() const {
  const int embed = selectedEmbed();
  if (embed < 0) return {};
  const QRectF r = resizing_ >= 0 ? resizePreview_ : embedRect(embed);
  if (r.isEmpty()) return {};
  const qreal margin = kHandleSize;  // the handle stands out over the corner
  // Document coordinates keep the remembered area valid when the view scrolls before the next
  // repaint; the caller takes the scroll offsets off again.
  return r.adjusted(-margin, -margin, margin, margin)
      .translated(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void EditorView::openLink(const QString& href) {
  const CheckedLink link = checkLink(href);
  if (!link.allowed()) {
    MessageBar::showFrom(this, link.refusal);
    return;
  }
  // Without a program for the link the desktop says nothing; this view does.
  whenDone(this, PlatformServices::instance().linkOpener().launch(link.url),
           [this, href](const Outcome<bool>& opened) {
             // Reports both an attempt that failed and one that finished with false.
             if (!opened.ok() || !*opened.value) {
               MessageBar::showFrom(this, QStringLiteral("No program could open this link: ") + href);
             }
           });
}

// For edits that QTextEdit made on the document without the controller. An unchanged line count
// ends it at once; otherwise the range is widened to include the cursor, which may now stand
// before or after the edited place.
void EditorView::rearrangeLists(int blocksBefore, int from, int to) {
  if (document()->blockCount() == blocksBefore) return;
  const int at = textCursor().position();
  controller_->arrangeListsAround(std::min(from, at), std::max(to, at));
}

// The cases below return when they have handled the key. Those that break reach QTextEdit, and the
// lists are regrouped after it.
void EditorView::keyPressEvent(QKeyEvent* event) {
  const QTextCursor c = textCursor();
  // Keys of the number pad carry KeypadModifier; without this mask its Enter would not match
  // NoModifier below.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const Json line = controller_->formats().blockAttributes(c.block());
  const ListKind kind = AttributeFormats::listKind(line);
  const bool checkLine = kind == ListKind::Checked || kind == ListKind::Unchecked;
  // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift; both are treated as one key from
  // here on.
  const bool backtab = event->key() == Qt::Key_Backtab ||
                       (event->key() == Qt::Key_Tab && (modifiers & Qt::ShiftModifier));
  // Ctrl+Tab and Ctrl+Shift+Tab leave the text, whose Tab is its own.
  if ((event->key() == Qt::Key_Tab || backtab) && (modifiers & Qt::ControlModifier)) {
    // The qualified call passes over QTextEdit's own version, which refuses to move the focus
    // while Tab is text input.
    QWidget::focusNextPrevChild(!backtab);
    return;
  }
  // This test comes before the indent case, so on an indented line outside a list Shift+Tab lowers
  // the indent when the cursor is past the line's start or there is a selection; at the start it
  // leaves the text.
  if (backtab && kind == ListKind::None && !c.hasSelection() && c.atBlockStart()) {
    emit backtabAtLineStart();
    return;
  }
  switch (backtab ? int(Qt::Key_Backtab) : event->key()) {
    case Qt::Key_Tab:
      if (modifiers == Qt::NoModifier && kind != ListKind::None) {
        controller_->changeIndent(1);
        return;
      }
      break;
    case Qt::Key_Backtab:
      if (kind != ListKind::None || AttributeFormats::indentLevel(line) > 0) {
        controller_->changeIndent(-1);
      }
      // Used up even when there is no level to lower, so the key does not reach QTextEdit.
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (modifiers == Qt::ControlModifier && checkLine) {
        controller_->toggleCheck(c.position());
        return;
      }
      if (modifiers == Qt::NoModifier) {
        controller_->insertLineBreak();
        ensureCursorVisible();
        return;
      }
      break;
    case Qt::Key_Backspace:
      // At the start of a list or indented line, the first Backspace undoes
      // the line's nesting rather than joining it to the line above.
      if (modifiers == Qt::NoModifier && !c.hasSelection() && c.atBlockStart()) {
        // The list goes before the indent, so one press never does both. Each press on an indented
        // line without a list takes one level, and at level 0 Backspace reaches QTextEdit and
        // joins the lines.
        if (kind != ListKind::None) {
          controller_->format("list", nullptr);
          return;
        }
        if (AttributeFormats::indentLevel(line) > 0) {
          controller_->changeIndent(-1);
          return;
        }
      }
      break;
    default:
      break;
  }
  const int blocks = document()->blockCount();
  QTextEdit::keyPressEvent(event);
  // Qt moves the copied cursor along with changes to the document, so c still marks the edited
  // place after the key was handled.
  rearrangeLists(blocks, c.selectionStart(), c.selectionEnd());
}

// The order of the tests decides what a click means. The handle comes first because it overlaps
// the embed's corner; a link needs Ctrl, then come check boxes and embeds. Anything else places
// the cursor through QTextEdit.
void EditorView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (handleRect().contains(p)) {
      resizing_ = selectedEmbed();
      resizeStart_ = embedRect(resizing_);
      resizePreview_ = resizeStart_;
      event->accept();
      return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
      if (const QString href = anchorAt(p); !href.isEmpty()) {
        openLink(href);
        event->accept();
        return;
      }
    }
    if (const int box = checkBoxAt(p); box >= 0) {
      controller_->toggleCheck(box);
      event->accept();
      return;
    }
    // With Shift held the click goes on to QTextEdit, which extends the selection over the embed.
    if (const int embed = embedAt(p); embed >= 0 && !(event->modifiers() & Qt::ShiftModifier)) {
      const QTextCharFormat format = formatAt(document(), embed);
      if (format.objectType() == kVideoObject) {
        video_->toggle(embed, format.stringProperty(QTextFormat::ImageName));
      } else {
        // A one-character selection is what selectedEmbed looks for, so the outline and the handle
        // appear.
        controller_->setSelection(embed, embed + 1);
      }
      event->accept();
      return;
    }
  }
  QTextEdit::mousePressEvent(event);
}

void EditorView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (resizing_ >= 0) {
    const qreal available = EmbedRenderer::availableWidth(document(), resizing_);
    // The width is the pointer's distance from the left edge, and the height keeps the starting
    // ratio: a 400 by 300 embed dragged to 200 becomes 200 by 150. availableWidth is at least 32,
    // so the lower bound of 16 never exceeds the upper one, as std::clamp requires.
    const qreal width = std::clamp<qreal>(p.x() - resizeStart_.left(), 16, available);
    const qreal height = resizeStart_.height() * width / std::max<qreal>(resizeStart_.width(), 1);
    // Only the preview changes during the drag; the document is written once, on release, which
    // makes the whole drag one undo step.
    resizePreview_ = QRectF(resizeStart_.topLeft(), QSizeF(width, height));
    viewport()->update();
    event->accept();
    return;
  }
  QTextEdit::mouseMoveEvent(event);
  // Chosen after the base call, so that this shape replaces the one QTextEdit may have set. Mouse
  // tracking, turned on in the constructor, brings moves here without a pressed button.
  Qt::CursorShape shape = Qt::IBeamCursor;
  if (handleRect().contains(p)) {
    shape = Qt::SizeFDiagCursor;
  } else if ((event->modifiers() & Qt::ControlModifier) && !anchorAt(p).isEmpty()) {
    shape = Qt::PointingHandCursor;
  } else if (checkBoxAt(p) >= 0 || embedAt(p) >= 0) {
    shape = Qt::ArrowCursor;
  }
  viewport()->setCursor(shape);
}

void EditorView::mouseReleaseEvent(QMouseEvent* event) {
  if (resizing_ >= 0) {
    const int embed = resizing_;
    // Cleared before resizeEmbed, so that anything measured or drawn during that change uses the
    // embed itself and not the preview.
    resizing_ = -1;
    // A click on the handle without a drag leaves both sizes equal and adds no undo step.
    if (resizePreview_.size() != resizeStart_.size()) {
      controller_->resizeEmbed(embed, int(std::lround(resizePreview_.width())),
                               int(std::lround(resizePreview_.height())));
    }
    viewport()->update();
    event->accept();
    return;
  }
  QTextEdit::mouseReleaseEvent(event);
}

bool EditorView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (const QString href = anchorAt(help->pos()); !href.isEmpty()) {
      QToolTip::showText(help->globalPos(),
                         plainToolTip(href + QStringLiteral("\nCtrl+click to open")),
                         viewport());
      return true;
    }
  }
  return QTextEdit::viewportEvent(event);
}

void EditorView::paintEvent(QPaintEvent* event) {
  QTextEdit::paintEvent(event);
  // Opened after the base call, which paints the viewport with its own painter; two painters may
  // not be active on one widget. The bars and the outline thus lie on top of the text.
  QPainter painter(viewport());
  drawQuoteBars(painter);
  drawSelectedEmbed(painter);
}

void EditorView::drawQuoteBars(QPainter& painter) const {
  const int height = viewport()->height();
  const qreal scrollX = horizontalScrollBar()->value();
  const qreal scrollY = verticalScrollBar()->value();
  const QAbstractTextDocumentLayout* layout = document()->documentLayout();
  // Starts at the line under the viewport's top edge and stops at the first one below its bottom,
  // so a long document costs no more than the lines in view.
  for (QTextBlock block = cursorForPosition(QPoint(0, 0)).block(); block.isValid();
       block = block.next()) {
    const QRectF r = layout->blockBoundingRect(block).translated(-scrollX, -scrollY);
    if (r.top() > height) break;
    const QTextBlockFormat f = block.blockFormat();
    if (!f.boolProperty(property::kQuote)) continue;
    // The bar moves in with the line: at indent 1 and an indent width of 40 it starts 43 pixels
    // from the block's left edge.
    const qreal x = r.left() + f.indent() * document()->indentWidth() + 3;
    painter.fillRect(
        QRectF(x, r.top() + f.topMargin(), 3, r.height() - f.topMargin() - f.bottomMargin()),
        palette().color(QPalette::Highlight));
  }
}

void EditorView::drawSelectedEmbed(QPainter& painter) const {
  const int embed = selectedEmbed();
  if (embed < 0) return;
  const QRectF r = resizing_ >= 0 ? resizePreview_ : embedRect(embed);
  if (r.isEmpty()) return;
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.setBrush(Qt::NoBrush);
  // The pen is 2 wide and centred on the path, so the inset of 1 keeps the outline within the
  // embed's rectangle.
  painter.drawRect(r.adjusted(1, 1, -1, -1));
  painter.fillRect(handleRect(), palette().color(QPalette::Highlight));
}

void EditorView::dropEvent(QDropEvent* event) {
  const int blocks = document()->blockCount();
  QTextEdit::dropEvent(event);
  if (document()->blockCount() != blocks) {
    // Text dragged within the document leaves one place and arrives at another, so the whole
    // document is regrouped and not just the surroundings of the cursor.
    controller_->arrangeListsAround(0, document()->characterCount() - 1);
  }
}

// Names the same forms that insertFromMimeData reads; a form added to one belongs in the other.
bool EditorView::canInsertFromMimeData(const QMimeData* source) const {
  return source->hasFormat(operationsMimeType()) || source->hasImage() || source->hasHtml() ||
         source->hasText();
}

// Tries the forms from the richest to the plainest: stored operations, image, HTML, text.
// Operations that cannot be read and a null image fall through to the next form.
void EditorView::insertFromMimeData(const QMimeData* source) {
  if (source->hasFormat(operationsMimeType())) {
    try {
      const QByteArray bytes = source->data(operationsMimeType());
      Json payload =
          content::readJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
      // A payload without this key counts as not ending in a line break; one without operations
      // throws and is passed over.
      const bool endsLine = payload.value("endsWithLineBreak", false);
      const content::Document fragment =
          content::Document::fromJson(std::move(payload.at("operations")));
      controller_->insertOperations(fragment, endsLine);
      ensureCursorVisible();
      return;
    } catch (const std::exception&) {
      // Not ours after all: take the other forms.
    }
  }
  if (source->hasImage()) {
    const QImage image = qvariant_cast<QImage>(source->imageData());
    if (!image.isNull()) {
      emit imagePasted(image);
      return;
    }
  }
  if (source->hasHtml()) {
    const QString html = source->html();
    // Checked before the import, so HTML beyond the bounds never reaches operationsFromHtml. The
    // clipboard's own text is preferred then, and the bare text of the HTML is the substitute.
    if (!isBoundedHtml(html)) {
      pastePlainText(source->hasText() ? source->text() : htmlBareText(html));
      MessageBar::showFrom(this, QStringLiteral("Pasted as plain text: the copied formatting is too "
                                              "large or too deeply nested"));
      return;
    }
    const ImportedHtml imported = operationsFromHtml(html);
    controller_->insertOperations(imported.document, imported.endsWithLineBreak);
    ensureCursorVisible();
    return;
  }
  if (source->hasText()) pastePlainText(source->text());
}

void EditorView::pastePlainText(QString text) {
  text = validText(std::move(text));
  // Pairs are replaced before single characters: a\r\nb becomes a\nb. If the loop below ran first,
  // the pair would turn into two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (QChar& c : text) {
    if (c == u'\r' || c == QChar::ParagraphSeparator) c = u'\n';
    // These two Unicode noncharacters are exchanged one for one, so the length of the text stays
    // the same.
    if (c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1) c = QChar::ReplacementCharacter;
  }
  QTextCursor c = textCursor();
  const int blocks = document()->blockCount();
  const int from = c.selectionStart();
  // Replaces the selection and leaves c behind the new text. The start taken above still holds,
  // since the text goes in there.
  c.insertText(text, controller_->typingFormatAfter(c.charFormat()));
  setTextCursor(c);
  rearrangeLists(blocks, from, c.position());
  ensureCursorVisible();
}

QMimeData* EditorView::createMimeDataFromSelection() const {
  // Qt's own clipboard data lists a fixed set of formats; ours is added to a
  // plain QMimeData with the text and HTML forms for other programs.
  auto* data = new QMimeData();
  const QTextCursor c = textCursor();
  const QTextDocumentFragment fragment(c);
  data->setText(fragment.toPlainText());
  data->setHtml(fragment.toHtml());
  const int end = c.selectionEnd();
  // True when the last selected character is a line break: for abc and its break, selected as 0 to
  // 4, character 3 is the separator. insertOperations needs the flag to know whether the final
  // break belongs to the paste. The test for end > 0 avoids reading position -1.
  const bool endsLine = end > 0 && document()->characterAt(end - 1) == QChar::ParagraphSeparator;
  const Json payload = {
      {"operations", rangeOperations(document(), controller_->formats(), c.selectionStart(), end)},
      {"endsWithLineBreak", endsLine}};
  data->setData(operationsMimeType(), QByteArray::fromStdString(compactJson(payload)));
  return data;
}

}  // namespace tallowmere::editor
