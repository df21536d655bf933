/*
 * Turns a count of items into a level and a level into a colour, and measures the contrast between
 * two colours.
 */
#include "app/screens/calendar/heat_map_colors.h"

#include <algorithm>
#include <cmath>

namespace tallowmere::heatMapColors {

namespace {

// Undoes the sRGB curve of each channel first, as the weights hold for linear light. They add up
// to 1, so white gives 1 and black 0.
double luminance(const QColor& color) {
  const auto channel = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
         0.0722 * channel(color.blueF());
}

}  // namespace

QColor shade(int level) {
  static const QColor kShades[kLevels] = {QColor(0x3A, 0x3A, 0x3A), QColor(0x21, 0x96, 0xF3),
                                          QColor(0x64, 0xB5, 0xF6), QColor(0x90, 0xCA, 0xF9),
                                          QColor(0xE3, 0xF2, 0xFD)};
  // Levels out of range take the nearest shade: -1 gives the first, 9 the last.
  return kShades[std::clamp(level, 0, kLevels - 1)];
}

int levelFor(int64_t items) {
  if (items <= 0) return 0;
  if (items == 1) return 1;
  if (items <= 3) return 2;
  if (items <= 6) return 3;
  return 4;
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. White and black
  // give 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace tallowmere::heatMapColors
