// Screen-reader faces of the shared painted widgets, of drop-downs, and of
// the panels that hold decorations.
#include "app/widgets/accessible_events.h"
#include "app/widgets/accessible_faces.h"
#include "app/widgets/decorative.h"
#include "app/widgets/icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLabel>

namespace tallowmere {

namespace {

constexpr const char* kDecorative = "tallowmereDecorative";
constexpr const char* kToolBar = "tallowmereToolBar";

// A decoration: present for the toolkit, not shown to a reader.
class DecorationAccessible : public QAccessibleWidget {
 public:
  DecorationAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.invisible = true;
    s.focusable = false;
    return s;
  }
};

// A plain panel: its children as the reader should meet them, decorations
// left out.
class PanelAccessible : public QAccessibleWidget {
 public:
  explicit PanelAccessible(QWidget* widget, QAccessible::Role role = QAccessible::Client)
      : QAccessibleWidget(widget, role) {}
  int childCount() const override { return static_cast<int>(children().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> shown = children();
    return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index])
                                               : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child || !child->object()) return -1;
    return static_cast<int>(children().indexOf(qobject_cast<QWidget*>(child->object())));
  }

 private:
  QList<QWidget*> children() const {
    // The toolkit's own list, less what only decorates.
    QList<QWidget*> shown;
    for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
      QAccessibleInterface* face = QAccessibleWidget::child(i);
      auto* w = face ? qobject_cast<QWidget*>(face->object()) : nullptr;
      if (w && !isDecorative(w)) shown << w;
    }
    return shown;
  }
};

// A drop-down named by what it chooses ("Font"), its value the choice
// ("Serif"). The toolkit's own gives Linux readers the value as the name.
class ComboAccessible : public QAccessibleWidget {
 public:
  explicit ComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return box()->accessibleName();
    if (t == QAccessible::Value) return box()->currentText();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = box()->view() && box()->view()->isVisible();
    s.collapsed = !s.expanded;
    s.hasPopup = true;
    return s;
  }
  // The list of choices, as the toolkit's own gives it.
  int childCount() const override { return box()->view() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && box()->view() ? QAccessible::queryAccessibleInterface(box()->view())
                                       : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && box()->view() && child->object() == box()->view() ? 0 : -1;
  }

  QStringList actionNames() const override {
    return {showMenuAction(), pressAction()};
  }
  QString localizedActionDescription(const QString& action) const override {
    if (action == showMenuAction() || action == pressAction()) return QStringLiteral("Open list");
    return {};
  }
  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    if (box()->view() && box()->view()->isVisible()) {
      box()->hidePopup();
    } else {
      box()->showPopup();
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A text that changes while the user is elsewhere: a notification (or an
// alert) named by the text.
class LiveAccessible : public QAccessibleWidget {
 public:
  explicit LiveAccessible(QWidget* widget)
      : QAccessibleWidget(widget, isUrgent(widget) ? QAccessible::AlertMessage
                                                   : QAccessible::Notification) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
      if (auto* label = qobject_cast<QLabel*>(widget())) return label->text();
    }
    return QAccessibleWidget::text(t);
  }
  // Nothing to say: nothing shown (an empty count as its bar opens).
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (text(QAccessible::Name).isEmpty()) s.invisible = true;
    return s;
  }
};

QAccessibleInterface* widgetAccessibleFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (isLive(widget)) return new LiveAccessible(widget);
  if (isDecorative(widget)) {
    return new DecorationAccessible(
        widget, qobject_cast<IconLabel*>(widget) ? QAccessible::Graphic : QAccessible::Separator);
  }
  // A drawn icon is a picture, not an empty panel.
  if (auto* icon = qobject_cast<IconLabel*>(object)) return new QAccessibleWidget(icon, QAccessible::Graphic);
  if (auto* box = qobject_cast<QComboBox*>(object);
      box && !box->isEditable() && !box->accessibleName().isEmpty()) {
    return new ComboAccessible(box);
  }
  if (widget->property(kToolBar).toBool()) return new PanelAccessible(widget, QAccessible::ToolBar);
  // Panels of no class of their own, which may hold decorations (the
  // toolkit's own parts keep their faces).
  const QMetaObject* meta = object->metaObject();
  if ((meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject) &&
      !object->objectName().startsWith(QLatin1String("qt_"))) {
    return new PanelAccessible(widget);
  }
  return nullptr;
}

void installWidgetAccessibleFactory() { QAccessible::installFactory(widgetAccessibleFactory); }

}  // namespace

void installAccessibleFaces() {
  // Factories installed last are asked first.
  QAccessible::removeFactory(widgetAccessibleFactory);
  QAccessible::installFactory(widgetAccessibleFactory);
}

void markDecorative(QWidget* widget) {
  widget->setProperty(kDecorative, true);
  widget->setFocusPolicy(Qt::NoFocus);
}

void markToolBar(QWidget* widget) { widget->setProperty(kToolBar, true); }

bool isDecorative(const QWidget* widget) { return widget && widget->property(kDecorative).toBool(); }

Q_CONSTRUCTOR_FUNCTION(installWidgetAccessibleFactory)

}  // namespace tallowmere
