#pragma once

#include "app/app_export.h"

#include <QWidget>

namespace tallowmere {

// Text that wraps onto at most maxLines lines and ends with an ellipsis when
// it does not fit. Its height follows its width.
class APP_EXPORT ElidedLabel : public QWidget {
  Q_OBJECT
 public:
  ElidedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

  QString text() const { return text_; }
  // The lines as drawn at the current width.
  QStringList shownLines() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  int maxLines_;
};

}  // namespace tallowmere
