#include "app/widgets/chip.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tallowmere {

namespace {
constexpr int kPadX = 10;
constexpr int kHeight = 24;
constexpr int kDeleteSize = 16;
}  // namespace

QFont chipFont(const QFont& base) {
  QFont font(base);
  font.setPixelSize(12);
  return font;
}

QSize chipSize(const QFont& font, const QString& text, bool deletable) {
  const int textWidth = QFontMetrics(font).horizontalAdvance(text);
  return {textWidth + 2 * kPadX + (deletable ? kDeleteSize + 4 : 0), kHeight};
}

QRect chipDeleteRect(const QRect& chipRect) {
  return QRect(chipRect.right() - kPadX / 2 - kDeleteSize + 1,
               chipRect.top() + (chipRect.height() - kDeleteSize) / 2, kDeleteSize, kDeleteSize);
}

void paintChip(QPainter& painter, const QRect& rect, const QFont& font, const QString& text,
               const ChipStyle& style) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
  path.addRoundedRect(box, box.height() / 2, box.height() / 2);
  painter.fillPath(path, style.background);
  painter.setPen(QPen(style.border, 1));
  painter.drawPath(path);
  painter.setFont(font);
  painter.setPen(style.text);
  QRect textRect = rect.adjusted(kPadX, 0, -kPadX, 0);
  if (style.deletable) {
    textRect.setRight(textRect.right() - kDeleteSize - 4);
    const QRect del = chipDeleteRect(rect);
    painter.setBrush(style.text.darker(130));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(del);
    painter.setPen(QPen(style.background, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QRectF cross = QRectF(del).adjusted(5, 5, -5, -5);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
  }
  painter.setPen(style.text);
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
  painter.restore();
}

ChipWidget::ChipWidget(const QString& text, const ChipStyle& style, QWidget* parent)
    : QAbstractButton(parent), style_(style) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  if (style.deletable) setToolTip(QStringLiteral("Remove %1").arg(text));
}

QSize ChipWidget::sizeHint() const { return chipSize(chipFont(font()), text(), style_.deletable); }

void ChipWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ChipStyle style = style_;
  if (underMouse() || hasFocus()) style.border = palette().color(QPalette::Highlight);
  paintChip(painter, rect(), chipFont(font()), text(), style);
}

void ChipWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (style_.deletable && event->button() == Qt::LeftButton &&
      chipDeleteRect(rect()).adjusted(-3, -3, 3, 3).contains(event->position().toPoint())) {
    setDown(false);
    emit deleteRequested();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

void ChipWidget::keyPressEvent(QKeyEvent* event) {
  if (style_.deletable && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
    emit deleteRequested();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

}  // namespace tallowmere
