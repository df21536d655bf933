#pragma once

#include "app/app_export.h"

#include <QStringList>
#include <QWidget>

namespace tallowmere {

class ElidedLabel;

// The journal's title (large, bold, at most two lines) and, when it has tags,
// one small chip per tag below it, wrapping onto further lines.
class APP_EXPORT JournalTitleHeader : public QWidget {
  Q_OBJECT
 public:
  JournalTitleHeader(const QString& title, const QString& tagsText, int titlePixelSize,
                     QWidget* parent = nullptr);

  ElidedLabel* titleLabel() const { return title_; }
  QStringList chipTexts() const;

  // The tag names shown for a tags text: split at commas, trimmed, empty
  // parts dropped; a name given twice shows twice.
  static QStringList tagNames(const QString& tagsText);

 private:
  ElidedLabel* title_;
  QWidget* chips_ = nullptr;
};

}  // namespace tallowmere
