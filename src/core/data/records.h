#pragma once

#include <nlohmann/json.hpp>

#include <vector>

namespace tallowmere::data {

// One row: column name -> integer, text or null, columns in table order.
using Record = nlohmann::ordered_json;
using Records = std::vector<Record>;

}  // namespace tallowmere::data
