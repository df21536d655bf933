#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/records.h"

// A journal package is a ZIP archive holding "journal.json" (an exchange
// document exactly as a plain export writes it) and, under "media/", the
// picture and video files its entries embed. These are the rules for the
// names inside it and for the embeds of its document; the archive itself is
// the application's business.
namespace tallowmere::data {

inline constexpr std::string_view kPackageDocument = "journal.json";
inline constexpr std::string_view kPackageMediaPrefix = "media/";

// A local file an entry embeds, as the entry names it once the file-URI fix
// is applied.
struct EmbeddedMedia {
  std::string path;
  bool video = false;  // a video embed; else a picture
};

// The member holding the file a stored path names: "media/" and the path's
// media-folder name when it has that form (so a picture keeps its name),
// else a name made from the whole path (two different paths never meet) and
// the path's extension.
std::string packageMemberFor(std::string_view storedPath);

// Whether a package may hold a member of this name: the document, or
// "media/" followed by one plain file name (no further folder, no "." or
// ".." and no name starting with a dot, no backslash or control character).
bool isPackageMemberName(std::string_view name);

// Version 4 UUID text from 16 bytes (a digest, say), its version and variant
// bits set, so a name made from content has the media folder's form.
std::string uuidTextFromBytes(const std::array<unsigned char, 16>& bytes);

// A path's extension when it is short and plain (a dot and 1 to 10 ASCII
// letters or digits), else ".png", as the editor names a file without one.
std::string plainExtension(std::string_view path);

// Every local media file the entries of an exchange document embed (paths
// that begin with "/"), each path once, in the document's order. Content
// that cannot be read is passed over.
std::vector<EmbeddedMedia> embeddedMedia(const Record& document);

// Gives the embeds whose path (after the file-URI fix) is a key of
// `renamed` the mapped path. Only entries whose content changes are written
// again (compact JSON); every other entry keeps its text byte for byte.
void renameEmbeddedMedia(Record& document, const std::map<std::string, std::string>& renamed);

}  // namespace tallowmere::data
