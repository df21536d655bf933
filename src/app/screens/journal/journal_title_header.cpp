/*
 * Builds a heading from an elided bold title and, below it, a wrapping row of tag chips. The tags
 * come as one text, which tagNames splits into the names that become chips. Everything is set up
 * in the constructor; chipTexts reads the result back from the widgets.
 */
#include "app/screens/journal/journal_title_header.h"

#include "app/screens/journal/elided_label.h"
#include "app/utf8_text.h"
#include "app/widgets/chip.h"
#include "app/widgets/flow_layout.h"
#include "core/data/tags_text.h"

#include <QVBoxLayout>

namespace tallowmere {

// The splitter works on UTF-8 standard strings, so the text is converted on the way in and each
// name on the way out.
QStringList JournalTitleHeader::tagNames(const QString& tagsText) {
  QStringList names;
  for (const std::string& name : data::splitTags(tagsText.toStdString())) {
    names << utf8ToQString(name);
  }
  return names;
}

JournalTitleHeader::JournalTitleHeader(const QString& title, const QString& tagsText,
                                       int titlePixelSize, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  title_ = new ElidedLabel(title, 2, this);
  title_->setObjectName(QStringLiteral("journalTitle"));
  QFont font = title_->font();
  font.setPixelSize(titlePixelSize);
  font.setBold(true);
  title_->setFont(font);
  layout->addWidget(title_);

  const QStringList names = tagNames(tagsText);
  // Without tags no chip container is created, so the title stands alone with no spacing below it.
  if (names.isEmpty()) return;
  chips_ = new QWidget(this);
  chips_->setObjectName(QStringLiteral("tagChips"));
  auto* flow = new FlowLayout(chips_, 6, 6);
  for (const QString& name : names) {
    // Shown, not pressed: no focus, no clicks.
    auto* chip = new ChipWidget(name, ChipStyle{}, chips_);
    chip->setFocusPolicy(Qt::NoFocus);
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip->setCursor(Qt::ArrowCursor);
    flow->addWidget(chip);
  }
  layout->addWidget(chips_);
}

QStringList JournalTitleHeader::chipTexts() const {
  QStringList texts;
  // No container means no tags, which gives an empty list.
  if (!chips_) return texts;
  for (auto* chip : chips_->findChildren<ChipWidget*>()) texts << chip->text();
  return texts;
}

}  // namespace tallowmere
