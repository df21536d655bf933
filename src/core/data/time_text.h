#pragma once

#include <chrono>
#include <string>

namespace tallowmere::data {

// The text form of every created_at written: local time as
// YYYY-MM-DDTHH:MM:SS.mmm, followed by three more digits (the microseconds
// within the millisecond) only when those are not zero; no zone designator.
// Lists sort by comparing these texts.
std::string creationTimeText();
std::string creationTimeText(std::chrono::system_clock::time_point time);

}  // namespace tallowmere::data
