#include "core/content/utf.h"

#include <cstdint>
#include <cstring>

namespace tallowmere::content::utf {

namespace {

// Length of the well-formed sequence at i, or 0 with `bad` set to the number of
// bytes of its maximal ill-formed subpart (at least 1).
std::size_t sequenceAt(std::string_view s, std::size_t i, std::size_t& bad) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  std::size_t need = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    bad = 1;
    return 0;
  }
  std::size_t n = 1;
  for (; n <= need; ++n) {
    if (i + n >= s.size()) break;
    const auto b = static_cast<unsigned char>(s[i + n]);
    const unsigned char l = n == 1 ? lo : 0x80;
    const unsigned char h = n == 1 ? hi : 0xBF;
    if (b < l || b > h) break;
  }
  if (n == need + 1) return n;
  bad = n;
  return 0;
}

// Index of the first byte at or after i that is not plain ASCII.
std::size_t skipAscii(std::string_view s, std::size_t i) {
  while (i + 8 <= s.size()) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ULL) break;
    i += 8;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

}  // namespace

bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while ((i = skipAscii(s, i)) < s.size()) {
    std::size_t bad = 0;
    const std::size_t n = sequenceAt(s, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string toValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t start = 0;  // start of the pending valid run
  std::size_t i = 0;
  while ((i = skipAscii(s, i)) < s.size()) {
    std::size_t bad = 0;
    const std::size_t n = sequenceAt(s, i, bad);
    if (n != 0) {
      i += n;
      continue;
    }
    out.append(s.substr(start, i - start));
    out.append("\xEF\xBF\xBD");
    i += bad;
    start = i;
  }
  out.append(s.substr(start));
  return out;
}

void makeValidUtf8(std::string& text) {
  if (!isValidUtf8(text)) text = toValidUtf8(text);
}

std::size_t utf16Length(std::string_view s) {
  std::size_t units = 0;
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    // Every byte but a continuation byte starts a character; a four-byte
    // character needs a surrogate pair.
    units += (b & 0xC0) != 0x80;
    units += b >= 0xF0;
  }
  return units;
}

std::size_t byteOffsetOfUtf16(std::string_view s, std::size_t utf16Offset) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t width = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const std::size_t charUnits = width == 4 ? 2 : 1;
    if (units + charUnits > utf16Offset) return i;
    units += charUnits;
    i += width;
  }
  return s.size();
}

}  // namespace tallowmere::content::utf
