/*
 * Turns the single text that holds a journal's tags into names and back, and builds the keys those
 * names are sorted by. Trimming and sort keys rest on decodeAt, which reads one UTF-8 code point
 * at a time: trimming tests code points from both ends, and lowerSortKey lowers them and writes
 * them out as UTF-16. A malformed byte does not stop the work: it counts as a character of its own
 * that is not white space, and it becomes U+FFFD in a sort key.
 */
#include "core/data/tags_text.h"

#include <locale.h>
#include <wctype.h>

namespace tallowmere::data {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the code point starting at text[pos]; sets length (at least 1).
// Invalid sequences give kInvalid with length 1.
char32_t decodeAt(std::string_view text, size_t pos, size_t& length) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = byte(pos);
  length = 1;
  if (first < 0x80) return first;
  // The first byte tells how many continuation bytes follow; 0x80 to 0xBF cannot start a sequence
  // and leave extra at 0.
  size_t extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  if (extra == 0 || first > 0xF4 || pos + extra >= text.size()) return kInvalid;
  // Keeps the value bits of the first byte. For E2 82 AC, extra is 2 and the mask 0x0F, so cp goes
  // from 0x2 to 0x82 and then 0x20AC.
  char32_t cp = first & (0x3F >> extra);
  for (size_t i = 1; i <= extra; ++i) {
    unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return kInvalid;
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // Refuses values written in more bytes than they need, such as C0 80 for zero, and surrogates.
  // length is still 1 here, so the caller goes on at the next byte.
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalid;
  length = extra + 1;
  return cp;
}

bool isWhiteSpace(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

// Byte length of the white space at the end of text.
size_t trailingWhiteSpace(std::string_view text) {
  size_t end = text.size();
  while (end > 0) {
    size_t start = end - 1;
    // Step back over continuation bytes to the start of the last code point.
    while (start > 0 && end - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    size_t length = 0;
    char32_t cp = decodeAt(text, start, length);
    // The code point must reach exactly to end. With the bytes 20 80, the space decodes with
    // length 1 and the stray 80 behind it stops the trimming.
    if (start + length != end || !isWhiteSpace(cp)) break;
    end = start;
  }
  return text.size() - end;
}

char32_t toLower(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + ('a' - 'A') : cp;
  // Unicode case mapping from the C library when a UTF-8 locale exists.
  static const locale_t utf8 = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (l == static_cast<locale_t>(0))
      l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
    return l;
  }();
  // Without a UTF-8 locale, characters beyond ASCII keep their case in the key.
  if (utf8 == static_cast<locale_t>(0) || sizeof(wint_t) < 4) return cp;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8));
}

}  // namespace

std::string trimmed(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t length = 0;
    if (!isWhiteSpace(decodeAt(text, begin, length))) break;
    begin += length;
  }
  text.remove_prefix(begin);
  // Measured after the front is gone, so a text of nothing but white space is already empty here.
  text.remove_suffix(trailingWhiteSpace(text));
  return std::string(text);
}

std::vector<std::string> splitTags(std::string_view text) {
  std::vector<std::string> names;
  while (true) {
    size_t comma = text.find(',');
    // With no comma left, comma is npos and substr takes the whole rest, so the last piece needs
    // no case of its own.
    std::string name = trimmed(text.substr(0, comma));
    if (!name.empty()) names.push_back(std::move(name));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return names;
}

std::string joinTags(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += names[i];
  }
  return trimmed(text);
}

std::u16string lowerSortKey(std::string_view name) {
  std::u16string key;
  key.reserve(name.size());
  for (size_t pos = 0; pos < name.size();) {
    size_t length = 0;
    char32_t cp = decodeAt(name, pos, length);
    if (cp == kInvalid) cp = 0xFFFD;
    cp = toLower(cp);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
      key.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      key.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      key.push_back(static_cast<char16_t>(cp));
    }
    pos += length;
  }
  return key;
}

}  // namespace tallowmere::data
