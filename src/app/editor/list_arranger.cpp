/*
 * Regroups blocks into QTextLists from their stored attributes. The range is first widened to the
 * whole run of list lines around it, then walked once from top to bottom. open holds the list
 * currently open at each indent level, so a line joins the one at its level, else keeps its
 * present list if that suits, else gets a new one. Lists already right are thus left untouched.
 */
#include "app/editor/list_arranger.h"

#include "app/editor/attribute_formats.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <set>
#include <vector>

namespace tallowmere::editor {

namespace {

// Check lists of both states share one list; only the marker differs.
enum class Family { Ordered, Bullet, Check };

// Callers rule out ListKind::None first; it would come out as Check here.
Family familyOf(ListKind kind) {
  switch (kind) {
    case ListKind::Ordered:
      return Family::Ordered;
    case ListKind::Bullet:
      return Family::Bullet;
    default:
      return Family::Check;
  }
}

// Styles repeat every three levels: ordered lines at levels 0 to 3 get decimal, letters, roman and
// decimal again. Check lists share the bullet shapes.
QTextListFormat::Style styleFor(Family family, int level) {
  static constexpr QTextListFormat::Style kOrdered[] = {QTextListFormat::ListDecimal,
                                                        QTextListFormat::ListLowerAlpha,
                                                        QTextListFormat::ListLowerRoman};
  static constexpr QTextListFormat::Style kBullets[] = {
      QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare};
  return family == Family::Ordered ? kOrdered[level % 3] : kBullets[level % 3];
}

ListKind storedKind(const QTextBlock& block) {
  return AttributeFormats::listKind(AttributeFormats::storedAttributes(block.blockFormat()));
}

bool fits(const QTextList* list, Family family, int level) {
  const QTextListFormat f = list->format();
  return f.style() == styleFor(family, level) && f.indent() == level + 1;
}

// Whether all of a list's lines lie in [from, to].
bool within(const QTextList* list, int from, int to) {
  const int n = list->count();
  // Items are in document order, so the first and last bound them all.
  return n > 0 && list->item(0).position() >= from && list->item(n - 1).position() <= to;
}

// A null list stands for a level that was skipped: a line at level 0 followed by one at level 2
// leaves level 1 null.
struct Open {
  QTextList* list = nullptr;
  Family family = Family::Bullet;
};

}  // namespace

void arrangeLists(QTextDocument* document, int from, int to) {
  QTextBlock first = document->findBlock(from);
  QTextBlock last = document->findBlock(to);
  if (!first.isValid()) first = document->firstBlock();
  if (!last.isValid()) last = document->lastBlock();
  // Lines in lists before or after the range belong to the same groups.
  while (first.previous().isValid() &&
         (storedKind(first.previous()) != ListKind::None || first.previous().textList())) {
    first = first.previous();
  }
  while (last.next().isValid() &&
         (storedKind(last.next()) != ListKind::None || last.next().textList())) {
    last = last.next();
  }
  const int runStart = first.position();
  const int runEnd = last.position();

  std::vector<Open> open;
  // A list taken by one group is not adopted by a later one, which would join their numbering.
  std::set<QTextList*> claimed;
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    const Json attributes = AttributeFormats::storedAttributes(block.blockFormat());
    const ListKind kind = AttributeFormats::listKind(attributes);
    QTextList* current = block.textList();
    if (kind == ListKind::None) {
      open.clear();
      if (current) current->remove(block);
    } else {
      const int level = AttributeFormats::indentLevel(attributes);
      const Family family = familyOf(kind);
      // Closes deeper levels. With lines at levels 0, 1, 0, 1 the two outer lines share a list,
      // while the last line cannot join the first inner one.
      if (open.size() > std::size_t(level) + 1) open.resize(std::size_t(level) + 1);
      QTextList* target = nullptr;
      if (open.size() == std::size_t(level) + 1 && open.back().list &&
          open.back().family == family) {
        target = open.back().list;
      } else if (current && !claimed.count(current) && fits(current, family, level) &&
                 within(current, runStart, runEnd)) {
        // Adopted only when it lies wholly inside the run, so no line outside it is affected.
        target = current;
      } else {
        QTextListFormat format;
        format.setStyle(styleFor(family, level));
        format.setIndent(level + 1);
        target = QTextCursor(block).createList(format);
      }
      claimed.insert(target);
      open.resize(std::size_t(level) + 1);
      open.back() = {target, family};
      if (block.textList() != target) target->add(block);
    }
    if (block == last) break;
  }
}

void arrangeAllLists(QTextDocument* document) {
  // characterCount() includes the final paragraph separator, so the last position is one less.
  arrangeLists(document, 0, document->characterCount() - 1);
}

}  // namespace tallowmere::editor
