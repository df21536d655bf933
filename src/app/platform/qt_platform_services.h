#pragma once

#include "app/platform/platform_services.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QDialog;

namespace tallowmere {

// Window-modal QFileDialog opened with open(): no nested event loop.
class APP_EXPORT QtFileDialogs : public FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* window) : window_(window) {}
  QFuture<std::optional<QString>> saveFile(const QString& title, const QString& suggestedName) override;
  QFuture<std::optional<QString>> openFile(const QStringList& extensions) override;
  QFuture<std::optional<QString>> openImage() override;
  QFuture<std::optional<QString>> openVideo() override;

  // How a file dialog is shown over the window: the shell gives its own
  // modal barrier (the window stays closable); by default the toolkit's
  // window-modal open().
  static void setShowModal(std::function<void(QDialog*)> show);

 private:
  QPointer<QWidget> window_;
};

class APP_EXPORT QtStandardFolders : public StandardFolders {
 public:
  QString documentsFolder() override;
};

// Opens only http, https and mailto links (mail links without attachments),
// and local folders.
class APP_EXPORT QtLinkOpener : public LinkOpener {
 public:
  static bool isAllowed(const QUrl& url);
  QFuture<bool> canLaunch(const QUrl& url) override;
  QFuture<bool> launch(const QUrl& url) override;
  QFuture<bool> openFolder(const QString& path) override;
};

class APP_EXPORT QtWindowService : public WindowService {
 public:
  explicit QtWindowService(QWidget* window) : window_(window) {}
  QFuture<void> ensureInitialized() override;
  void waitUntilReadyToShow(std::function<void()> callback) override;
  QFuture<void> show() override;
  QFuture<void> focus() override;

 private:
  QPointer<QWidget> window_;
};

}  // namespace tallowmere
