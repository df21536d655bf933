/*
 * Tells whether a window can be seen by joining two sources: Qt's expose events, caught by an
 * event filter on the window, and under X11 the server's visibility notifications, caught by
 * X11Watch, which sets covered_. Both end in update(), which compares the result with seen_ and
 * emits seenChanged() on a real change. On other platforms, or when built without XCB, covered_
 * stays false and exposure alone decides.
 */
#include "app/platform/window_visibility.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>

#ifdef TALLOWMERE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace tallowmere {

// Under X11: asks the server for the window's visibility notifications and
// hears them before Qt does (Qt goes on handling them as before).
class WindowVisibility::X11Watch : public QAbstractNativeEventFilter {
 public:
  // Each early return leaves installed_ false: the watch then hears nothing and covered_ keeps its
  // false. winId() makes the native window if there is none yet.
  explicit X11Watch(WindowVisibility* owner) : owner_(owner) {
#ifdef TALLOWMERE_HAVE_XCB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    connection_ = x11 ? x11->connection() : nullptr;
    if (!connection_) return;
    window_ = static_cast<xcb_window_t>(owner->window()->winId());
    // Added to the events Qt asked for.
    const xcb_get_window_attributes_cookie_t cookie =
        xcb_get_window_attributes(connection_, window_);
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection_, cookie, nullptr);
    if (!reply) return;
    // Setting the event mask replaces all that this client had chosen for the window. The
    // visibility bit alone would cut off the events Qt lives on, such as keys and exposure.
    const uint32_t mask = reply->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    free(reply);
    xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
    // Requests wait in a buffer; without the flush this one might not reach the server until
    // something else is sent.
    xcb_flush(connection_);
    QCoreApplication::instance()->installNativeEventFilter(this);
    installed_ = true;
#else
    Q_UNUSED(owner_);
#endif
  }
  ~X11Watch() override {
    if (installed_) QCoreApplication::instance()->removeNativeEventFilter(this);
  }

  // Returns false on every path, so Qt still gets each event, the visibility ones included.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
#ifdef TALLOWMERE_HAVE_XCB
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client. VisibilityNotify is 15, or 143 with that
    // bit set, and the mask brings both to 15.
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) return false;
    const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
    // The filter hears the events of all the application's windows.
    if (visibility->window != window_) return false;
    owner_->covered_ = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
    owner_->update();
#else
    Q_UNUSED(type);
    Q_UNUSED(message);
#endif
    return false;
  }

 private:
  WindowVisibility* owner_;
  bool installed_ = false;
#ifdef TALLOWMERE_HAVE_XCB
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
#endif
};

WindowVisibility::WindowVisibility(QWindow* window, QObject* parent)
    : QObject(parent), window_(window) {
  if (!window_) return;
  window_->installEventFilter(this);
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
    x11_ = std::make_unique<X11Watch>(this);
  }
  // Records the starting state without a signal; users read isSeen() for it and then follow
  // seenChanged().
  seen_ = isSeen();
}

// Defined here because the unique_ptr needs the complete X11Watch to delete it.
WindowVisibility::~WindowVisibility() = default;

bool WindowVisibility::isSeen() const { return window_ && window_->isExposed() && !covered_; }

bool WindowVisibility::eventFilter(QObject* watched, QEvent* event) {
  // The window's exposure has changed by the time its expose event is sent.
  if (watched == window_ && event->type() == QEvent::Expose) update();
  return QObject::eventFilter(watched, event);
}

void WindowVisibility::update() {
  const bool seen = isSeen();
  // Many notifications change nothing that matters: going from partly covered to uncovered is seen
  // both times and emits nothing.
  if (seen == seen_) return;
  seen_ = seen;
  emit seenChanged(seen);
}

}  // namespace tallowmere
