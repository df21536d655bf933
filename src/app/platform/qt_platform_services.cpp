/*
 * Provides the desktop side of the platform services on Qt: file dialogs, the documents folder,
 * link opening and window control. One process-wide registry holds a service of each kind; its
 * getters build a Qt default at first use, and the plug-ins at the end put in services tied to the
 * registrar's window. Callers get futures. Those of the file dialogs stay open until the user
 * answers, while those for links and the window are complete when the call returns.
 */
#include "app/platform/qt_platform_services.h"

#include "app/async.h"
#include "app/platform/app_folders.h"
#include "app/platform/link_check.h"
#include "app/platform/plugins.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFileDialog>
#include <QPromise>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace tallowmere {

// ---- registry of services ----

PlatformServices& PlatformServices::instance() {
  static PlatformServices services;
  return services;
}

// The default is tied to whatever window is active at the first call. That may be none, and the
// dialogs then look for the active window each time they open. The reference is good until
// setFileDialogs() replaces the service, so fetch it anew rather than keep it.
FileDialogs& PlatformServices::fileDialogs() {
  if (!fileDialogs_) fileDialogs_ = std::make_unique<QtFileDialogs>(QApplication::activeWindow());
  return *fileDialogs_;
}

StandardFolders& PlatformServices::standardFolders() {
  if (!standardFolders_) standardFolders_ = std::make_unique<QtStandardFolders>();
  return *standardFolders_;
}

LinkOpener& PlatformServices::linkOpener() {
  if (!linkOpener_) linkOpener_ = std::make_unique<QtLinkOpener>();
  return *linkOpener_;
}

// Here the window active at the first call matters more than for the file dialogs: if there is
// none, show() and focus() of this default do nothing until setWindowService() puts in another.
WindowService& PlatformServices::windowService() {
  if (!windowService_) windowService_ = std::make_unique<QtWindowService>(QApplication::activeWindow());
  return *windowService_;
}

// The service held so far is destroyed at once. Passing null empties the slot, and the next
// fileDialogs() call builds the Qt default again; the other setters work the same way.
void PlatformServices::setFileDialogs(std::unique_ptr<FileDialogs> service) {
  fileDialogs_ = std::move(service);
}
void PlatformServices::setStandardFolders(std::unique_ptr<StandardFolders> service) {
  standardFolders_ = std::move(service);
}
void PlatformServices::setLinkOpener(std::unique_ptr<LinkOpener> service) {
  linkOpener_ = std::move(service);
}
void PlatformServices::setWindowService(std::unique_ptr<WindowService> service) {
  windowService_ = std::move(service);
}

// ---- file dialogs ----

namespace {

// One function shared by all file dialogs, returned by reference so that setShowModal() can assign
// to it. Kept inside a function, it is built at first use and does not depend on the order of
// static initialisation.
std::function<void(QDialog*)>& showModal() {
  static std::function<void(QDialog*)> show = [](QDialog* dialog) { dialog->open(); };
  return show;
}

// Turns the dialog's signals into a future: the chosen path, or nullopt when the user cancels.
// QPromise can't be copied, so both handlers share it through a pointer. If the dialog is
// destroyed before it finishes, say with its parent window, the last owner goes and the future is
// cancelled without a result.
QFuture<std::optional<QString>> runDialog(QFileDialog* dialog) {
  auto promise = std::make_shared<QPromise<std::optional<QString>>>();
  promise->start();
  auto finished = std::make_shared<bool>(false);
  auto finish = [promise, finished](std::optional<QString> path) {
    // A dialog that is accepted sends both fileSelected and finished, but a promise takes one
    // answer here: the first call settles it and the second is dropped.
    if (*finished) return;
    *finished = true;
    promise->addResult(std::move(path));
    promise->finish();
  };
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [finish](const QString& file) {
    finish(file.isEmpty() ? std::nullopt : std::optional<QString>(file));
  });
  // Carries no path, so it counts as a cancel unless fileSelected has already answered. The dialog
  // is still sending this signal, hence deleteLater() rather than delete.
  QObject::connect(dialog, &QDialog::finished, dialog, [finish, dialog](int) {
    finish(std::nullopt);
    dialog->deleteLater();
  });
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  showModal()(dialog);
  return promise->future();
}

}  // namespace

void QtFileDialogs::setShowModal(std::function<void(QDialog*)> show) {
  showModal() = std::move(show);
}

QFuture<std::optional<QString>> QtFileDialogs::saveFile(const QString& title,
                                                        const QString& suggestedName) {
  auto* dialog = new QFileDialog(window_ ? window_.data() : QApplication::activeWindow(), title);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->selectFile(suggestedName);
  return runDialog(dialog);
}

// Extensions come without a dot. {"tallowmere", "zip"} gives the filter "TallowMere package, ZIP
// files (*.tallowmere *.zip)". An empty list sets no filter, so every file is offered.
QFuture<std::optional<QString>> QtFileDialogs::openFile(const QStringList& extensions) {
  auto* dialog = new QFileDialog(window_ ? window_.data() : QApplication::activeWindow());
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  QStringList patterns;
  for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
  if (!patterns.isEmpty()) {
    // "tallowmere" is a package of the program's own, not a kind of file
    // people know by its extension.
    QStringList kinds;
    for (const QString& extension : extensions) {
      kinds << (extension == QStringLiteral("tallowmere") ? QStringLiteral("TallowMere package")
                                                         : extension.toUpper());
    }
    dialog->setNameFilter(kinds.join(QStringLiteral(", ")) + QStringLiteral(" files (") +
                          patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
  }
  return runDialog(dialog);
}

QFuture<std::optional<QString>> QtFileDialogs::openImage() {
  auto* dialog = new QFileDialog(window_ ? window_.data() : QApplication::activeWindow());
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  // Both spellings are listed because, where matching minds case, "*.png" alone would hide a file
  // ending in ".PNG".
  dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.svg "
                                       "*.PNG *.JPG *.JPEG *.GIF *.BMP *.WEBP *.SVG)"));
  dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
  return runDialog(dialog);
}

QFuture<std::optional<QString>> QtFileDialogs::openVideo() {
  auto* dialog = new QFileDialog(window_ ? window_.data() : QApplication::activeWindow());
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(QStringLiteral("Videos (*.mp4 *.m4v *.mov *.webm *.mkv *.avi *.ogv "
                                       "*.MP4 *.M4V *.MOV *.WEBM *.MKV *.AVI *.OGV)"));
  dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
  return runDialog(dialog);
}

// ---- folders ----

QString QtStandardFolders::documentsFolder() {
  return AppFolders::documentsFolder();
}

// ---- links ----

bool QtLinkOpener::isAllowed(const QUrl& url) {
  // An address without a scheme, such as a relative one, is refused, and so are file links; local
  // folders go through openFolder() instead.
  const QString scheme = url.scheme().toLower();
  return url.isValid() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
          scheme == QLatin1String("mailto"));
}

QFuture<bool> QtLinkOpener::canLaunch(const QUrl& url) { return readyFuture(isAllowed(url)); }

// The checks run from left to right and stop at the first that fails, so the desktop is not asked
// about a refused link. The length is measured on the whole link, before its attachments are taken
// off. False means either refused or not opened by the desktop.
QFuture<bool> QtLinkOpener::launch(const QUrl& url) {
  return readyFuture(isAllowed(url) && url.toString().size() <= kMaxLinkLength &&
                     QDesktopServices::openUrl(withoutAttachments(url)));
}

// Does not use isAllowed(), which would refuse a file URL. A missing path or a plain file gives
// false. The path is made absolute first, since a relative one would not make a full file URL.
QFuture<bool> QtLinkOpener::openFolder(const QString& path) {
  const QFileInfo folder(path);
  return readyFuture(folder.isDir() &&
                     QDesktopServices::openUrl(QUrl::fromLocalFile(folder.absoluteFilePath())));
}

// ---- window ----

QFuture<void> QtWindowService::ensureInitialized() { return readyFuture(); }

void QtWindowService::waitUntilReadyToShow(std::function<void()> callback) {
  // The window is ready once the event loop has run the pending layout of
  // its content; the callback runs once.
  QTimer::singleShot(0, window_.data() ? static_cast<QObject*>(window_.data()) : qApp,
                     [callback = std::move(callback)] { callback(); });
}

QFuture<void> QtWindowService::show() {
  if (window_) window_->show();
  return readyFuture();
}

// raise() brings the window above the others but does not give it the keyboard; activateWindow()
// asks for that.
QFuture<void> QtWindowService::focus() {
  if (window_) {
    window_->raise();
    window_->activateWindow();
  }
  return readyFuture();
}

// ---- plug-ins ----

void FilePickerPlugin::registerWithRegistrar(PluginRegistrar* registrar) {
  // Binds the dialogs to the registrar's window, so they no longer depend on which window happens
  // to be active when first asked for.
  registrar->services().setFileDialogs(std::make_unique<QtFileDialogs>(registrar->window()));
}
// Leaves the registry as it is; the other empty bodies below do the same.
void FileSelectorPlugin::registerWithRegistrar(PluginRegistrar*) {}
void PathProviderPlugin::registerWithRegistrar(PluginRegistrar* registrar) {
  registrar->services().setStandardFolders(std::make_unique<QtStandardFolders>());
}
void RichTextEditorPlugin::registerWithRegistrar(PluginRegistrar*) {}
void ScreenInfoPlugin::registerWithRegistrar(PluginRegistrar*) {}
void SqlitePlugin::registerWithRegistrar(PluginRegistrar*) {}
void UrlLauncherPlugin::registerWithRegistrar(PluginRegistrar* registrar) {
  registrar->services().setLinkOpener(std::make_unique<QtLinkOpener>());
}
void VideoPlayerPlugin::registerWithRegistrar(PluginRegistrar*) {}
void WindowManagerPlugin::registerWithRegistrar(PluginRegistrar* registrar) {
  registrar->services().setWindowService(std::make_unique<QtWindowService>(registrar->window()));
}

}  // namespace tallowmere
