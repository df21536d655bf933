#include "app/shell/view_controller.h"

#include "app/data/database_helper.h"
#include "app/shell/main.h"
#include "app/platform/platform_services.h"
#include "app/widgets/modal_dialog.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tallowmere {

namespace {

QPointer<AppViewController> currentController;

class Registrar : public PluginRegistrar {
 public:
  Registrar(QString key, QWidget* view) : key_(std::move(key)), view_(view) {}
  QString key() const override { return key_; }
  QWidget* window() const override { return view_->window(); }
  PlatformServices& services() const override { return PlatformServices::instance(); }

 private:
  QString key_;
  QWidget* view_;
};

}  // namespace

AppViewController::AppViewController(QWidget* parent) : QWidget(parent) {
  currentController = this;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The engine runs the entry point once the host has finished setting up
  // (installing this view and registering its plug-ins).
  QTimer::singleShot(0, this, [] { tallowmere::main(); });
}

AppViewController::~AppViewController() {
  delete app_;
  app_ = nullptr;
  DatabaseHelper::instance().waitForIdle();
}

AppViewController* AppViewController::current() { return currentController.data(); }

void AppViewController::runApp(QWidget* app) {
  delete app_;
  app_ = app;
  layout()->addWidget(app);
  // Closing the window asks pages with unsaved work first.
  if (window() != this) window()->installEventFilter(this);
}

void AppViewController::endSession() {
  sessionEnding_ = true;
  if (window() != this) ModalDialog::dismissAll(window());
  if (auto* shell = qobject_cast<MyApp*>(app_)) shell->keepUnsavedWork();
}

bool AppViewController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && watched == window() && sessionEnding_) {
    // Whatever was typed since the session began to end is kept too.
    endSession();
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() == QEvent::Close && watched == window() && !closeConfirmed_) {
    // Dialogs open over the window go without acting (a talent still to be
    // chosen stays pending and is saved with the game).
    ModalDialog::dismissAll(window());
    auto* shell = qobject_cast<MyApp*>(app_);
    QPointer<AppViewController> self(this);
    if (shell && !shell->confirmClose([self] {
          if (!self) return;
          self->closeConfirmed_ = true;
          self->window()->close();
        })) {
      event->ignore();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

PluginRegistrar* AppViewController::registrarForPlugin(const QString& pluginKey) {
  auto& registrar = registrars_[pluginKey];
  if (!registrar) {
    registrar = std::make_unique<Registrar>(pluginKey, this);
    registeredKeys_ << pluginKey;
  }
  return registrar.get();
}

}  // namespace tallowmere
