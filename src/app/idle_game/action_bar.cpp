/*
 * Paints a row of five ability slots from cached pixmaps. setSlots stores new cells and queues
 * repaints of the changed ones; a new name or fill state, a resize or a font change also drops
 * base_, and a null base_ makes paintEvent call renderBase. That call rebuilds the picture, the
 * fonts and the name layouts together, so paintCells can rely on them matching. paintCells then
 * lays cover, name and seconds over the slots that are cooling down.
 */
#include "app/idle_game/action_bar.h"

#include "app/engine/rect_by_rect.h"
#include "app/widgets/outlined_text.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace tallowmere {

namespace {
constexpr int kSlotSize = 48;
constexpr int kSlotGap = 12;
const std::array<QColor, ActionBar::kSlots> kSlotColors = {
    QColor(0xF4, 0x43, 0x36), QColor(0x4C, 0xAF, 0x50), QColor(0x21, 0x96, 0xF3),
    QColor(0xFF, 0x98, 0x00), QColor(0x9C, 0x27, 0xB0)};
}  // namespace

ActionBar::ActionBar(QWidget* parent) : QWidget(parent) {
  // Qt skips erasing the background, so each paint has to cover its whole area; the opaque fill of
  // base_ does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kSlotSize + 16);
}

QSize ActionBar::sizeHint() const { return {kSlots * (kSlotSize + kSlotGap) + 16, kSlotSize + 16}; }

QString ActionBar::cooldownText(double seconds) {
  // A small rest still gives text: 0.04 becomes floor(0.9) = 0 and prints "0.0", which is not
  // empty, so a slot holding it is painted as cooling down.
  const double tenths = std::floor(seconds * 10.0 + 0.5);
  return QString::number(tenths / 10.0, 'f', 1);
}

void ActionBar::setSlots(const std::array<Slot, kSlots>& cells) {
  if (cells == cells_) return;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i] == cells_[i]) continue;
    // A step from "2.0" to "1.9" keeps the base and costs one cell's repaint.
    if (cells[i].filled != cells_[i].filled || cells[i].name != cells_[i].name) base_ = QPixmap();
    // Only the slot whose cover changed is drawn again.
    update(8 + static_cast<int>(i) * (kSlotSize + kSlotGap), 8, kSlotSize, kSlotSize);
  }
  // update() only queues a paint, so the repaint reads these new cells although it was requested
  // before they were stored.
  cells_ = cells;
}

void ActionBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  base_ = QPixmap();
}

void ActionBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    base_ = QPixmap();
    update();
  }
}

void ActionBar::renderBase() {
  const qreal dpr = devicePixelRatioF();
  base_ = QPixmap(size() * dpr);
  base_.setDevicePixelRatio(dpr);
  base_.fill(QColor(0x26, 0x26, 0x26));
  QPainter p(&base_);
  p.setRenderHint(QPainter::Antialiasing);
  nameFont_ = font();
  nameFont_.setPixelSize(11);
  nameFont_.setBold(true);
  coolFont_ = font();
  coolFont_.setPixelSize(16);
  coolFont_.setBold(true);
  // These were laid out with the previous coolFont_; paintCells fills the table again on demand.
  cooldowns_.clear();
  const QFontMetrics nameMetrics(nameFont_);
  for (int i = 0; i < kSlots; ++i) {
    // Slot 0 runs from 8.5 to 55.5, so a 1 px outline covers exactly pixels 8 to 55. The 2 px
    // outline of a filled slot is inset by another half pixel to stay within the same 48 pixels,
    // the area setSlots repaints.
    const QRectF box(8 + i * (kSlotSize + kSlotGap) + 0.5, 8.5, kSlotSize - 1, kSlotSize - 1);
    const Slot& slot = cells_[static_cast<size_t>(i)];
    names_[static_cast<size_t>(i)].set(
        nameMetrics.elidedText(slot.name, Qt::ElideRight, kSlotSize - 4), nameFont_);
    if (!slot.filled) {
      p.setPen(QPen(QColor(255, 255, 255, 40), 1));
      p.setBrush(QColor(0x42, 0x42, 0x42));
      p.drawRoundedRect(box, 8, 8);
      continue;
    }
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(kSlotColors[static_cast<size_t>(i)]);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    names_[static_cast<size_t>(i)].draw(p, box);
  }
  // The cover depends on the screen scale alone, so it survives name and font changes.
  if (cover_.isNull() || cover_.devicePixelRatio() != dpr) {
    cover_ = QPixmap(QSize(kSlotSize, kSlotSize) * dpr);
    cover_.setDevicePixelRatio(dpr);
    cover_.fill(Qt::transparent);
    QPainter c(&cover_);
    c.setRenderHint(QPainter::Antialiasing);
    c.setPen(Qt::NoPen);
    c.setBrush(QColor(0, 0, 0, 160));
    c.drawRoundedRect(QRectF(0.5, 0.5, kSlotSize - 1, kSlotSize - 1), 8, 8);
  }
}

void ActionBar::paintEvent(QPaintEvent* event) {
  // Comparing sizes in device pixels also catches a changed screen scale, which leaves the
  // widget's logical size as it was.
  if (base_.isNull() || base_.size() != size() * devicePixelRatioF()) renderBase();
  QPainter p(this);
  paintRectByRect(p, event->region(), [&](const QRect& rect) { paintCells(p, rect); });
}

void ActionBar::paintCells(QPainter& p, const QRect& rect) {
  p.drawPixmap(0, 0, base_);
  for (int i = 0; i < kSlots; ++i) {
    const Slot& slot = cells_[static_cast<size_t>(i)];
    if (!slot.filled || slot.cooldownText.isEmpty()) continue;
    const QRect box(8 + i * (kSlotSize + kSlotGap), 8, kSlotSize, kSlotSize);
    if (!box.intersects(rect)) continue;
    p.drawPixmap(box.topLeft(), cover_);
    // The name stays readable on the cover, the seconds sit above it.
    names_[static_cast<size_t>(i)].draw(
        p, QRectF(box.left() + 0.5, box.top() + 0.5, kSlotSize - 1, kSlotSize - 1));
    auto seconds = cooldowns_.find(slot.cooldownText);
    if (seconds == cooldowns_.end()) {
      seconds = cooldowns_.insert(slot.cooldownText, OutlinedText());
      seconds->set(slot.cooldownText, coolFont_);
    }
    seconds->draw(p, QRectF(box.left(), box.top() + 1, box.width(), 18));
  }
}

}  // namespace tallowmere
