#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QTextObjectInterface>

class QTextDocument;
class QTimer;
class QWidget;

namespace tallowmere::editor {

class InlineVideo;

// Lays out and draws the embeds of a document: images scaled to fit the
// width (or at their `style` size), with a placeholder while they load and a
// box naming the source when they cannot be shown; videos as a frame with a
// play control, or their current picture once started; other embeds as a
// box naming their kind.
class EmbedRenderer : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)
 public:
  // Registers itself with the document's layout for every embed type.
  EmbedRenderer(QTextDocument* document, QWidget* view, const InlineVideo* video);
  // Web pictures' bytes not yet decoded go with the view.
  ~EmbedRenderer() override;

  QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                  const QTextFormat& format) override;

  // The widest an embed on the line holding position may be.
  static qreal availableWidth(const QTextDocument* document, int position);

 private:
  void sourceChanged(const QString& source);
  void relayout();
  QSizeF imageSize(const QTextDocument* document, int position, const QTextFormat& format);

  QTextDocument* document_;
  QPointer<QWidget> view_;
  const InlineVideo* video_;
  QHash<QString, QSet<int>> positions_;  // where each image source was laid out
  QSet<QString> changedSources_;
  QSet<QString> remoteSources_;  // web pictures laid out here
  QTimer* relayoutTimer_;
};

}  // namespace tallowmere::editor
