#pragma once

#include <string>
#include <string_view>

// Names of the files the editor copies into the media folder.
namespace tallowmere::content {

// The extension of a file name: from its last dot, dot included, letter case
// kept. A name without a dot, or whose only dot is its first character, has
// none (empty text).
std::string fileExtension(std::string_view fileName);

// The name of a new media file: the UUID text followed by the extension of the
// source file's name, or ".png" when it has none.
std::string mediaFileName(std::string_view uuidText, std::string_view sourcePath);

// The name of the file a path names when it has the media folder's form: the
// file lies in a folder called "media" and its name is a version 4 UUID text
// followed by an extension. Empty for any other path. Such a name can be
// looked up in the media folder of wherever the data folder is today.
std::string mediaNameOf(std::string_view path);

}  // namespace tallowmere::content
