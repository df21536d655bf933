#pragma once

#include "app/app_export.h"

#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace tallowmere::exporting {

// Lists the pictures an export would take from outside the media folder and
// asks whether they go in: the answer is true ("Include"), false ("Leave Them
// Out", the default), or nothing when the export is called off (Escape, the
// close button).
APP_EXPORT void askAboutOutsidePictures(QWidget* parent, const QStringList& paths,
                                        std::function<void(std::optional<bool>)> answer);

}  // namespace tallowmere::exporting
