#pragma once

#include "app/app_export.h"

#include <QFont>
#include <QStyledItemDelegate>

namespace tallowmere {

struct MarkedLine;

// Draws a journal heading, or one result: its kind, its title and date on
// the first line and the snippet on the second, matched words highlighted.
class APP_EXPORT SearchResultDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kHeadingHeight = 30;
  static constexpr int kResultHeight = 50;
  static constexpr int kSingleLineHeight = 32;

  explicit SearchResultDelegate(QObject* parent = nullptr);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  void drawMarked(QPainter* painter, const MarkedLine& line, const QFont& font, const QColor& color,
                  const QRect& rect) const;

  QFont headingFont_;
  QFont titleFont_;
  QFont smallFont_;
};

}  // namespace tallowmere
