/*
 * Formats an instant as local time, splitting it into whole seconds for localtime_r and
 * microseconds for the digits after the point.
 */
#include "core/data/time_text.h"

#include <cstdio>
#include <ctime>

namespace tallowmere::data {

std::string creationTimeText() { return creationTimeText(std::chrono::system_clock::now()); }

std::string creationTimeText(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // Floor, so instants before 1970 keep a positive fraction.
  auto micros = floor<microseconds>(time).time_since_epoch().count();
  auto seconds = micros / 1'000'000;
  auto fraction = micros % 1'000'000;
  // The remainder takes the sign of micros: -1 gives second 0 and fraction -1, which becomes
  // second -1 and fraction 999999.
  if (fraction < 0) {
    fraction += 1'000'000;
    --seconds;
  }
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);

  char text[64];
  int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d",
                        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, static_cast<int>(fraction / 1000));
  // A fraction of 123456 ends in .123456, while 123000 stays at .123.
  if (fraction % 1000 != 0 && n > 0 && static_cast<size_t>(n) < sizeof text) {
    std::snprintf(text + n, sizeof text - n, "%03d", static_cast<int>(fraction % 1000));
  }
  return text;
}

}  // namespace tallowmere::data
