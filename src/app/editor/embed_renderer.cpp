/*
 * Measures and draws the embeds of a text document: images, videos and a labelled box for other
 * kinds. Qt's layout asks intrinsicSize for the space of an embed and later calls drawObject with
 * the resulting rectangle. Measuring an image also records its source and position. When the image
 * store reports a changed source, those records lead back to the lines to lay out again, gathered
 * by a short timer; an image that is merely ready needs just a repaint.
 */
#include "app/editor/embed_renderer.h"

#include "app/editor/format_properties.h"
#include "app/editor/image_limits.h"
#include "app/editor/image_store.h"
#include "app/editor/inline_video.h"
#include "core/content/json_reader.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace tallowmere::editor {

namespace {

// Sizes for embeds whose own size is unknown: the placeholder for a local image still loading, the
// box for messages and remote images, the last pair for videos.
constexpr qreal kPlaceholderWidth = 320;
constexpr qreal kPlaceholderHeight = 180;
constexpr qreal kBoxWidth = 420;
constexpr qreal kBoxHeight = 56;
constexpr qreal kVideoWidth = 480;
// Height over width, also used for an image with one given side and no known natural size: a width
// of 320 gets a height of 180.
constexpr qreal kVideoRatio = 9.0 / 16.0;

QString sourceOf(const QTextFormat& format) {
  return format.stringProperty(QTextFormat::ImageName);
}

// The first key of an embed object, which names its kind.
QString embedKind(const QTextFormat& format) {
  const QByteArray bytes = format.property(property::kEmbed).toByteArray();
  // Bytes that are not readable JSON, not an object or an empty object all end in the general name
  // below.
  try {
    const content::Json embed =
        content::readJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (embed.is_object() && !embed.empty()) {
      return QString::fromStdString(embed.begin().key());
    }
  } catch (const content::JsonReadError&) {
  }
  return QStringLiteral("embed");
}

void drawBox(QPainter* painter, const QRectF& rect, const QString& title, const QString& detail,
             const QPalette& palette) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(palette.color(QPalette::PlaceholderText), 1, Qt::DashLine));
  painter->setBrush(palette.color(QPalette::AlternateBase));
  // The half pixel inset keeps the one pixel dashed line inside the rectangle.
  painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  const QRectF inner = rect.adjusted(10, 0, -10, 0);
  QFont font = painter->font();
  font.setBold(true);
  painter->setFont(font);
  painter->setPen(palette.color(QPalette::Text));
  const QFontMetricsF bold(font);
  // One line is used when there is no detail or no room for two: with a bold font 20 high, a box
  // of 56 gets two lines and one of 30 gets title and detail joined. Text is shortened in the
  // middle, so both ends of a path stay readable.
  if (detail.isEmpty() || inner.height() < 2 * bold.height()) {
    const QString text = detail.isEmpty() ? title : title + QStringLiteral(": ") + detail;
    painter->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
                      bold.elidedText(text, Qt::ElideMiddle, inner.width()));
  } else {
    const qreal top = inner.center().y() - bold.height();
    painter->drawText(QRectF(inner.left(), top, inner.width(), bold.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, title);
    font.setBold(false);
    painter->setFont(font);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    const QFontMetricsF plain(font);
    painter->drawText(QRectF(inner.left(), top + bold.height(), inner.width(), bold.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      plain.elidedText(detail, Qt::ElideMiddle, inner.width()));
  }
  painter->restore();
}

void drawPlaceholder(QPainter* painter, const QRectF& rect, const QPalette& palette) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(palette.color(QPalette::AlternateBase));
  painter->drawRoundedRect(rect, 6, 6);
  // A small landscape: a sun and a hill.
  const qreal s = std::min(rect.width(), rect.height()) / 4;
  const QPointF c = rect.center();
  painter->setBrush(palette.color(QPalette::Mid).lighter(150));
  painter->drawEllipse(QPointF(c.x() - s / 2, c.y() - s / 2), s / 5, s / 5);
  QPainterPath hill;
  hill.moveTo(c.x() - s, c.y() + s / 2);
  hill.lineTo(c.x(), c.y() - s / 4);
  hill.lineTo(c.x() + s, c.y() + s / 2);
  hill.closeSubpath();
  painter->drawPath(hill);
  painter->restore();
}

void drawPlayControl(QPainter* painter, const QRectF& rect) {
  // A sixth of the shorter side, held between 12 and 36: a video of 480 by 270 would give 45 and
  // gets 36. Pen and brush are changed without saving, so the caller has to save and restore the
  // painter.
  const qreal r = std::clamp(std::min(rect.width(), rect.height()) / 6, 12.0, 36.0);
  const QPointF c = rect.center();
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor(0, 0, 0, 150));
  painter->drawEllipse(c, r, r);
  QPainterPath triangle;
  triangle.moveTo(c.x() - r * 0.35, c.y() - r * 0.5);
  triangle.lineTo(c.x() + r * 0.55, c.y());
  triangle.lineTo(c.x() - r * 0.35, c.y() + r * 0.5);
  triangle.closeSubpath();
  painter->setBrush(Qt::white);
  painter->drawPath(triangle);
}

// Shrinks to the width and keeps the ratio, 800 by 600 in 400 becoming 400 by 300; a smaller size
// is returned unchanged.
QSizeF fitted(QSizeF size, qreal width) {
  if (size.width() > width && size.width() > 0) {
    size = QSizeF(width, size.height() * width / size.width());
  }
  return size;
}

}  // namespace

EmbedRenderer::EmbedRenderer(QTextDocument* document, QWidget* view, const InlineVideo* video)
    : QObject(view),
      document_(document),
      view_(view),
      video_(video),
      relayoutTimer_(new QTimer(this)) {
  QAbstractTextDocumentLayout* layout = document->documentLayout();
  // Qt calls back through these registrations for both measuring and drawing. An object type
  // without a handler would get no space and no picture.
  layout->registerHandler(QTextFormat::ImageObject, this);
  layout->registerHandler(kVideoObject, this);
  layout->registerHandler(kOtherEmbedObject, this);
  // Sizes arrive one image at a time; lay them out together.
  relayoutTimer_->setSingleShot(true);
  relayoutTimer_->setInterval(30);
  connect(relayoutTimer_, &QTimer::timeout, this, &EmbedRenderer::relayout);
  ImageStore& store = ImageStore::instance();
  connect(&store, &ImageStore::sourceChanged, this, &EmbedRenderer::sourceChanged);
  connect(&store, &ImageStore::imageReady, this, [this](const QString& source) {
    if (view_ && positions_.contains(source)) view_->update();
  });
}

EmbedRenderer::~EmbedRenderer() {
  // Hands back the fetched bytes of the remote sources that this renderer has measured.
  if (!remoteSources_.isEmpty()) ImageStore::instance().releaseFetchedBytes(remoteSources_.values());
}

qreal EmbedRenderer::availableWidth(const QTextDocument* document, int position) {
  qreal width = document->textWidth();
  // Qt reports a width of zero or less when none is set for the document; 640 stands in for it.
  if (width <= 0) width = 640;
  width -= 2 * document->documentMargin();
  const QTextBlock block = document->findBlock(position);
  const QTextBlockFormat f = block.blockFormat();
  width -= f.leftMargin() + f.rightMargin() + std::max<qreal>(0, f.textIndent()) +
           f.indent() * document->indentWidth();
  // A list adds its own indent to that of the block. With a text width of 640, a margin of 4 and
  // an indent width of 40, a list at indent 1 on a block without indent or margins leaves 592.
  if (const QTextList* list = block.textList()) {
    width -= list->format().indent() * document->indentWidth();
  }
  // The floor keeps the width positive on deeply indented lines, and EditorView relies on it for
  // the bounds of a resize.
  return std::max<qreal>(width, 32);
}

QSizeF EmbedRenderer::imageSize(const QTextDocument* document, int position,
                                const QTextFormat& format) {
  const QString source = sourceOf(format);
  // Recorded on each measurement, because sourceChanged and relayout find the lines of a source
  // through this map and the destructor uses the set of remote sources.
  positions_[source].insert(position);
  if (ImageStore::isRemote(source)) remoteSources_.insert(source);
  ImageStore& store = ImageStore::instance();
  const ImageStore::Status status = store.status(source);
  const QSizeF natural = store.naturalSize(source);
  // A size given in the text is drawn within the same bounds as any
  // picture; the text itself keeps what it says.
  const QSizeF given = ImageLimits::clamped(QSizeF(format.doubleProperty(QTextFormat::ImageWidth),
                                                   format.doubleProperty(QTextFormat::ImageHeight)));
  const qreal width = given.width();
  const qreal height = given.height();
  const qreal available = availableWidth(document, position);
  const bool known = natural.width() > 0 && natural.height() > 0;
  QSizeF size;
  if (width > 0 && height > 0) {
    size = QSizeF(width, height);
  } else if (width > 0) {
    // For a natural size of 1200 by 800 a given width of 300 yields a height of 200.
    size = QSizeF(width, known ? width * natural.height() / natural.width() : width * kVideoRatio);
  } else if (height > 0) {
    size =
        QSizeF(known ? height * natural.width() / natural.height() : height / kVideoRatio, height);
  } else if (known) {
    size = natural;
  } else if (status == ImageStore::Status::Loading && !ImageStore::isRemote(source)) {
    size = QSizeF(std::min(available, kPlaceholderWidth), kPlaceholderHeight);
  } else {
    size = QSizeF(std::min(available, kBoxWidth), kBoxHeight);
  }
  return ImageLimits::clamped(fitted(size, available));
}

QSizeF EmbedRenderer::intrinsicSize(QTextDocument* document, int position,
                                    const QTextFormat& format) {
  switch (format.objectType()) {
    case QTextFormat::ImageObject:
      return imageSize(document, position, format);
    case kVideoObject: {
      const qreal available = availableWidth(document, position);
      const qreal width = format.doubleProperty(QTextFormat::ImageWidth);
      const qreal height = format.doubleProperty(QTextFormat::ImageHeight);
      // Without a given width the video takes 480 by 270, or less on a narrow line. A height
      // counts only together with a width.
      QSizeF size(std::min(available, kVideoWidth), std::min(available, kVideoWidth) * kVideoRatio);
      if (width > 0) size = QSizeF(width, height > 0 ? height : width * kVideoRatio);
      return ImageLimits::clamped(fitted(size, available));
    }
    default: {
      // As drawBox writes it: bold, with its padding.
      QFont font = document->defaultFont();
      font.setBold(true);
      const QFontMetricsF metrics(font);
      const QString label = QStringLiteral("[%1]").arg(embedKind(format));
      // drawBox pads the text by 10 on either side, so 24 covers that and leaves 4 to spare.
      return QSizeF(metrics.horizontalAdvance(label) + 24, metrics.height() + 8);
    }
  }
}

// Paints into the rectangle that Qt derived from intrinsicSize. An image is drawn by its state in
// the store, a video by the state of the player.
void EmbedRenderer::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int position,
                               const QTextFormat& format) {
  const QPalette palette = view_ ? view_->palette() : QPalette();
  const QString source = sourceOf(format);
  if (format.objectType() == QTextFormat::ImageObject) {
    ImageStore& store = ImageStore::instance();
    switch (store.status(source)) {
      case ImageStore::Status::Ready: {
        const qreal ratio = view_ ? view_->devicePixelRatioF() : 1.0;
        // Asks for device pixels: 300 by 200 at a ratio of 2 requests 600 by 400. A null image
        // leaves the placeholder in place, and imageReady brings the repaint.
        const QImage image = store.image(source, (rect.size() * ratio).toSize());
        if (image.isNull()) {
          drawPlaceholder(painter, rect, palette);
        } else {
          painter->save();
          painter->setRenderHint(QPainter::SmoothPixmapTransform);
          painter->drawImage(rect, image);
          painter->restore();
        }
        break;
      }
      case ImageStore::Status::Loading:
        // A remote image of unknown size was measured as a message box, so the drawing matches
        // that; a local one was given the placeholder's size.
        if (ImageStore::isRemote(source)) {
          drawBox(painter, rect, QStringLiteral("Loading image"), source, palette);
        } else {
          drawPlaceholder(painter, rect, palette);
        }
        break;
      case ImageStore::Status::Missing:
        drawBox(painter, rect, QStringLiteral("Missing image"), source, palette);
        break;
      case ImageStore::Status::Unreadable:
        drawBox(painter, rect, QStringLiteral("Image could not be shown"), source, palette);
        break;
      case ImageStore::Status::NotFetched:
        drawBox(painter, rect, QStringLiteral("Image not loaded"), source, palette);
        break;
      case ImageStore::Status::Blocked:
        drawBox(painter, rect, QStringLiteral("Remote image not loaded"),
                QStringLiteral("from ") + QUrl(source).host(), palette);
        break;
    }
    return;
  }
  if (format.objectType() == kVideoObject) {
    // The failure box gives way to the normal drawing while the player is active at this position.
    if (video_ && video_->hasFailed(source) && !video_->isActiveAt(position)) {
      drawBox(painter, rect, QStringLiteral("Video could not be played"), source, palette);
      return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, QColor(0x10, 0x10, 0x10));
    const bool active = video_ && video_->isActiveAt(position);
    if (active && !video_->frame().isNull()) {
      // The frame keeps its ratio and is centred on the dark ground: 640 by 480 in 480 by 270 is
      // drawn as 360 by 270.
      const QSizeF picture =
          QSizeF(video_->frame().size()).scaled(rect.size(), Qt::KeepAspectRatio);
      QRectF target(QPointF(), picture);
      target.moveCenter(rect.center());
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      painter->drawImage(target, video_->frame());
    }
    // Drawn over the last frame too when the active video is not playing. The caption is the part
    // of the source after its last slash.
    if (!active || !video_->isPlaying()) {
      drawPlayControl(painter, rect);
      painter->setPen(QColor(0xE0, 0xE0, 0xE0));
      const QRectF caption = rect.adjusted(10, rect.height() - 28, -10, -6);
      painter->drawText(
          caption, Qt::AlignLeft | Qt::AlignVCenter,
          QFontMetricsF(painter->font())
              .elidedText(source.section(u'/', -1), Qt::ElideMiddle, caption.width()));
    }
    painter->restore();
    return;
  }
  drawBox(painter, rect, QStringLiteral("[%1]").arg(embedKind(format)), QString(), palette);
}

void EmbedRenderer::sourceChanged(const QString& source) {
  // The store is shared, so sources that this document has not measured are ignored.
  if (!positions_.contains(source)) return;
  changedSources_.insert(source);
  // A running timer is not restarted, so a steady flow of changes cannot put the layout off.
  if (!relayoutTimer_->isActive()) relayoutTimer_->start();
}

void EmbedRenderer::relayout() {
  // Lay out again each line that holds an image of a changed source, once;
  // positions that no longer hold that image are left alone.
  QSet<int> blocks;
  for (const QString& source : std::as_const(changedSources_)) {
    // Taking the entry drops old positions; the new layout records the current ones through
    // imageSize.
    const QSet<int> positions = positions_.take(source);
    for (int position : positions) {
      const QTextBlock block = document_->findBlock(position);
      if (!block.isValid() || blocks.contains(block.position())) continue;
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (position < f.position() || position >= f.position() + f.length()) continue;
        if (f.charFormat().isImageFormat() && sourceOf(f.charFormat()) == source) {
          blocks.insert(block.position());
        }
        break;
      }
    }
  }
  // Emptied before the lines are marked, so a source reported while they are laid out again is
  // kept for the next run.
  changedSources_.clear();
  for (int start : std::as_const(blocks)) {
    document_->markContentsDirty(start, document_->findBlock(start).length());
  }
  if (view_) view_->update();
}

}  // namespace tallowmere::editor
