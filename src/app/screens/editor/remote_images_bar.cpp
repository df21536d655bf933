/*
 * Names the remote pictures in the document that the image store holds back and lets the user load
 * them. refresh() walks the document, collects the blocked sources in waiting_ and shows or hides
 * the bar. It runs at construction, after a pause in edits, and after either control has changed
 * the store. The store is one shared instance, so the "always" choice is written both to it and to
 * the settings, from which a new bar reads it back.
 */
#include "app/screens/editor/remote_images_bar.h"

#include "app/editor/image_store.h"
#include "app/platform/app_folders.h"
#include "app/widgets/enter_presses.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace tallowmere {

namespace {

using editor::ImageStore;

// Lists each host once and skips sources without one. Hosts a, b and c give "a, b and c"; five
// hosts give "a, b, c and 2 more"; no host gives an empty string.
QString hostsText(const QStringList& sources) {
  QStringList hosts;
  for (const QString& source : sources) {
    const QString host = QUrl(source).host();
    if (!host.isEmpty() && !hosts.contains(host)) hosts << host;
  }
  constexpr int kNamed = 3;
  if (hosts.size() <= 1) return hosts.value(0);
  if (hosts.size() <= kNamed) {
    return hosts.mid(0, hosts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           hosts.last();
  }
  return hosts.mid(0, kNamed).join(QStringLiteral(", ")) +
         QStringLiteral(" and %1 more").arg(hosts.size() - kNamed);
}

}  // namespace

RemoteImagesBar::RemoteImagesBar(QTextEdit* view, QWidget* parent)
    : QFrame(parent), view_(view), rescan_(new QTimer(this)) {
  setObjectName(QStringLiteral("remoteImagesBar"));
  setAccessibleName(QStringLiteral("Remote images"));
  // The sentence above its two controls: host names can be long, and the
  // page can be narrow.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 4, 12, 4);
  layout->setSpacing(4);
  text_ = new QLabel(this);
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  layout->addWidget(text_);
  auto* controls = new QHBoxLayout();
  controls->setSpacing(12);
  load_ = new QPushButton(QStringLiteral("Load remote images"), this);
  load_->setObjectName(QStringLiteral("loadRemoteImages"));
  EnterPresses::install(load_);
  controls->addWidget(load_);
  always_ = new QCheckBox(QStringLiteral("Always load remote images"), this);
  always_->setObjectName(QStringLiteral("alwaysLoadRemoteImages"));
  controls->addWidget(always_);
  controls->addStretch(1);
  layout->addLayout(controls);
  connect(load_, &QPushButton::clicked, this, &RemoteImagesBar::loadThisEntry);
  connect(always_, &QCheckBox::toggled, this, &RemoteImagesBar::setAlways);

  // Comes before the first refresh(), which asks the store what is blocked and so needs the saved
  // choices in place.
  applySettings();
  rescan_->setSingleShot(true);
  rescan_->setInterval(400);
  connect(rescan_, &QTimer::timeout, this, &RemoteImagesBar::refresh);
  // Each change starts the 400 ms anew, so the document is walked once typing pauses and not at
  // every key.
  connect(view_->document(), &QTextDocument::contentsChanged, rescan_,
          qOverload<>(&QTimer::start));
  hide();
  refresh();
}

void RemoteImagesBar::applySettings() {
  const auto settings = AppFolders::settings();
  ImageStore& store = ImageStore::instance();
  // A key that was never written reads as false, so both permissions are off until they are set.
  store.setAllowLocalNetwork(settings->value(QString::fromLatin1(kLocalNetworkKey)).toBool());
  store.setAlwaysLoadRemote(settings->value(QString::fromLatin1(kAlwaysLoadKey)).toBool());
}

void RemoteImagesBar::refresh() {
  ImageStore& store = ImageStore::instance();
  QStringList waiting;
  const QTextDocument* document = view_->document();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!format.isImageFormat()) continue;
      const QString source = format.toImageFormat().name();
      // A picture used twice in the entry is listed and counted once.
      if (ImageStore::isRemote(source) && !waiting.contains(source) &&
          store.status(source) == ImageStore::Status::Blocked) {
        waiting << source;
      }
    }
  }
  waiting_ = waiting;
  if (waiting_.isEmpty()) {
    // Asked before hide(), because hiding takes the focus away from the bar's controls. Focus that
    // was in the bar then goes to the text.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    if (hadFocus) view_->setFocus(Qt::OtherFocusReason);
    return;
  }
  // In the plural the count fills %1 here and the hosts fill %2 below; in the singular the hosts
  // take %1. Three pictures on a and b read "3 pictures in this entry are on a and b and are not
  // loaded."
  const QString text = waiting_.size() == 1
                           ? QStringLiteral("A picture in this entry is on %1 and is not loaded.")
                           : QStringLiteral("%1 pictures in this entry are on %2 and are not loaded.")
                                 .arg(waiting_.size());
  text_->setText(text.arg(hostsText(waiting_)));
  {
    // Without the blocker, setChecked() could emit toggled and run setAlways(), which writes the
    // setting and calls refresh() again from inside this one.
    const QSignalBlocker blocker(always_);
    always_->setChecked(store.alwaysLoadRemote());
  }
  show();
}

void RemoteImagesBar::loadThisEntry() {
  // Covers the sources found by the last refresh(); the call after it drops those no longer
  // blocked and hides the bar if none are left.
  ImageStore::instance().loadRemote(waiting_);
  refresh();
}

// The setting keeps the choice for later bars, and the store applies it now. Unticking the box
// takes the same path.
void RemoteImagesBar::setAlways(bool always) {
  AppFolders::settings()->setValue(QString::fromLatin1(kAlwaysLoadKey), always);
  ImageStore::instance().setAlwaysLoadRemote(always);
  refresh();
}

}  // namespace tallowmere
