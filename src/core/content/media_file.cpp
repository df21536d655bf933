/*
 * Makes names for media files and recognises them again, working on the text alone without looking
 * at the disk. mediaFileName joins an ID to the ending that fileExtension finds in the source's
 * name. mediaNameOf goes the other way, from a path back to the bare name, and checks the ID
 * strictly, whereas mediaFileName takes whatever ID text it is given.
 */
#include "core/content/media_file.h"

namespace tallowmere::content {

std::string fileExtension(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string();
  return std::string(fileName.substr(dot));
}

std::string mediaFileName(std::string_view uuidText, std::string_view sourcePath) {
  const std::size_t slash = sourcePath.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? sourcePath : sourcePath.substr(slash + 1);
  std::string extension = fileExtension(name);
  if (extension.empty()) extension = ".png";
  std::string result(uuidText);
  result += extension;
  return result;
}

std::string mediaNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  const std::string_view name = path.substr(slash + 1);
  const std::string_view folder = path.substr(0, slash);
  const std::size_t parent = folder.rfind('/');
  // A relative "media/<name>" has no earlier slash, so the whole folder text is compared.
  if (folder.substr(parent == std::string_view::npos ? 0 : parent + 1) != "media") {
    return std::string();
  }
  // 8-4-4-4-12 hexadecimal digits, version 4 and the RFC 4122 variant.
  constexpr std::size_t kUuidLength = 36;
  // This length test also makes the fixed indexes below, up to 36, safe to read.
  if (name.size() <= kUuidLength || name[kUuidLength] != '.') return std::string();
  for (std::size_t i = 0; i < kUuidLength; ++i) {
    const char c = name[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (dash ? c != '-' : !hex) return std::string();
  }
  // Index 14 opens the third group, the version digit; index 19 opens the fourth, whose first
  // digit carries the variant.
  const char variant = name[19];
  if (name[14] != '4' || !(variant == '8' || variant == '9' || variant == 'a' || variant == 'b' ||
                           variant == 'A' || variant == 'B')) {
    return std::string();
  }
  // The extension: no further folder, nothing a file name cannot hold.
  for (const char c : name.substr(kUuidLength)) {
    if (c == '\\' || c == '\0') return std::string();
  }
  return std::string(name);
}

}  // namespace tallowmere::content
