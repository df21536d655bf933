/*
 * Gives a text document its images, videos and other embeds while it is laid out and painted. The
 * layout first asks intrinsicSize for the room an object needs, then drawObject to fill it; both
 * look the picture up through source(), which reads the file header once per path and keeps the
 * result, failures included. Pixels are decoded only while drawing. A picture that then turns out
 * unreadable is marked in the same table, so the counts of missing and left out images are final
 * only once the last page is drawn.
 */
#include "app/export/pdf_embed_handler.h"

#include "app/editor/format_properties.h"
#include "app/editor/image_limits.h"
#include "app/platform/media_folder.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <utility>

namespace tallowmere::exporting {

namespace {

// Sizes in the formats count pixels of 96 to the inch. On a device of 300 units to the inch the
// scale is 300 / 96 = 3.125, so a width of 100 becomes 312.5 units.
constexpr qreal kLogicalDpi = 96;
constexpr qreal kBoxHeight = 40;  // logical pixels

QString sourceOf(const QTextFormat& format) { return format.stringProperty(QTextFormat::ImageName); }

// Anything without a leading slash, relative names included, counts as not local: it is not
// opened, and it is not reported as missing.
bool isLocal(const QString& source) { return source.startsWith(u'/'); }

}  // namespace

PdfEmbedHandler::PdfEmbedHandler(QTextDocument* document, qreal pageHeight, ImageGate gate,
                                 QString mediaFolder)
    : QObject(document),
      pageHeight_(pageHeight),
      gate_(std::move(gate)),
      mediaFolder_(std::move(mediaFolder)) {
  // The resolution is read once, here, so the paint device has to be set before this object is
  // made. Without a device the scale is 1.
  QAbstractTextDocumentLayout* layout = document->documentLayout();
  const QPaintDevice* device = layout->paintDevice();
  deviceDpi_ = device ? device->logicalDpiY() : kLogicalDpi;
  scale_ = deviceDpi_ / kLogicalDpi;
  layout->registerHandler(QTextFormat::ImageObject, this);
  layout->registerHandler(editor::kVideoObject, this);
  layout->registerHandler(editor::kOtherEmbedObject, this);
}

// Later calls for the same path neither open the file nor ask the gate again. The reference points
// into the hash and a later insert may move it, so callers take what they need at once.
const PdfEmbedHandler::Source& PdfEmbedHandler::source(const QString& path) {
  auto it = sources_.find(path);
  if (it != sources_.end()) return *it;
  Source source;
  const QString located = isLocal(path) ? MediaFolder::locate(path, mediaFolder_) : QString();
  const QString file = editor::ImageLimits::regularFile(located);
  // The gate is asked only about a path that leads to a regular file; without a gate every such
  // file goes in.
  const ImageAdmission admission =
      file.isEmpty() ? ImageAdmission::Unreadable
                     : (gate_ ? gate_(located.toStdString()) : ImageAdmission::Include);
  source.leftOut = admission == ImageAdmission::LeaveOut;
  if (admission == ImageAdmission::Include) {
    // The header only: no pixels are decoded here.
    QImageReader reader(file);
    editor::ImageLimits::prepare(reader);
    QSize size = reader.size();
    if (editor::ImageLimits::fits(size)) {
      // The header gives the size as stored. The flag is set for each kind of quarter turn, so a
      // photo stored as 4000 x 3000 and shown upright counts as 3000 x 4000.
      if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) size.transpose();
      source.natural = size;
      source.file = file;
    }
  }
  return *sources_.insert(path, source);
}

int PdfEmbedHandler::missingImages() const {
  int missing = 0;
  for (auto it = sources_.cbegin(); it != sources_.cend(); ++it) {
    // Counts paths, not places: a missing picture used three times adds one. Web images and those
    // the gate refused are kept out of the number.
    missing += isLocal(it.key()) && !it->natural.isValid() && !it->leftOut ? 1 : 0;
  }
  return missing;
}

int PdfEmbedHandler::leftOutImages() const {
  int leftOut = 0;
  for (const Source& source : sources_) leftOut += source.leftOut ? 1 : 0;
  return leftOut;
}

// The page width is in device units, while margins and indents are logical and are scaled first.
// With Qt's indent width of 40 and a scale of 3.125, one indent step takes 125 units. A negative
// text indent adds no room, and the result does not fall below 32 units.
qreal PdfEmbedHandler::availableWidth(QTextDocument* document, int position) const {
  qreal width = document->pageSize().width();
  const QTextBlock block = document->findBlock(position);
  const QTextBlockFormat f = block.blockFormat();
  qreal logical = f.leftMargin() + f.rightMargin() + std::max<qreal>(0, f.textIndent()) +
                  f.indent() * document->indentWidth();
  if (const QTextList* list = block.textList()) logical += list->format().indent() * document->indentWidth();
  return std::max<qreal>(width - logical * scale_ - 2 * document->documentMargin(), 32);
}

QSizeF PdfEmbedHandler::intrinsicSize(QTextDocument* document, int position,
                                      const QTextFormat& format) {
  const qreal available = availableWidth(document, position);
  if (format.objectType() == QTextFormat::ImageObject) {
    const QSize natural = source(sourceOf(format)).natural;
    if (natural.isValid()) {
      // As the editor shows it: its own size or the size given, in logical
      // pixels, never wider than the line nor taller than a page.
      qreal w = format.doubleProperty(QTextFormat::ImageWidth);
      qreal h = format.doubleProperty(QTextFormat::ImageHeight);
      if (w <= 0 && h <= 0) {
        w = natural.width();
        h = natural.height();
      } else if (w <= 0) {
        // Only a height was given, so the width follows from the proportions: 300 high for a 4000
        // x 3000 picture makes 400 wide.
        w = h * natural.width() / natural.height();
      } else if (h <= 0) {
        h = w * natural.height() / natural.width();
      }
      QSizeF size(w * scale_, h * scale_);
      // The width is limited first, then the height, each time shrinking both sides alike; the
      // second step can only narrow the picture, so it still fits the line. With 2000 units
      // available and a page height of 3000, 3125 x 6250 becomes 2000 x 4000 and then 1350 x 2700.
      if (size.width() > available) size = QSizeF(available, size.height() * available / size.width());
      const qreal tallest = pageHeight_ * 0.9;
      if (size.height() > tallest) size = QSizeF(size.width() * tallest / size.height(), tallest);
      return size;
    }
  }
  return QSizeF(available, kBoxHeight * scale_);
}

void PdfEmbedHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                 const QTextFormat& format) {
  const QString path = sourceOf(format);
  if (format.objectType() == QTextFormat::ImageObject && source(path).natural.isValid()) {
    QImageReader reader(source(path).file);
    editor::ImageLimits::prepare(reader);
    // Print resolution, never more pixels than the file has.
    const qreal factor = kImageDpi / deviceDpi_;
    // A rect of 2000 x 1500 units at 300 to the inch is read as 1000 x 750 pixels; a smaller file
    // is not blown up.
    QSize pixels = (rect.size() * factor).toSize().boundedTo(source(path).natural);
    // The reader scales the picture as stored, before any turn, so the upright size is swapped
    // back here.
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) pixels.transpose();
    // A very thin picture can round to 0 pixels on one side; it keeps at least one.
    reader.setScaledSize(pixels.expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (!image.isNull()) {
      if (!image.hasAlphaChannel()) image = image.convertToFormat(QImage::Format_RGB32);
      painter->drawImage(rect, image);
      return;
    }
    // Makes missingImages count this path and spares a second attempt at decoding. The layout
    // stays as it is, so the frame below fills the rect meant for the picture.
    sources_[path].natural = QSize();  // unreadable after all
  }
  QString label;
  if (format.objectType() == QTextFormat::ImageObject) {
    if (source(path).leftOut) {
      label = QStringLiteral("Image left out: ") + path;
    } else {
      label = (isLocal(path) ? QStringLiteral("Image not found: ") : QStringLiteral("Image: ")) + path;
    }
  } else if (format.objectType() == editor::kVideoObject) {
    label = QStringLiteral("Video: ") + path;
  } else {
    label = QStringLiteral("Embedded item");
  }
  painter->save();
  painter->setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1 * scale_, Qt::DashLine));
  painter->setBrush(QColor(0xF5, 0xF5, 0xF5));
  painter->drawRect(rect.adjusted(scale_, scale_, -scale_, -scale_));
  painter->setPen(QColor(0x42, 0x42, 0x42));
  const QRectF inner = rect.adjusted(8 * scale_, 0, -8 * scale_, 0);
  // The metrics are taken for the painter's device; measured for the screen, the label would be
  // cut at the wrong length.
  painter->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetricsF(painter->font(), painter->device())
                        .elidedText(label, Qt::ElideMiddle, inner.width()));
  painter->restore();
}

}  // namespace tallowmere::exporting
