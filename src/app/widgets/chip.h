#pragma once

#include "app/app_export.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

namespace tallowmere {

struct ChipStyle {
  QColor background{0x42, 0x42, 0x42};
  QColor border{0x61, 0x61, 0x61};
  QColor text{0xee, 0xee, 0xee};
  bool deletable = false;
};

// Chip geometry and painting, shared by the chip widget and list delegates.
APP_EXPORT QFont chipFont(const QFont& base);
// The chip that shows the whole text: never narrower than the text needs.
APP_EXPORT QSize chipSize(const QFont& font, const QString& text, bool deletable);
// The narrowest chip worth drawing: a letter and the ellipsis.
APP_EXPORT QSize chipMinimumSize(const QFont& font, bool deletable);
// The text as drawn in `width` pixels: whole when it fits, elided otherwise.
APP_EXPORT QString chipDisplayText(const QFont& font, const QString& text, qreal width);
// The room a chip of this rect gives its text.
APP_EXPORT QRect chipTextRect(const QRect& chipRect, bool deletable);
APP_EXPORT void paintChip(QPainter& painter, const QRect& rect, const QFont& font,
                          const QString& text, const ChipStyle& style);
// The delete control's area inside a deletable chip.
APP_EXPORT QRect chipDeleteRect(const QRect& chipRect);

// A small rounded label; clickable, optionally with a delete control. It can
// be made narrower than its text, which it then elides. Enter and Space press
// it; a deletable chip asks to be deleted with Delete, Backspace, Enter or
// Space.
class APP_EXPORT ChipWidget : public QAbstractButton {
  Q_OBJECT
 public:
  ChipWidget(const QString& text, const ChipStyle& style, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  const ChipStyle& chipStyle() const { return style_; }
  // The text as drawn now.
  QString displayText() const;

 signals:
  void deleteRequested();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  ChipStyle style_;
};

}  // namespace tallowmere
