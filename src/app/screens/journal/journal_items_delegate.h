#pragma once

#include "app/app_export.h"

#include <QFont>
#include <QIcon>
#include <QStyledItemDelegate>

namespace tallowmere {

// Paints the rows of the journal screen's lists: section titles with their
// add button, task rows, entry cards, the empty texts and the gap.
class APP_EXPORT JournalItemsDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit JournalItemsDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Hit areas within a row's rect.
  static QRect addButtonRect(const QRect& rowRect);
  static QRect checkBoxRect(const QRect& rowRect);
  static QRect moreButtonRect(const QRect& rowRect);
  // The entry card within its row.
  static QRect cardRect(const QRect& rowRect);

  // Row heights by kind.
  static constexpr int kSectionTitleHeight = 48;
  static constexpr int kGapHeight = 24;
  static constexpr int kEmptyTextHeight = 36;
  static constexpr int kTaskHeight = 48;
  static constexpr int kEntryHeight = 96;

 private:
  void _buildSectionTitle(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const;
  void _buildTaskTile(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const;
  void _buildEntryCard(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
  void paintMoreButton(QPainter* painter, const QStyleOptionViewItem& option,
                       const QRect& rowRect) const;
  bool hovered(const QStyleOptionViewItem& option, const QRect& area) const;

  QFont sectionFont_;
  QFont titleFont_;
  QFont textFont_;
  QFont previewFont_;
  QIcon addIcon_;
};

}  // namespace tallowmere
