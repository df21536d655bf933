/*
 * Shows dialogs and menus over a parent window and checks what the keys press, where the widgets
 * land and what colours they paint. Each test shows its window first, opens the dialog or menu
 * over it and waits until that is active or visible; only then does it send keys, read geometry or
 * grab pixels. The two colour functions between the tests turn grabbed pixels into a contrast
 * ratio for the destructive menu row.
 */
#include "app/shell/main.h"
#include "app/widgets/confirm_delete_dialog.h"
#include "app/widgets/modal_dialog.h"
#include "app/widgets/options_menu.h"
#include "app/widgets/wrapping_label.h"
#include "support/app_test_support.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace tallowmere;
using namespace tallowmere::testing;

namespace {

// Enter and Space press the focused button, whichever it is; Enter in a text
// field presses the primary one.
TEST(DialogTest, EnterAndSpacePressTheFocusedButton) {
  struct Case {
    const char* focus;
    Qt::Key key;
    const char* pressed;
  } cases[] = {
      {"field", Qt::Key_Return, "OK"},   {"field", Qt::Key_Enter, "OK"},
      {"Cancel", Qt::Key_Return, "Cancel"}, {"Cancel", Qt::Key_Enter, "Cancel"},
      {"Cancel", Qt::Key_Space, "Cancel"},  {"OK", Qt::Key_Return, "OK"},
  };
  QWidget window;
  window.resize(800, 600);
  window.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.focus) + " " + std::to_string(c.key));
    auto* dialog = new ModalDialog(&window, QStringLiteral("Keys"), true);
    auto* field = new QLineEdit(dialog);
    dialog->content()->addWidget(field);
    // Stays empty when no button is clicked, so a key that does nothing fails the check below. The
    // click handlers hold a reference to it, so the dialog is closed within the same round of the
    // loop.
    QString pressed;
    QPushButton* cancel = dialog->addButton(QStringLiteral("Cancel"));
    QPushButton* ok = dialog->addButton(QStringLiteral("OK"), true);
    for (QPushButton* b : {cancel, ok}) {
      QObject::connect(b, &QPushButton::clicked, [&pressed, b] { pressed = b->text(); });
    }
    dialog->openModal();
    // A widget only gets the keyboard focus once its window is active; until then setFocus merely
    // marks it as the one to receive it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QWidget* target = QString::fromLatin1(c.focus) == QLatin1String("field")
                          ? static_cast<QWidget*>(field)
                          : (QString::fromLatin1(c.focus) == QLatin1String("OK") ? ok : cancel);
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, c.key);
    EXPECT_EQ(pressed, QString::fromLatin1(c.pressed));
    // The primary button keeps its look while another has the focus.
    const auto fill = [](QPushButton* b) { return b->grab().toImage().pixelColor(b->width() / 2, 4); };
    // The cases put the focus on the field, on Cancel and on OK in turn, so the two fills have to
    // differ wherever it was.
    EXPECT_NE(fill(ok), fill(cancel));
    closeDialog(dialog);
  }
}

TEST(DialogTest, DeleteConfirmationAnswersWithTheFocusedButtonAndWrapsLongNames) {
  QWidget window;
  window.resize(1000, 700);
  window.show();
  struct Case {
    const char* focus;
    bool deletes;
  } cases[] = {{"deleteButton", true}, {"cancelButton", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus);
    // One unbroken run of 500 letters gives the label no word boundary to wrap at.
    const QString name(500, QLatin1Char('W'));
    auto* dialog = new ConfirmDeleteDialog(&window, QStringLiteral("Delete Topic?"),
                                           deleteQuestion(name, QStringLiteral("? Gone.")));
    bool confirmed = false;
    QObject::connect(dialog, &ConfirmDeleteDialog::confirmed, [&] { confirmed = true; });
    dialog->openModal();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    // A name without blanks wraps anywhere: every line fits, the closing
    // quote and the question stay in sight.
    auto* text = dialog->findChild<WrappingLabel*>(QStringLiteral("deleteText"));
    ASSERT_NE(text, nullptr);
    const QStringList lines = text->lines();
    EXPECT_GT(lines.size(), 3);
    // Joined without a separator, the lines must give back the message exactly: wrapping may
    // neither drop nor add a character.
    EXPECT_EQ(lines.join(QString()), dialog->message());
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("\"? Gone."))) << lines.last().toStdString();
    for (const QString& line : lines) {
      // Trimmed because a blank at a line's end is kept for the join above but may hang past the
      // edge unseen.
      EXPECT_LE(QFontMetricsF(text->font()).horizontalAdvance(line.trimmed()), text->width());
    }
    // A label lower than its text needs at its actual width would cut off the last lines.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    // The window is 1000 wide, so a dialog that grew with the name would have room to pass 700.
    EXPECT_LE(dialog->width(), 700);

    auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(c.focus));
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return !findDialog<ConfirmDeleteDialog>(QString()); }));
    // One more turn of the event loop handles what closing left queued before the answer is read.
    QTest::qWait(1);
    // Return on Cancel has to leave this false: the key must not reach the delete button from
    // there.
    EXPECT_EQ(confirmed, c.deletes);
  }
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
// weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor& c) {
  auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter. Black and white
// give 1.05 / 0.05 = 21, two equal colours give 1.
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// "Delete Topic" stays red and readable on the menu and when highlighted:
// the backgrounds are read from the menu as drawn.
TEST(DialogTest, DestructiveMenuRowIsReadableRed) {
  applyTheme();
  QWidget window;
  window.resize(600, 400);
  window.show();
  auto* menu = new OptionsMenu(&window);
  menu->addRow(QStringLiteral("Rename Topic"), [] {});
  QAction* remove = menu->addDestructiveRow(QStringLiteral("Delete Topic"), [] {});
  menu->openAt(QRect(window.mapToGlobal(QPoint(300, 100)), QSize(1, 1)), false);
  ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); }));
  const QRect row = menu->actionGeometry(remove);
  // Four pixels in from the right edge at mid height, away from the caption, so that the pixel
  // read is the row's background.
  const QPoint inside(row.right() - 4, row.center().y());

  const QColor red = OptionsMenu::kDestructiveText;
  // Hue is a circle of 360 degrees and red lies on both sides of 0, hence two ranges.
  EXPECT_TRUE(red.hue() <= 10 || red.hue() >= 350) << red.hue();
  // A grey has hue -1 in Qt and would pass the check above; asking for saturation rules it out.
  EXPECT_GE(red.saturation(), 100);
  // Has to be grabbed before the row is made active, or both pictures would show the highlight.
  const QColor plain = menu->grab().toImage().pixelColor(inside);
  menu->setActiveAction(remove);
  QTest::qWait(1);
  const QColor highlighted = menu->grab().toImage().pixelColor(inside);
  // If the two were equal, the highlight was not drawn and the last contrast check would only
  // repeat the one before it.
  EXPECT_NE(plain, highlighted);
  // 4.5 is the WCAG AA minimum for text of normal size.
  EXPECT_GE(contrast(red, plain), 4.5) << plain.name().toStdString();
  EXPECT_GE(contrast(red, highlighted), 4.5) << highlighted.name().toStdString();
  menu->close();
}

// The options open where they fit inside the window: beside a button with
// the right edges aligned, below it or above it near the bottom; at a
// clicked point, flipped left or up where there is no room.
TEST(DialogTest, OptionsMenuOpensWhereItFits) {
  QWidget window;
  window.setGeometry(0, 0, 600, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // A window manager may place the window elsewhere than asked, so the real origin is used to turn
  // window coordinates into screen ones and back.
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  struct Case {
    QRect anchor;  // in the window
    const char* expect;
  } cases[] = {
      {QRect(540, 20, 40, 40), "right-aligned below"},
      {QRect(540, 340, 40, 40), "right-aligned above"},
      {QRect(100, 100, 1, 1), "at the point"},
      {QRect(590, 390, 1, 1), "left and above the point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect);
    auto* menu = new OptionsMenu(&window);
    for (const char* row : {"Export Topic", "Rename Topic", "Edit Tags"}) {
      menu->addRow(QString::fromLatin1(row), [] {});
    }
    menu->addDestructiveRow(QStringLiteral("Delete Topic"), [] {});
    const QRect anchor = c.anchor.translated(origin);
    menu->openAt(anchor, false);
    ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); }));
    const QRect at = menu->geometry().translated(-origin);
    EXPECT_TRUE(QRect(0, 0, 600, 400).contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    // The index of the case, which works because c refers to the array element itself. The order
    // of the table and the labels below must stay in step.
    switch (&c - cases) {
      case 0:
        EXPECT_EQ(at.right(), c.anchor.right());
        // QRect::bottom() is the last row inside: 20 + 40 - 1 = 59, so the menu starts at 60 and
        // touches the button without covering it.
        EXPECT_EQ(at.top(), c.anchor.bottom() + 1);
        break;
      case 1:
        EXPECT_EQ(at.right(), c.anchor.right());
        EXPECT_EQ(at.bottom(), c.anchor.top() - 1);
        break;
      case 2:
        // The anchor is one pixel high with its bottom at 100, so the menu starts one row lower.
        EXPECT_EQ(at.topLeft(), QPoint(100, 101));
        break;
      default:
        // The menu ends before the clicked point in both directions, at 589 and 389 at the latest.
        EXPECT_LT(at.right(), 590);
        EXPECT_LT(at.bottom(), 390);
    }
    menu->close();
    QTest::qWait(1);
  }
}

}  // namespace
