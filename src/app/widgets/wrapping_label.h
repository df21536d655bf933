#pragma once

#include "app/app_export.h"

#include <QLabel>

class QTextLayout;

namespace tallowmere {

// A label of plain text that wraps at word boundaries, and inside a word that
// is longer than a line: a long name without blanks never runs out of sight.
class APP_EXPORT WrappingLabel : public QLabel {
  Q_OBJECT
 public:
  explicit WrappingLabel(const QString& text, QWidget* parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The text of each line as laid out at the current width.
  QStringList lines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays the text out in `width` pixels; returns the height used.
  int layoutText(QTextLayout& layout, int width) const;
};

}  // namespace tallowmere
