/*
 * Splits a style string into an ordered list of trimmed names and values, reads pixel lengths from
 * that list and joins it back into text. Changing a size makes the whole round trip: parse,
 * overwrite or append two pairs, write. Names are compared without regard to ASCII case but keep
 * the spelling they came with.
 */
#include "app/editor/style_attribute.h"

#include <charconv>
#include <cmath>

namespace tallowmere::editor::style {

namespace {

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

Pairs parse(std::string_view style) {
  Pairs pairs;
  while (!style.empty()) {
    const std::size_t end = style.find(';');
    const std::string_view piece = style.substr(0, end);
    // With no ';' left the rest becomes empty, which ends the loop; npos + 1 would wrap to 0 and
    // give the same text back for ever.
    style = end == std::string_view::npos ? std::string_view() : style.substr(end + 1);
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trim(piece.substr(0, colon));
    if (name.empty()) continue;
    pairs.emplace_back(std::string(name), std::string(trim(piece.substr(colon + 1))));
  }
  return pairs;
}

std::string write(const Pairs& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) out += name + ": " + value + "; ";
  return out;
}

std::optional<double> pixels(const Pairs& pairs, std::string_view name) {
  for (const auto& [key, value] : pairs) {
    if (!sameName(key, name)) continue;
    std::string_view v = value;
    if (v.size() > 2 && sameName(v.substr(v.size() - 2), "px")) v.remove_suffix(2);
    v = trim(v);
    double number = 0;
    const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), number);
    // from_chars stops at the first character it can't use, so "50%" yields 50 with end still
    // before the '%' and is refused. It also reads "inf", hence the finite test.
    if (error != std::errc() || end != v.data() + v.size() || !std::isfinite(number) ||
        number <= 0) {
      return std::nullopt;
    }
    return number;
  }
  return std::nullopt;
}

std::string withSize(std::string_view style, int width, int height) {
  Pairs pairs = parse(style);
  const auto set = [&pairs](std::string_view name, int value) {
    const std::string text = std::to_string(value) + "px";
    // Only the first match is overwritten, the same one pixels reads. "Width: 10px; color: red"
    // with 20 and 30 becomes "Width: 20px; color: red; height: 30px; ".
    for (auto& [key, v] : pairs) {
      if (sameName(key, name)) {
        v = text;
        return;
      }
    }
    pairs.emplace_back(std::string(name), text);
  };
  set("width", width);
  set("height", height);
  return write(pairs);
}

}  // namespace tallowmere::editor::style
