/*
 * Asks whether an export may include the listed pictures and hands the reply to a callback. The
 * call returns while the dialog is still open. The answer is true to include them, false to go on
 * without them, or no value when the dialog is dismissed. All three ways go through one reply
 * function, which lets only the first of them count.
 */
#include "app/export/outside_pictures_question.h"

#include "app/widgets/modal_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tallowmere::exporting {

void askAboutOutsidePictures(QWidget* parent, const QStringList& paths,
                             std::function<void(std::optional<bool>)> answer) {
  auto* dialog = new ModalDialog(parent, QStringLiteral("Include pictures from elsewhere?"), true);
  dialog->setObjectName(QStringLiteral("outsidePicturesDialog"));
  auto* body = new QWidget(dialog);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* question = new QLabel(
      paths.size() == 1
          ? QStringLiteral("1 picture comes from outside TallowMere's media folder: include it?")
          : QStringLiteral("%1 pictures come from outside TallowMere's media folder: include them?")
                .arg(paths.size()),
      body);
  question->setWordWrap(true);
  question->setTextFormat(Qt::PlainText);
  layout->addWidget(question);
  auto* list = new QLabel(paths.join(u'\n'), body);
  list->setObjectName(QStringLiteral("outsidePicturePaths"));
  // File names may contain characters that look like markup; they are shown as they are.
  list->setTextFormat(Qt::PlainText);
  list->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  list->setAccessibleName(QStringLiteral("Pictures from outside the media folder"));
  layout->addWidget(list);
  // The list has one line per path and can grow taller than the screen, so it scrolls.
  dialog->setScrollingContent(body);
  auto* include = dialog->addButton(QStringLiteral("Include"));
  include->setObjectName(QStringLiteral("includeOutsidePictures"));
  auto* leaveOut = dialog->addButton(QStringLiteral("Leave Them Out"), true);
  leaveOut->setObjectName(QStringLiteral("leaveOutsidePicturesOut"));
  // Shared because each connection below holds its own copy of reply, and all the copies must see
  // the same flag.
  auto answered = std::make_shared<bool>(false);
  const auto reply = [dialog, answer, answered](std::optional<bool> value) {
    if (*answered) return;
    *answered = true;
    // The flag is set before closing, so a rejected signal raised by the closing cannot answer a
    // second time. The dialog is closed before the callback runs, as the callback may open another
    // one.
    closeDialog(dialog);
    answer(value);
  };
  QObject::connect(include, &QPushButton::clicked, dialog, [reply] { reply(true); });
  QObject::connect(leaveOut, &QPushButton::clicked, dialog, [reply] { reply(false); });
  // Escape or the close button: no export at all.
  QObject::connect(dialog, &QDialog::rejected, dialog, [reply] { reply(std::nullopt); });
  dialog->openModal();
  // Focus starts on leaving the pictures out, so a hasty key press does not include them.
  leaveOut->setFocus();
}

}  // namespace tallowmere::exporting
