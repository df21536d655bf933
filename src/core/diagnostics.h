#pragma once

#include <string_view>

namespace tallowmere {

// Writes one diagnostic line to standard error: the fixed prefix (which ends
// in ": ") followed by the error's text.
void logDiagnostic(std::string_view prefix, std::string_view message);

}  // namespace tallowmere
