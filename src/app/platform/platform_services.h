#pragma once

// The native services the application uses. Screens reach them only through
// PlatformServices::instance(); the host registers the Qt implementations
// (see plugins.h) and tests register fakes.

#include "app/app_export.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tallowmere {

class APP_EXPORT FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // A save dialog with a title and a suggested file name; the chosen path, or
  // nothing when cancelled.
  virtual QFuture<std::optional<QString>> saveFile(const QString& title,
                                                   const QString& suggestedName) = 0;
  // An open dialog for one file with one of the given extensions (no dot).
  virtual QFuture<std::optional<QString>> openFile(const QStringList& extensions) = 0;
  // An open dialog for one image file (the pictures folder first).
  virtual QFuture<std::optional<QString>> openImage() = 0;
  // An open dialog for one video file (the videos folder first).
  virtual QFuture<std::optional<QString>> openVideo() = 0;
};

class APP_EXPORT StandardFolders {
 public:
  virtual ~StandardFolders() = default;
  virtual QString documentsFolder() = 0;
};

class APP_EXPORT LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  virtual QFuture<bool> canLaunch(const QUrl& url) = 0;
  virtual QFuture<bool> launch(const QUrl& url) = 0;
  // Shows a local folder in the system's file manager.
  virtual QFuture<bool> openFolder(const QString& path) = 0;
};

class APP_EXPORT WindowService {
 public:
  virtual ~WindowService() = default;
  virtual QFuture<void> ensureInitialized() = 0;
  // Registers a callback that runs once, when the window is ready to be shown.
  virtual void waitUntilReadyToShow(std::function<void()> callback) = 0;
  virtual QFuture<void> show() = 0;
  virtual QFuture<void> focus() = 0;
};

class APP_EXPORT PlatformServices {
 public:
  static PlatformServices& instance();

  FileDialogs& fileDialogs();
  StandardFolders& standardFolders();
  LinkOpener& linkOpener();
  WindowService& windowService();

  void setFileDialogs(std::unique_ptr<FileDialogs> service);
  void setStandardFolders(std::unique_ptr<StandardFolders> service);
  void setLinkOpener(std::unique_ptr<LinkOpener> service);
  void setWindowService(std::unique_ptr<WindowService> service);

 private:
  std::unique_ptr<FileDialogs> fileDialogs_;
  std::unique_ptr<StandardFolders> standardFolders_;
  std::unique_ptr<LinkOpener> linkOpener_;
  std::unique_ptr<WindowService> windowService_;
};

}  // namespace tallowmere
