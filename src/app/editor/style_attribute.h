#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The `style` attribute of an embed: "name: value; " pairs, of which width and
// height give its drawn size.
namespace tallowmere::editor::style {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The pairs in their order; pieces without a colon are dropped.
Pairs parse(std::string_view style);
// "name: value; " for each pair.
std::string write(const Pairs& pairs);

// A length in pixels: a number, optionally followed by "px". Anything else
// (percentages, "auto") gives nothing.
std::optional<double> pixels(const Pairs& pairs, std::string_view name);

// The style with width and height set to the given pixels, in place when the
// pairs exist, otherwise added at the end; other pairs are kept.
std::string withSize(std::string_view style, int width, int height);

}  // namespace tallowmere::editor::style
