#include "core/content/stored_content.h"

#include <algorithm>
#include <utility>

#include "core/content/compact_preview.h"
#include "core/content/utf.h"

namespace tallowmere::content {

namespace {

// Plain text as the editor takes it: an empty document with the text inserted
// at its start, so the final line break always follows it.
Document plainTextDocument(std::string_view text) {
  return DocumentBuilder().text(text).text("\n").build();
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the valid UTF-8 character at i.
char32_t codePointAt(std::string_view s, std::size_t i, std::size_t& width) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  width = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  if (width == 1) return b0;
  char32_t cp = b0 & (0x7F >> width);
  for (std::size_t k = 1; k < width; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
  return cp;
}

// Unicode White_Space.
bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trimWhiteSpace(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t width = 0;
    if (!isWhiteSpace(codePointAt(s, begin, width))) break;
    begin += width;
  }
  std::size_t end = s.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t width = 0;
    if (!isWhiteSpace(codePointAt(s, start, width))) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

}  // namespace

LoadedDocument loadDocument(std::optional<std::string_view> content) {
  if (!content || content->empty()) return {Document(), std::nullopt};
  std::string error;
  try {
    Json value = readJson(*content);
    if (!value.is_array()) return {plainTextDocument(*content), std::nullopt};
    for (Json& operation : value) applyMediaPathFix(operation);
    return {Document::fromJson(std::move(value)), std::nullopt};
  } catch (const JsonReadError& e) {
    error = e.what();
  } catch (const DocumentError& e) {
    error = e.what();
  }
  // The reader's message may quote bytes of the content.
  return {plainTextDocument(*content), std::string(kLoadErrorPrefix) + utf::toValidUtf8(error)};
}

std::string sanitizeMediaPath(std::string_view text) {
  constexpr std::string_view kScheme = "file://";
  const auto unchanged = [text] { return std::string(text); };
  if (!text.starts_with(kScheme)) return unchanged();
  const std::string_view rest = text.substr(kScheme.size());
  // The authority ends at the first "/": anything before it is a host part.
  if (rest.empty() || rest.front() != '/') return unchanged();
  if (rest.find_first_of("?#") != std::string_view::npos) return unchanged();
  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path.push_back(rest[i]);
      continue;
    }
    if (i + 2 >= rest.size()) return unchanged();
    const int hi = hexValue(rest[i + 1]);
    const int lo = hexValue(rest[i + 2]);
    if (hi < 0 || lo < 0) return unchanged();
    const char byte = static_cast<char>(hi * 16 + lo);
    if (byte == '/') return unchanged();  // a slash inside one segment has no POSIX form
    path.push_back(byte);
    i += 2;
  }
  if (!utf::isValidUtf8(path)) return unchanged();
  return path;
}

void applyMediaPathFix(Json& operation) {
  if (!operation.is_object()) return;
  const auto insert = operation.find("insert");
  if (insert == operation.end() || !insert->is_object()) return;
  for (const char* key : {"video", "image"}) {
    const auto entry = insert->find(key);
    if (entry != insert->end() && entry->is_string()) {
      *entry = sanitizeMediaPath(entry->get_ref<const std::string&>());
    }
  }
}

namespace {

std::string previewOf(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return std::string(trimWhiteSpace(text));
}

}  // namespace

std::string plainTextFromContent(std::string_view content) {
  // What the editor writes is read straight from the text; a journal of
  // thousands of entries is previewed on every reload.
  if (std::optional<std::string> text = compactPlainText(content)) {
    return previewOf(std::move(*text));
  }
  return plainTextThroughDocument(content);
}

std::string plainTextThroughDocument(std::string_view content) {
  try {
    Json value = readJson(content);
    if (!value.is_array()) return std::string(content);
    if (value.empty()) return std::string();
    return previewOf(Document::fromJson(std::move(value)).plainText());
  } catch (const std::exception&) {
    // Whatever cannot be read is shown as stored.
    return std::string(content);
  }
}

}  // namespace tallowmere::content
