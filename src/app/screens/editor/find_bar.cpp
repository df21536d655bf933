/*
 * Searches the document of a text view and keeps the hits as a list of cursors, with the index of
 * the current one. A search refills the list and picks the match at or after the text cursor;
 * select() then moves the view's selection, and highlight() repaints the marks and the count.
 * Stepping to a neighbour reuses the list without searching again. An edit while the bar is
 * visible restarts a short timer that rebuilds the list, and closing the bar empties it.
 */
#include "app/screens/editor/find_bar.h"

#include "app/widgets/accessible_events.h"
#include "app/widgets/icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace tallowmere {

namespace {

QToolButton* barButton(QWidget* parent, const char* name, const char* icon,
                       const QString& tooltip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setIcon(icons::icon(icon, QColor(0xE0, 0xE0, 0xE0)));
  button->setAutoRaise(true);
  button->setToolTip(tooltip);
  // The key hint is cut off for screen readers: "Previous match (Shift+F3)" is named "Previous
  // match".
  button->setAccessibleName(tooltip.section(QStringLiteral(" ("), 0, 0));
  return button;
}

}  // namespace

FindBar::FindBar(QTextEdit* view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("findBar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("findField"));
  field_->setPlaceholderText(QStringLiteral("Find in entry"));
  field_->setAccessibleName(QStringLiteral("Find in entry"));
  field_->setClearButtonEnabled(true);
  // Lets eventFilter() see Enter and Escape before the field handles them.
  field_->installEventFilter(this);
  layout->addWidget(field_, 1);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("findCount"));
  count_->setMinimumWidth(90);
  count_->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
  markLive(count_);
  layout->addWidget(count_);
  auto* previous = barButton(this, "findPreviousButton", icons::kChevronUp,
                             QStringLiteral("Previous match (Shift+F3)"));
  connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
  layout->addWidget(previous);
  auto* next =
      barButton(this, "findNextButton", icons::kChevronDown, QStringLiteral("Next match (F3)"));
  connect(next, &QToolButton::clicked, this, &FindBar::findNext);
  layout->addWidget(next);
  matchCase_ = new QCheckBox(QStringLiteral("Match case"), this);
  matchCase_->setObjectName(QStringLiteral("matchCase"));
  connect(matchCase_, &QCheckBox::toggled, this, &FindBar::search);
  layout->addWidget(matchCase_);
  auto* closeButton =
      barButton(this, "findCloseButton", icons::kClose, QStringLiteral("Close (Esc)"));
  connect(closeButton, &QToolButton::clicked, this, &FindBar::closeBar);
  layout->addWidget(closeButton);

  connect(field_, &QLineEdit::textChanged, this, &FindBar::search);
  // Edits move the matches: search again once typing pauses.
  researchTimer_.setSingleShot(true);
  researchTimer_.setInterval(200);
  connect(&researchTimer_, &QTimer::timeout, this, [this] {
    // The bar may have been closed during the 200 ms wait; a search now would put the highlights
    // back.
    if (isVisible()) search();
  });
  // Bound to the document the view holds at this moment, so the view must already have the
  // document that is to be searched.
  connect(view_->document(), &QTextDocument::contentsChanged, this, [this] {
    if (isVisible()) researchTimer_.start();
  });
  hide();
}

void FindBar::openBar() {
  const QTextCursor selection = view_->textCursor();
  // selectedText() marks a paragraph end with U+2029. A selection that spans paragraphs is not
  // taken as the search text, and the field keeps what it had.
  if (selection.hasSelection() && !selection.selectedText().contains(QChar::ParagraphSeparator)) {
    field_->setText(selection.selectedText());
  }
  show();
  field_->selectAll();
  field_->setFocus();
  // Setting the same text again emits no textChanged, and closeBar() has emptied the list, so the
  // search is started here in any case.
  search();
}

// The text in the field stays for the next opening. With the list empty, findNext() and
// findPrevious() do nothing until a new search fills it.
void FindBar::closeBar() {
  hide();
  matches_.clear();
  current_ = -1;
  view_->setExtraSelections({});
  view_->setFocus();
}

QString FindBar::countText() const { return count_->text(); }

void FindBar::search() {
  matches_.clear();
  current_ = -1;
  capped_ = false;
  const QString needle = field_->text();
  if (!needle.isEmpty()) {
    QTextDocument::FindFlags flags;
    if (matchCase_->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    QTextDocument* document = view_->document();
    QTextCursor found = document->find(needle, 0, flags);
    while (!found.isNull()) {
      // Tested with one more match in hand, so exactly kMaxMatches hits are not reported as
      // capped; only a further one sets the flag.
      if (matches_.size() >= kMaxMatches) {
        capped_ = true;
        break;
      }
      matches_.append(found);
      // Goes on from the end of the last match, so matches do not overlap: "aa" is found twice in
      // "aaaa".
      found = document->find(needle, found, flags);
    }
  }
  // The first match at or after the cursor becomes current.
  if (!matches_.isEmpty()) {
    // The start of the selection is used, so a match that is already selected stays current when
    // the search is repeated. With matches at 4, 20 and 31, a cursor at 10 picks index 1; a cursor
    // at 40 runs past the end and wraps to index 0.
    const int from = view_->textCursor().selectionStart();
    int index = 0;
    while (index < matches_.size() && matches_[index].selectionStart() < from) ++index;
    select(index < matches_.size() ? index : 0);
  } else {
    // Nothing to select: the view's cursor stays where it is, but old highlights and the old count
    // must still go.
    highlight();
  }
}

void FindBar::findNext() {
  if (matches_.isEmpty()) return;
  select((current_ + 1) % static_cast<int>(matches_.size()));
}

void FindBar::findPrevious() {
  if (matches_.isEmpty()) return;
  const int n = static_cast<int>(matches_.size());
  // Adding n keeps the remainder from going negative: with 5 matches, index 0 gives (0 - 1 + 5) %
  // 5 = 4, the last one.
  select((current_ - 1 + n) % n);
}

void FindBar::select(int index) {
  current_ = index;
  if (index >= 0 && index < matches_.size()) view_->setTextCursor(matches_[index]);
  highlight();
}

// Extra selections are painted over the text and do not change the document, so this does not set
// off another search through contentsChanged.
void FindBar::highlight() {
  QList<QTextEdit::ExtraSelection> selections;
  selections.reserve(matches_.size());
  for (int i = 0; i < matches_.size(); ++i) {
    QTextEdit::ExtraSelection selection;
    selection.cursor = matches_[i];
    selection.format.setBackground(i == current_ ? QColor(0xFF, 0xB3, 0x00)
                                                 : QColor(0x8D, 0x6E, 0x00));
    selection.format.setForeground(i == current_ ? QColor(Qt::black) : QColor(Qt::white));
    selections.append(selection);
  }
  view_->setExtraSelections(selections);
  const QString before = count_->text();
  if (field_->text().isEmpty()) {
    count_->clear();
  } else if (matches_.isEmpty()) {
    count_->setText(QStringLiteral("No matches"));
  } else {
    // The index counts from 0 and the label from 1: index 2 of 7 reads "3 of 7", and a capped list
    // reads "1 of 10000+".
    count_->setText(QStringLiteral("%1 of %2%3")
                        .arg(current_ + 1)
                        .arg(matches_.size())
                        .arg(capped_ ? QStringLiteral("+") : QString()));
  }
  // Said as it changes: the focus stays in the field.
  if (!count_->text().isEmpty() && count_->text() != before) announce(count_);
}

// Returning true ends the handling of the key here, so the field does not act on Enter or Escape
// as well. Other keys go on to it.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        shift ? findPrevious() : findNext();
        return true;
      case Qt::Key_Escape:
        closeBar();
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tallowmere
