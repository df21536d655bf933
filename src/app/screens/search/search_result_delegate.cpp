/*
 * Paints the rows of the search results: a journal heading, or a card with a kind badge, title,
 * date and, if there is one, a snippet line. sizeHint and paint read the same row from
 * SearchResultsModel and both take an empty snippet to mean a single line, so the two must change
 * together. Title and snippet go through drawMarked, which shortens the text and lays the
 * highlights over what remains.
 */
#include "app/screens/search/search_result_delegate.h"

#include "app/screens/search/search_results_model.h"
#include "app/widgets/focus_ring_style.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace tallowmere {

namespace {

constexpr int kMarginX = 16;
constexpr int kBadgeGap = 8;
const QColor kMarkBackground(0xFF, 0xB3, 0x00);
const QColor kMarkText(Qt::black);

}  // namespace

// The fonts are copied once from the application font, so a later change of that font does not
// reach them.
SearchResultDelegate::SearchResultDelegate(QObject* parent) : QStyledItemDelegate(parent) {
  headingFont_ = QApplication::font();
  headingFont_.setPixelSize(13);
  headingFont_.setBold(true);
  titleFont_ = QApplication::font();
  titleFont_.setPixelSize(15);
  smallFont_ = QApplication::font();
  smallFont_.setPixelSize(12);
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  // The cast gives null for any other model, such as a proxy. The row then gets the two-line
  // height and paint() draws nothing.
  const auto* model = qobject_cast<const SearchResultsModel*>(index.model());
  int height = kResultHeight;
  if (model) {
    const SearchResultsModel::Row& row = model->row(index.row());
    if (row.heading) height = kHeadingHeight;
    else if (row.snippet.text.isEmpty()) height = kSingleLineHeight;
  }
  return {option.rect.width(), height};
}

void SearchResultDelegate::drawMarked(QPainter* painter, const MarkedLine& line, const QFont& font,
                                      const QColor& color, const QRect& rect) const {
  const QFontMetrics metrics(font);
  // Elided at the end; highlights keep their places in what is left.
  const QString shown = metrics.elidedText(line.text, Qt::ElideRight, rect.width());
  // The last character of a shortened text is the ellipsis and does not count as kept. If 40
  // characters become 20, kept is 19: a mark at 15 of length 10 is cut to 4, and one starting at
  // 19 or later is dropped.
  const int kept = shown == line.text ? static_cast<int>(line.text.size())
                                      : static_cast<int>(shown.size()) - 1;
  QList<QTextLayout::FormatRange> formats;
  for (const auto& [start, length] : line.marks) {
    // Stopping here, not skipping, relies on the marks being in ascending order of start.
    if (start >= kept) break;
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = std::min(length, kept - start);
    range.format.setBackground(kMarkBackground);
    range.format.setForeground(kMarkText);
    range.format.setFontWeight(QFont::Bold);
    formats.append(range);
  }
  QTextLayout layout(shown, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.setFormats(formats);
  layout.beginLayout();
  QTextLine textLine = layout.createLine();
  // Bold marks can run wider than the plain font measured for the shortening. The line gets spare
  // width for that, and the clip below cuts whatever passes the rectangle.
  if (textLine.isValid()) textLine.setLineWidth(rect.width() * 2);
  layout.endLayout();
  painter->setPen(color);
  const qreal y = rect.top() + (rect.height() - (textLine.isValid() ? textLine.height() : 0)) / 2;
  painter->save();
  painter->setClipRect(rect);
  layout.draw(painter, QPointF(rect.left(), y));
  painter->restore();
}

// Works from the outside in: card background, then badge and date, and last the title in the width
// they leave.
void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const auto* model = qobject_cast<const SearchResultsModel*>(index.model());
  if (!model) return;
  const SearchResultsModel::Row& row = model->row(index.row());
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect rect = option.rect;
  if (row.heading) {
    painter->setFont(headingFont_);
    painter->setPen(QColor(0x90, 0xCA, 0xF9));
    const QRect text = rect.adjusted(kMarginX, 6, -kMarginX, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(headingFont_).elidedText(row.journalTitle, Qt::ElideRight, text.width()));
    painter->restore();
    return;
  }

  // One pixel off the top and bottom leaves two between neighbouring cards.
  const QRect card = rect.adjusted(8, 1, -8, -1);
  // The result the keyboard is on (current, the list focused) is filled and
  // ringed, selected or not: Tab into the list makes it current only.
  const bool focused = option.state & QStyle::State_HasFocus;
  if ((option.state & QStyle::State_Selected) || focused) {
    QPainterPath path;
    path.addRoundedRect(QRectF(card), 6, 6);
    painter->fillPath(path, QColor(0x21, 0x96, 0xF3, 0x55));
    if (focused) drawFocusRing(*painter, QRectF(card), 6);
  } else if (option.state & QStyle::State_MouseOver) {
    QPainterPath path;
    path.addRoundedRect(QRectF(card), 6, 6);
    painter->fillPath(path, QColor(0x36, 0x36, 0x36));
  }

  const bool twoLines = !row.snippet.text.isEmpty();
  // A row 52 high has a card of 50: less 4 pixels above and 4 below, two lines of 21. Without a
  // snippet the one line takes the whole card.
  const int lineHeight = twoLines ? (card.height() - 8) / 2 : card.height();
  const int top = twoLines ? card.top() + 4 : card.top();
  // The card is already inset by 8, so this comes to kMarginX from the row's edge, level with the
  // heading's text.
  int left = card.left() + kMarginX - 8;

  // Kind badge.
  const QFontMetrics small(smallFont_);
  // The 12 gives the text 6 pixels on either side, and a radius of 9 on a height of 18 rounds the
  // ends fully.
  const int badgeWidth = small.horizontalAdvance(row.kind) + 12;
  const QRect badge(left, top + (lineHeight - 18) / 2, badgeWidth, 18);
  QPainterPath badgePath;
  badgePath.addRoundedRect(QRectF(badge), 9, 9);
  painter->fillPath(badgePath, QColor(0x3a, 0x3a, 0x3a));
  painter->setFont(smallFont_);
  painter->setPen(QColor(0xBD, 0xBD, 0xBD));
  painter->drawText(badge, Qt::AlignCenter, row.kind);
  left = badge.right() + kBadgeGap;

  // Date at the end of the first line.
  const int dateWidth = small.horizontalAdvance(row.date) + 4;
  const QRect date(card.right() - 8 - dateWidth, top, dateWidth, lineHeight);
  // Still uses the small font and grey pen set for the badge, so it has to come before drawMarked,
  // which changes the pen.
  painter->drawText(date, Qt::AlignRight | Qt::AlignVCenter, row.date);

  drawMarked(painter, row.title, titleFont_, Qt::white,
             QRect(left, top, date.left() - 8 - left, lineHeight));
  if (twoLines) {
    // Starts under the badge, not under the title, and may run on below the date.
    drawMarked(painter, row.snippet, smallFont_, QColor(0xBD, 0xBD, 0xBD),
               QRect(badge.left(), top + lineHeight, card.right() - 8 - badge.left(), lineHeight));
  }
  painter->restore();
}

}  // namespace tallowmere
