/*
 * Measures and paints rounded chips, and wraps both in a button. The free functions keep no state,
 * so the same rectangle, font and style give the same picture in a widget or a list. The padding
 * that chipSize adds is what chipTextRect takes off again, and painting and displayText() shorten
 * the text through the same function. ChipWidget turns a click on the delete circle, or one of the
 * delete keys, into deleteRequested(); it does not remove itself, so the receiver of the signal
 * has to.
 */
#include "app/widgets/chip.h"

#include "app/widgets/focus_ring_style.h"
#include "app/widgets/plain_tool_tip.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tallowmere {

namespace {
constexpr int kPadX = 10;
constexpr int kHeight = 24;
constexpr int kDeleteSize = 16;
constexpr int kDeleteGap = 4;

int extraWidth(bool deletable) { return 2 * kPadX + (deletable ? kDeleteSize + kDeleteGap : 0); }

bool isEnter(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}
}  // namespace

QFont chipFont(const QFont& base) {
  QFont font(base);
  font.setPixelSize(12);
  return font;
}

QSize chipSize(const QFont& font, const QString& text, bool deletable) {
  // Rounded up: a chip of this width never elides its own text.
  const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
  // A deletable chip whose text advances 50.3 pixels is 51 + 20 + 16 + 4 = 91 wide; chipTextRect
  // then leaves exactly 51 for the text. The two must change together, or chips at their full size
  // start to elide.
  return {static_cast<int>(std::ceil(advance)) + extraWidth(deletable), kHeight};
}

QSize chipMinimumSize(const QFont& font, bool deletable) {
  return chipSize(font, QStringLiteral("W\u2026"), deletable);
}

QString chipDisplayText(const QFont& font, const QString& text, qreal width) {
  const QFontMetricsF metrics(font);
  if (metrics.horizontalAdvance(text) <= width) return text;
  return metrics.elidedText(text, Qt::ElideRight, width);
}

QRect chipTextRect(const QRect& chipRect, bool deletable) {
  QRect textRect = chipRect.adjusted(kPadX, 0, -kPadX, 0);
  if (deletable) textRect.setRight(textRect.right() - kDeleteSize - kDeleteGap);
  return textRect;
}

QRect chipDeleteRect(const QRect& chipRect) {
  // QRect::right() is the last pixel inside, hence the + 1. In a chip 91 wide at x = 0 the circle
  // covers 70 to 85, which leaves half the padding (5 pixels) free at the right end.
  return QRect(chipRect.right() - kPadX / 2 - kDeleteSize + 1,
               chipRect.top() + (chipRect.height() - kDeleteSize) / 2, kDeleteSize, kDeleteSize);
}

void paintChip(QPainter& painter, const QRect& rect, const QFont& font, const QString& text,
               const ChipStyle& style) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The half-pixel inset puts the middle of the one-pixel border on pixel centres, so the line
  // stays sharp and inside the rect.
  const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
  path.addRoundedRect(box, box.height() / 2, box.height() / 2);
  painter.fillPath(path, style.background);
  painter.setPen(QPen(style.border, 1));
  painter.drawPath(path);
  painter.setFont(font);
  const QRect textRect = chipTextRect(rect, style.deletable);
  if (style.deletable) {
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
                   chipDisplayText(font, text, textRect.width()));
  painter.restore();
}

ChipWidget::ChipWidget(const QString& text, const ChipStyle& style, QWidget* parent)
    : QAbstractButton(parent), style_(style) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // Narrower than the text when the room is short: the text is elided.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  if (style.deletable) {
    setToolTip(
        plainToolTip(QStringLiteral("Remove %1 (Delete, Backspace, Enter or Space)").arg(text)));
  }
  setAccessibleName(text);
}

QSize ChipWidget::sizeHint() const { return chipSize(chipFont(font()), text(), style_.deletable); }

QSize ChipWidget::minimumSizeHint() const {
  // A text narrower than a "W" with an ellipsis would otherwise get a minimum above its own size
  // hint.
  return chipMinimumSize(chipFont(font()), style_.deletable).boundedTo(sizeHint());
}

QString ChipWidget::displayText() const {
  return chipDisplayText(chipFont(font()), text(), chipTextRect(rect(), style_.deletable).width());
}

void ChipWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A copy, so that the hover border does not stick in the stored style.
  ChipStyle style = style_;
  if (underMouse()) style.border = palette().color(QPalette::Highlight);
  paintChip(painter, rect(), chipFont(font()), text(), style);
  // The highlight border alone is lost on a selected (blue) chip.
  if (hasFocus()) drawFocusRing(painter, QRectF(rect()), rect().height() / 2.0);
}

void ChipWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (style_.deletable && event->button() == Qt::LeftButton &&
      chipDeleteRect(rect()).adjusted(-3, -3, 3, 3).contains(event->position().toPoint())) {
    // The base class never sees this release, so the pressed look is cleared here, and no
    // clicked() follows deleteRequested(). The area that counts is 3 pixels larger than the circle
    // on each side.
    setDown(false);
    emit deleteRequested();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

void ChipWidget::keyPressEvent(QKeyEvent* event) {
  // Enter on the number pad arrives with the keypad modifier, which must not count as a held
  // modifier key.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (style_.deletable && plain &&
      (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace ||
       event->key() == Qt::Key_Space || isEnter(event))) {
    // Repeats of a held key are swallowed, so one press asks once.
    if (!event->isAutoRepeat()) emit deleteRequested();
    return;
  }
  if (plain && isEnter(event)) {
    if (!event->isAutoRepeat()) click();
    return;
  }
  // Space on a chip without a delete control ends up here: the base class presses on key down and
  // clicks on release.
  QAbstractButton::keyPressEvent(event);
}

void ChipWidget::keyReleaseEvent(QKeyEvent* event) {
  // The press already acted.
  if (style_.deletable && event->key() == Qt::Key_Space) return;
  QAbstractButton::keyReleaseEvent(event);
}

}  // namespace tallowmere
