#pragma once

#include "app/app_export.h"
#include "app/platform/plugins.h"

#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>

namespace tallowmere {

// The view that hosts the application inside the host's window. Creating it
// starts the engine: on the next turn of the event loop it runs the library's
// entry point (tallowmere::main), which installs MyApp as its content. It is
// also the registry that the host's native plug-ins are registered with.
class APP_EXPORT AppViewController : public QWidget, public PluginRegistry {
  Q_OBJECT
 public:
  explicit AppViewController(QWidget* parent = nullptr);
  // Ends the application's screens (their final saves are queued), then waits
  // until every queued store job has reached the file.
  ~AppViewController() override;

  // The controller whose engine is running, or null.
  static AppViewController* current();

  // Called by the entry point: the application's root widget.
  void runApp(QWidget* app);
  // The session is ending (a quit signal, the desktop's logout): open
  // dialogs go unanswered, unsaved work is kept as drafts, and closing the
  // window asks nothing from then on.
  void endSession();
  QWidget* app() const { return app_; }

  PluginRegistrar* registrarForPlugin(const QString& pluginKey) override;
  QStringList registeredPluginKeys() const { return registeredKeys_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* app_ = nullptr;
  bool closeConfirmed_ = false;
  bool sessionEnding_ = false;
  QStringList registeredKeys_;
  std::map<QString, std::unique_ptr<PluginRegistrar>> registrars_;
};

}  // namespace tallowmere
