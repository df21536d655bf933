/*
 * Offers two ways to name an image or a video and reports both through the same signal: a file
 * picked in the platform's file dialog, or a link typed into the field. Either way emits chosen()
 * first and closes the dialog after it, while a pick without a path or a blank link leaves it
 * open. The kind given at construction sets the wording and decides which file dialog opens.
 */
#include "app/screens/editor/insert_media_dialog.h"

#include "app/async.h"
#include "app/platform/platform_services.h"
#include "app/widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowmere {

InsertMediaDialog::InsertMediaDialog(Kind kind, QWidget* parent)
    : ModalDialog(
          parent,
          kind == Kind::Image ? QStringLiteral("Insert Image") : QStringLiteral("Insert Video"),
          true),
      kind_(kind) {
  setObjectName(QStringLiteral("insertMediaDialog"));
  const bool image = kind == Kind::Image;
  const QColor iconColor(0xE0, 0xE0, 0xE0);

  library_ = new QPushButton(
      icons::icon(icons::kFolderImage, iconColor),
      image ? QStringLiteral("Choose from Pictures…") : QStringLiteral("Choose from Videos…"),
      this);
  library_->setObjectName(QStringLiteral("libraryButton"));
  // In a QDialog, an auto-default button can be pressed by Enter typed in another field. Enter in
  // the link field is meant for the link.
  library_->setAutoDefault(false);
  connect(library_, &QPushButton::clicked, this, &InsertMediaDialog::chooseFile);
  content()->addWidget(library_);

  camera_ = new QPushButton(icons::icon(icons::kCamera, iconColor), QStringLiteral("Camera"), this);
  camera_->setObjectName(QStringLiteral("cameraButton"));
  camera_->setEnabled(false);
  camera_->setToolTip(QStringLiteral("No camera is available on this computer"));
  content()->addWidget(camera_);

  content()->addSpacing(8);
  auto* linkLabel = new QLabel(QStringLiteral("Or paste a link:"), this);
  content()->addWidget(linkLabel);
  auto* row = new QHBoxLayout();
  link_ = new QLineEdit(this);
  link_->setObjectName(QStringLiteral("mediaLinkField"));
  link_->setPlaceholderText(QStringLiteral("https://"));
  linkLabel->setBuddy(link_);
  link_->setAccessibleName(QStringLiteral("Or paste a link"));
  link_->setMinimumWidth(360);
  row->addWidget(link_, 1);
  insertLink_ = new QPushButton(QStringLiteral("Insert Link"), this);
  insertLink_->setObjectName(QStringLiteral("insertLinkButton"));
  insertLink_->setEnabled(false);
  row->addWidget(insertLink_);
  content()->addLayout(row);
  // Blanks alone do not count as a link, so the button stays disabled for them.
  connect(link_, &QLineEdit::textChanged, this,
          [this](const QString& text) { insertLink_->setEnabled(!text.trimmed().isEmpty()); });
  auto submitLink = [this] {
    // The link is inserted as typed; only blanks around it are dropped.
    const QString link = link_->text().trimmed();
    // Enter in the field comes here without passing the button, so its disabled state does not
    // keep a blank link out.
    if (link.isEmpty()) return;
    emit chosen(link);
    closeDialog(this);
  };
  connect(insertLink_, &QPushButton::clicked, this, submitLink);
  connect(link_, &QLineEdit::returnPressed, this, submitLink);

  auto* cancel = addButton(QStringLiteral("Cancel"));
  connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(this); });
}

// The answer arrives later through the future, and the dialog stays open until then.
void InsertMediaDialog::chooseFile() {
  FileDialogs& dialogs = PlatformServices::instance().fileDialogs();
  auto future = kind_ == Kind::Image ? dialogs.openImage() : dialogs.openVideo();
  QPointer<InsertMediaDialog> guard(this);
  whenDone(this, future, [this](const Outcome<std::optional<QString>>& outcome) {
    // The order matters: the value is looked at only after a successful outcome. A failure, no
    // path and an empty path all end here, and the user can choose again or type a link.
    if (!outcome.ok() || !*outcome.value || (*outcome.value)->isEmpty()) return;
    emit chosen(**outcome.value);
    closeDialog(this);
  });
}

}  // namespace tallowmere
