/*
 * Lists the media files embedded in an exchange document, derives archive member names for them,
 * and rewrites the embeds to other paths. An entry's content is JSON text inside the JSON
 * document, so forEachContent parses it into a copy and forEachMediaEmbed walks the insert
 * operations of that copy. embeddedMedia only reads through these two walkers, while
 * renameEmbeddedMedia writes the changed copy back as text. Both apply sanitizeMediaPath before
 * comparing, so a path listed by the first can serve as a key for the second.
 */
#include "core/data/package_media.h"

#include <cstdint>
#include <set>

#include "core/content/json_reader.h"
#include "core/content/media_file.h"
#include "core/content/stored_content.h"

namespace tallowmere::data {

namespace {

constexpr std::size_t kMaxExtension = 10;

// FNV-1a over the text, from a given start: two of them give the 16 bytes of
// a name that only this path has (in practice; the names are not secrets).
uint64_t fnv1a(std::string_view text, uint64_t hash) {
  // Bytes are taken as unsigned: a negative char would be sign-extended and disturb the high bits
  // of the hash.
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Written out because std::isalnum depends on the locale and is undefined for negative char
// values.
bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Each entry's stored content text, with its operations read from it (a
// copy) when it is a list of operations.
template <typename Document, typename Visit>
void forEachContent(Document& document, Visit visit) {
  // The document is an array of objects, each with an "entries" array. Parts of another shape are
  // skipped without an error. As a template it serves both const and mutable documents.
  if (!document.is_array()) return;
  for (auto& element : document) {
    if (!element.is_object()) continue;
    auto entries = element.find("entries");
    if (entries == element.end() || !entries->is_array()) continue;
    for (auto& entry : *entries) {
      if (!entry.is_object()) continue;
      auto content = entry.find("content");
      if (content == entry.end() || !content->is_string()) continue;
      content::Json operations;
      try {
        operations = content::readJson(content->template get_ref<const std::string&>());
      } catch (const content::JsonReadError&) {
        continue;
      }
      // The visitor gets the stored string and the parsed copy. Changes to the copy reach the
      // document only if the visitor writes them back to the string.
      if (operations.is_array()) visit(*content, operations);
    }
  }
}

// The embed of an operation that names a media file: its key and value.
template <typename Visit>
void forEachMediaEmbed(content::Json& operations, Visit visit) {
  for (content::Json& operation : operations) {
    if (!operation.is_object()) continue;
    auto insert = operation.find("insert");
    if (insert == operation.end() || !insert->is_object()) continue;
    for (const char* key : {"image", "video"}) {
      auto value = insert->find(key);
      if (value != insert->end() && value->is_string()) visit(std::string_view(key), *value);
    }
  }
}

}  // namespace

std::string uuidTextFromBytes(const std::array<unsigned char, 16>& source) {
  std::array<unsigned char, 16> bytes = source;
  // The high half of byte 6 becomes 4 and the top two bits of byte 8 become 10, so 0xFF turns into
  // 0x4F and 0xBF. The other 122 bits are kept.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

std::string plainExtension(std::string_view path) {
  // Only the last path component is examined, so a dot in a folder name is not taken for the start
  // of an extension.
  const std::size_t slash = path.rfind('/');
  const std::string extension =
      content::fileExtension(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // The size includes the dot, so 2 to 11 characters pass.
  if (extension.size() < 2 || extension.size() > kMaxExtension + 1) return ".png";
  for (std::size_t i = 1; i < extension.size(); ++i) {
    if (!isAsciiAlnum(extension[i])) return ".png";
  }
  return extension;
}

std::string packageMemberFor(std::string_view storedPath) {
  const std::string mediaName = content::mediaNameOf(storedPath);
  // A media-folder name is kept only if it also meets the member name rule; otherwise the hashed
  // name below is used.
  if (!mediaName.empty() && isPackageMemberName(std::string(kPackageMediaPrefix) + mediaName)) {
    return std::string(kPackageMediaPrefix) + mediaName;
  }
  std::array<unsigned char, 16> bytes{};
  const uint64_t first = fnv1a(storedPath, 0xcbf29ce484222325ULL);
  // The second pass starts from a value mixed from the first result, which makes the two halves
  // differ. Nothing random enters, so the same path gives the same member name each time.
  const uint64_t second = fnv1a(storedPath, first ^ 0x9e3779b97f4a7c15ULL);
  for (int i = 0; i < 8; ++i) {
    // Shifting out the lowest byte first keeps the name independent of the machine's byte order.
    bytes[i] = static_cast<unsigned char>(first >> (8 * i));
    bytes[8 + i] = static_cast<unsigned char>(second >> (8 * i));
  }
  return std::string(kPackageMediaPrefix) + uuidTextFromBytes(bytes) + plainExtension(storedPath);
}

bool isPackageMemberName(std::string_view name) {
  if (name == kPackageDocument) return true;
  if (!name.starts_with(kPackageMediaPrefix)) return false;
  const std::string_view file = name.substr(kPackageMediaPrefix.size());
  if (file.empty() || file.front() == '.') return false;
  for (const unsigned char c : file) {
    // Compared as unsigned, so the bytes of UTF-8 names, 0x80 and up, are not mistaken for control
    // characters.
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F || c == ':') return false;
  }
  return true;
}

std::vector<EmbeddedMedia> embeddedMedia(const Record& document) {
  std::vector<EmbeddedMedia> found;
  std::set<std::string> seen;
  forEachContent(document, [&](const Record&, content::Json& operations) {
    forEachMediaEmbed(operations, [&](std::string_view key, content::Json& value) {
      std::string path = content::sanitizeMediaPath(value.get_ref<const std::string&>());
      // The set keeps its own copy, so the path can be moved afterwards. If a path is embedded
      // more than once, the first embed decides whether it counts as a video.
      if (!path.starts_with('/') || !seen.insert(path).second) return;
      found.push_back({std::move(path), key == "video"});
    });
  });
  return found;
}

void renameEmbeddedMedia(Record& document, const std::map<std::string, std::string>& renamed) {
  forEachContent(document, [&](Record& content, content::Json& operations) {
    bool changed = false;
    forEachMediaEmbed(operations, [&](std::string_view, content::Json& value) {
      const auto to =
          renamed.find(content::sanitizeMediaPath(value.get_ref<const std::string&>()));
      if (to == renamed.end()) return;
      // Each embed is looked up once and the new path is not looked up again, so a map that swaps
      // two paths works.
      value = to->second;
      changed = true;
    });
    if (changed) content = operations.dump();
  });
}

}  // namespace tallowmere::data
