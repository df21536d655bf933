#pragma once

#include "core/export/journal_export.h"

#include <QHash>
#include <QObject>
#include <QSizeF>
#include <QTextObjectInterface>

class QTextDocument;

namespace tallowmere::exporting {

// Lays out and draws the embeds of a document being printed: images at the
// size the editor shows them (fitted to the page), decoded one at a time at
// print resolution when their page is drawn, so that no photo is kept in
// memory; missing images, videos and other embeds as a framed line naming
// them. Only local regular files within the picture bounds are read, and of
// those only what the gate lets in; web images are named, not fetched.
class PdfEmbedHandler : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)
 public:
  // Registers itself with the document's layout, whose paint device must be
  // set; pageHeight in device units bounds an image's height.
  // Pictures named in another media folder are looked for in mediaFolder.
  PdfEmbedHandler(QTextDocument* document, qreal pageHeight, ImageGate gate = {},
                  QString mediaFolder = {});

  QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                  const QTextFormat& format) override;

  // Images named by the document but not found or not readable.
  int missingImages() const;
  // Images the gate left out.
  int leftOutImages() const;

  // Pixels per inch at which images are put into the document.
  static constexpr int kImageDpi = 150;

 private:
  struct Source {
    QSize natural;  // invalid: not readable or left out
    QString file;   // the regular file read
    bool leftOut = false;
  };
  const Source& source(const QString& path);
  qreal availableWidth(QTextDocument* document, int position) const;

  qreal scale_;  // device units per logical pixel
  qreal pageHeight_;
  qreal deviceDpi_;
  QHash<QString, Source> sources_;
  ImageGate gate_;
  QString mediaFolder_;
};

}  // namespace tallowmere::exporting
