#pragma once

#include "app/app_export.h"

#include <QImage>
#include <QRectF>
#include <QTextEdit>

namespace tallowmere::editor {

class EditorController;
class EmbedRenderer;
class InlineVideo;

// The editing view of a controller's document: images and videos inline,
// links opened with Ctrl+click, check boxes that tick on click (or
// Ctrl+Enter), Tab and Shift+Tab to nest list lines, Ctrl+Tab and
// Ctrl+Shift+Tab to leave the text, and a handle to resize the selected image
// or video.
class APP_EXPORT EditorView : public QTextEdit {
  Q_OBJECT
 public:
  static constexpr const char* kOperationsMimeType = "application/x-tallowmere-operations";

  explicit EditorView(EditorController* controller, QWidget* parent = nullptr);
  ~EditorView() override;
  EditorController* controller() const { return controller_; }

  // Where the embed at position is drawn, in viewport coordinates (empty when
  // there is none).
  QRectF embedRect(int position) const;
  // The embed selected on its own (position), or -1.
  int selectedEmbed() const;
  InlineVideo* video() const { return video_; }

 signals:
  // An image pasted from the clipboard; the owner stores it and inserts it.
  void imagePasted(const QImage& image);
  // Shift+Tab at the start of a line that is not a list line: the owner
  // moves the focus back out of the text.
  void backtabAtLineStart();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  void keepTypingFormatText();
  QPointF documentPoint(const QPoint& viewportPoint) const;
  // The embed drawn under a viewport point, or -1.
  int embedAt(const QPoint& viewportPoint) const;
  // Whether a viewport point is on the check box of a check-list line.
  int checkBoxAt(const QPoint& viewportPoint) const;
  QRectF handleRect() const;
  // Where the selected embed's outline and handle are drawn, in document
  // coordinates; empty when no embed is selected.
  QRectF selectedEmbedArea() const;
  void openLink(const QString& href);
  void pastePlainText(QString text);
  void drawQuoteBars(QPainter& painter) const;
  void drawSelectedEmbed(QPainter& painter) const;
  void rearrangeLists(int blocksBefore, int from, int to);

  EditorController* controller_;
  InlineVideo* video_;
  EmbedRenderer* renderer_;
  // Resizing an embed with the handle.
  int resizing_ = -1;
  QRectF resizeStart_;
  QRectF resizePreview_;
  // The selected embed's outline as last drawn (document coordinates).
  QRectF shownEmbedArea_;
};

}  // namespace tallowmere::editor
