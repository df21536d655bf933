#pragma once

#include "app/app_export.h"

#include <QColor>

#include <cstdint>

namespace tallowmere::heatMapColors {

// The shades of the calendar's squares, from a day without writing (0) to
// the busiest (4), in the theme's blue on its dark grey. The first shade
// stands at least 3 : 1 from the empty square, so a day with one entry is
// seen without colour vision too; each further shade is lighter.
inline constexpr int kLevels = 5;
APP_EXPORT QColor shade(int level);
// 0 for nothing; 1 for one item; 2 for 2 or 3; 3 for 4 to 6; 4 for more.
APP_EXPORT int levelFor(int64_t items);
// WCAG contrast ratio of two opaque colours (1 to 21).
APP_EXPORT double contrast(const QColor& a, const QColor& b);

}  // namespace tallowmere::heatMapColors
