#include "app/platform/qt_platform_services.h"
#include "app/shell/main.h"

#include "app/async.h"
#include "app/data/backup_service.h"
#include "app/data/database_helper.h"
#include "app/editor/editor_fonts.h"
#include "app/event_loop.h"
#include "app/export/unfinished_exports.h"
#include "app/package/package_import.h"
#include "app/platform/media_folder.h"
#include "app/screens/home/home_screen.h"
#include "app/platform/platform_services.h"
#include "app/shell/view_controller.h"
#include "app/widgets/accessible_faces.h"
#include "app/widgets/focus_ring_style.h"
#include "app/widgets/message_bar.h"
#include "app/widgets/modal_barrier.h"
#include "app/widgets/theme_colors.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QStyleFactory>
#include <QThreadPool>
#include <QVBoxLayout>

namespace tallowmere {

void applyTheme() {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QApplication::setApplicationDisplayName(QString::fromLatin1(MyApp::kTitle));
  QApplication::setStyle(new FocusRingStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
  QPalette p;
  const QColor window(0x30, 0x30, 0x30);
  const QColor base(0x21, 0x21, 0x21);
  const QColor text(0xff, 0xff, 0xff);
  const QColor primary(0x21, 0x96, 0xF3);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
  p.setColor(QPalette::ToolTipBase, QColor(0x61, 0x61, 0x61));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, QColor(0x9e, 0x9e, 0x9e));
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, QColor(0x42, 0x42, 0x42));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, QColor(0xff, 0x52, 0x52));
  p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
  p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
  p.setColor(QPalette::Mid, QColor(0x3a, 0x3a, 0x3a));
  p.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
  p.setColor(QPalette::Shadow, QColor(0, 0, 0));
  p.setColor(QPalette::Highlight, primary);
  p.setColor(QPalette::HighlightedText, text);
  p.setColor(QPalette::Link, QColor(0x64, 0xB5, 0xF6));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x75, 0x75, 0x75));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x75, 0x75, 0x75));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x75, 0x75, 0x75));
  QApplication::setPalette(p);
  // Rows highlighted under white text in lists drawn by the toolkit (the tag
  // suggestions set theirs; the journal lists draw their own rows).
  QPalette popups = p;
  popups.setColor(QPalette::Highlight, kPopupHighlight);
  QApplication::setPalette(popups, "QMenu");
  QApplication::setPalette(popups, "QComboBoxListView");
  QApplication::setPalette(popups, "QTreeView");  // the backups list
}

void main() {
  // 1. The binding: theme and the event-loop deferral used by models.
  applyTheme();
  // File dialogs block the window without the toolkit's modality, which
  // would keep the window from being closed while one is open.
  QtFileDialogs::setShowModal([](QDialog* dialog) { ModalBarrier::show(dialog); });
  installAccessibleFaces();
  installEventLoopDeferral();
  editor::registerEditorFonts();

  // 2. Initialise the window service, then 3. and 4.
  // The service is looked up at every step and the steps stop with the view:
  // a later window (tests open one after another) registers a service of
  // its own in place of this one.
  auto windowService = []() -> WindowService& {
    return PlatformServices::instance().windowService();
  };
  AppViewController* view = AppViewController::current();
  const QPointer<QObject> context(view ? static_cast<QObject*>(view) : qApp);
  whenDone(context, windowService().ensureInitialized(),
           [windowService, context](const Outcome<void>&) {
             windowService().waitUntilReadyToShow([windowService, context] {
               if (!context) return;
               whenDone(context, windowService().show(),
                        [windowService](const Outcome<void>&) { windowService().focus(); });
             });
             if (AppViewController* controller = AppViewController::current()) {
               controller->window()->setWindowTitle(QString::fromLatin1(MyApp::kTitle));
               controller->runApp(new MyApp());
               // A backup when the newest is a day old; it runs beside the store.
               BackupService::instance().backupIfDue();
               // What exports killed half-way left behind.
               QThreadPool::globalInstance()->start(
                   [] { exporting::UnfinishedExports::clearLeftovers(); });
               // And what an import stopped half-way left in the media folder.
               DatabaseHelper::instance().run([media = MediaFolder::path()](data::Database& db) {
                 package::recoverUnfinishedImports(db, media);
               });
             }
           });
}

// ---- MyApp ----

MyApp::MyApp(QWidget* rootScreen, QWidget* parent) : QWidget(parent) {
  setWindowTitle(QString::fromLatin1(kTitle));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  navigator_ = new Navigator(this);
  layout->addWidget(navigator_);
  messageBar_ = new MessageBar(this);
  connect(&BackupService::instance(), &BackupService::backupFailed, messageBar_,
          &MessageBar::showMessage);
  connect(&BackupService::instance(), &BackupService::backupsDeleted, messageBar_,
          &MessageBar::showMessage);
  navigator_->push(rootScreen ? rootScreen : new HomeScreen());
}

MyApp::~MyApp() {
  // Screens go first, top to bottom, while the shell still exists.
  while (navigator_->depth() > 1) navigator_->pop();
  delete navigator_;
}

bool MyApp::confirmClose(std::function<void()> proceed) {
  const QList<QWidget*> pages = navigator_->pages();
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
    auto* guard = dynamic_cast<LeaveGuard*>(*it);
    if (!guard) continue;
    QPointer<MyApp> self(this);
    // After this page agrees, the pages below it are asked in turn.
    if (!guard->confirmLeave([self, proceed] {
          if (self && self->confirmClose(proceed)) proceed();
        })) {
      return false;
    }
  }
  return true;
}

void MyApp::keepUnsavedWork() {
  for (QWidget* page : navigator_->pages()) {
    if (auto* guard = dynamic_cast<LeaveGuard*>(page)) guard->keepUnsavedWork();
  }
}

MyApp* MyApp::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* app = qobject_cast<MyApp*>(const_cast<QWidget*>(w))) return app;
  }
  return nullptr;
}

void MyApp::showMessage(const QWidget* from, const QString& text) {
  MessageBar::showFrom(from, text);
}

}  // namespace tallowmere
