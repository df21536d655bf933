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

}  // namespace tallowmere::content
