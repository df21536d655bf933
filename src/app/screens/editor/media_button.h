#pragma once

#include "app/app_export.h"

#include <QToolButton>

#include <functional>

namespace tallowmere {

// A compact labelled button of the media bar: a small icon, a short gap and
// the label, in the secondary text colour.
class APP_EXPORT MediaButton : public QToolButton {
  Q_OBJECT
 public:
  MediaButton(const char* icon, const QString& label, std::function<void()> onTap,
              QWidget* parent = nullptr);
};

}  // namespace tallowmere
