/*
 * Writes a journal as a folder: a numbered Markdown file for each entry, an index.md that links to
 * them, and an images folder when pictures are copied. All of it is built in a temporary folder
 * next to the target and renamed at the end, so a failure or a cancelled export discards that
 * folder instead of leaving a partial target. While an entry's content is converted,
 * ImageCopier::link is called for its pictures; it copies them and gives the link to write. The
 * index comes last because its list of entries grows in the same loop.
 */
#include "core/export/markdown_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "core/content/markdown.h"
#include "core/content/media_file.h"
#include "core/data/tags_text.h"

namespace tallowmere::exporting {

namespace fs = std::filesystem;

namespace {

// Removes the temporary folder unless the export got to the end.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const fs::path& target) {
    // The folder lies beside the target because a rename does not work across file systems. For
    // /a/Trip the pattern is /a/.Trip.part-XXXXXX, and mkdtemp writes the unique ending over the
    // six X in place.
    std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + ".part-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw ExportError("cannot write in " + target.parent_path().string() + ": " +
                        std::generic_category().message(errno));
    }
    path_ = pattern;
  }
  ~TemporaryFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  // To be called once the folder has been renamed; the empty path tells the destructor that
  // nothing is left to remove.
  void release() { path_.clear(); }

 private:
  fs::path path_;
};

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  // A failed open, write or close leaves the stream in a failed state, so this one test after
  // closing covers all three.
  if (!out) throw ExportError("cannot write " + file.string());
}

// Titles and task descriptions go into headings and list items, which a line break would cut
// short.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// Whether the file starts like an image of a format that browsers and
// Markdown readers show. Content may name any file; only images are copied
// into an export that is made to be shared.
bool looksLikeImage(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[12] = {};
  in.read(head, sizeof head);
  // Covers only the bytes that were read, so a short file cannot match on the zeros behind them.
  const std::string_view h(head, static_cast<std::size_t>(in.gcount()));
  // The literal with an explicit length holds a zero byte, at which a plain string would end. The
  // RIFF and ftyp forms name their actual type at byte 8, so they need the full 12 bytes.
  return h.starts_with("\x89PNG") || h.starts_with("\xFF\xD8\xFF") || h.starts_with("GIF8") ||
         h.starts_with("BM") || h.starts_with("II*") || h.starts_with(std::string_view("MM\0*", 4)) ||
         (h.starts_with("RIFF") && h.size() >= 12 && h.substr(8, 4) == "WEBP") ||
         (h.size() >= 12 && h.substr(4, 4) == "ftyp" &&
          (h.substr(8, 4) == "heic" || h.substr(8, 4) == "heix" || h.substr(8, 4) == "avif" ||
           h.substr(8, 4) == "mif1"));
}

// Copies each image once, under its own name made unique.
class ImageCopier {
 public:
  ImageCopier(fs::path folder, const ImageGate& gate, fs::path mediaFolder)
      : folder_(std::move(folder)), gate_(gate), mediaFolder_(std::move(mediaFolder)) {}

  // Gives the link to write for one picture: a web address as it stands, a path such as
  // images/photo.png for a copied file, or nothing when the picture is missing or left out. Copied
  // and left-out pictures are remembered and counted once per source; a missing one is not
  // remembered, so it is tried and counted again each time it is named.
  std::optional<std::string> link(std::string_view source) {
    // A mailto link can be followed but is no picture; it falls through and counts as missing,
    // since it is not an absolute path.
    if (content::isFollowableLink(source) && !source.starts_with("mailto:")) return std::string(source);
    const std::string key(source);
    if (auto it = copied_.find(key); it != copied_.end()) return it->second;
    fs::path from(key);
    std::error_code error;
    if (!mediaFolder_.empty() && from.is_absolute() && !fs::exists(from, error)) {
      // Named in a media folder elsewhere: today's media folder may have it.
      const std::string name = content::mediaNameOf(key);
      if (!name.empty() && fs::exists(mediaFolder_ / name, error)) from = mediaFolder_ / name;
    }
    // A relative path would depend on the working directory of the process, so it counts as
    // missing. The tests stop at the first that fails, and the file is opened only after its kind
    // and size have passed.
    if (!from.is_absolute() || !fs::is_regular_file(from, error) ||
        fs::file_size(from, error) > kMaxExportImageBytes || error || !looksLikeImage(from)) {
      ++missing_;
      return std::nullopt;
    }
    // The gate is asked only about files that passed the checks above; without a gate they are all
    // included.
    switch (gate_ ? gate_(from.string()) : ImageAdmission::Include) {
      case ImageAdmission::Include:
        break;
      case ImageAdmission::LeaveOut:
        ++leftOut_;
        copied_.emplace(key, std::nullopt);
        return std::nullopt;
      case ImageAdmission::Unreadable:
        ++missing_;
        return std::nullopt;
    }
    // Created with the first picture to be copied, so an export without any has no images folder.
    if (!fs::exists(folder_, error) && !fs::create_directory(folder_, error)) {
      throw ExportError("cannot create " + folder_.string() + ": " + error.message());
    }
    const std::string stem = safeFileName(from.stem().string(), "image", 60);
    // extension() comes with its dot, which safeFileName strips like any leading dot, so it is put
    // back below: ".png" becomes "png" and then ".png" again.
    std::string extension = safeFileName(from.extension().string(), "", 12);
    if (!extension.empty()) extension.insert(0, ".");
    std::string name = stem + extension;
    // Different folders can hold files of the same name. insert tells whether the name was still
    // free, so photo.png is followed by photo-2.png and photo-3.png.
    for (int n = 2; !used_.insert(name).second; ++n) name = stem + "-" + std::to_string(n) + extension;
    fs::copy_file(from, folder_ / name, error);
    if (error) {
      std::error_code ignored;
      // Removes what a copy that broke off may have left, so that it does not end up in the
      // export.
      fs::remove(folder_ / name, ignored);
      // A file gone meanwhile is missing; anything else is a failed write.
      if (fs::is_regular_file(from, ignored)) {
        throw ExportError("cannot copy " + key + ": " + error.message());
      }
      ++missing_;
      return std::nullopt;
    }
    ++images_;
    std::string link = folder_.filename().string() + "/" + name;
    copied_.emplace(key, link);
    return link;
  }

  int images() const { return images_; }
  int missing() const { return missing_; }
  int leftOut() const { return leftOut_; }

 private:
  fs::path folder_;
  // Only a reference: the gate given to the constructor must outlive the copier, as the parameter
  // of writeMarkdownFolder does.
  const ImageGate& gate_;
  fs::path mediaFolder_;
  // A picture left out stays out wherever it is named again.
  std::map<std::string, std::optional<std::string>> copied_;
  std::set<std::string> used_;
  int images_ = 0;
  int missing_ = 0;
  int leftOut_ = 0;
};

}  // namespace

// Makes a single path component out of any text, replacing unsuitable characters one for one with
// "_". Trimming comes after the cut, because cutting can leave a space or dot at the end. "../a"
// first becomes ".._a" and then "_a". A text with nothing left gives the fallback, which is
// returned as it is.
std::string safeFileName(const std::string& name, const std::string& fallback, std::size_t maxBytes) {
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    const bool bad = u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' ||
                     c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
    out += bad ? '_' : c;
  }
  if (out.size() > maxBytes) {
    // Moves back while the byte at the cut continues a character. For "abcé", 5 bytes long, and a
    // limit of 4, byte 4 is the second half of é, so the cut moves to 3 and "abc" is left.
    std::size_t cut = maxBytes;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  const auto trimmed = [](char c) { return c == ' ' || c == '.' || c == '\t'; };
  while (!out.empty() && trimmed(out.back())) out.pop_back();
  std::size_t start = 0;
  while (start < out.size() && trimmed(out[start])) ++start;
  out.erase(0, start);
  return out.empty() ? fallback : out;
}

MarkdownFolderResult writeMarkdownFolder(const JournalForExport& journal, const std::string& target,
                                         const ExportProgress& progress, const ImageGate& gate) {
  const fs::path final = fs::path(target).lexically_normal();
  std::error_code error;
  // An empty folder at the target is accepted and replaced at the end; anything else there is
  // refused before any work is done.
  if (fs::exists(final, error) && !(fs::is_directory(final, error) && fs::is_empty(final, error))) {
    throw ExportError(final.string() + " already exists");
  }
  TemporaryFolder temporary(final);
  ImageCopier images(temporary.path() / "images", gate, journal.mediaFolder);
  // The extra step is for the index: a journal with two entries reports 0, 1 and 2 of 3, then 3 of
  // 3.
  const int total = static_cast<int>(journal.entries.size()) + 1;
  const auto step = [&](int done) {
    // The exception leaves writeMarkdownFolder through the destructor of temporary, which removes
    // what was written so far.
    if (progress && !progress(done, total)) throw ExportCancelled();
  };
  step(0);

  // At least three digits, more when the count needs them, so that sorting by file name keeps the
  // order of entries. With 1200 entries the width is 4 and entry 7 becomes 0007. No number is
  // longer than the count itself, so the padding below cannot go negative.
  const std::size_t width = std::max<std::size_t>(3, std::to_string(journal.entries.size()).size());
  std::string entryList;
  MarkdownFolderResult result;
  for (std::size_t i = 0; i < journal.entries.size(); ++i) {
    const ExportEntry& entry = journal.entries[i];
    std::string number = std::to_string(i + 1);
    number.insert(0, width - number.size(), '0');
    const std::string title = entry.title.empty() ? std::string("Untitled") : oneLine(entry.title);
    // The number in front keeps the names apart when entries share a title.
    const std::string fileName = number + " " + safeFileName(title, "Entry") + ".md";
    const std::string date = readableDate(entry.createdAt);

    std::string text = "# " + content::escapeMarkdown(title, false) + "\n\n";
    if (!date.empty()) text += "*" + content::escapeMarkdown(date, false) + "*\n\n";
    // Links that are not followed are already gone from the document when it is converted;
    // pictures are copied during this call.
    text += content::documentToMarkdown(entryDocument(entry.content),
                                        [&](std::string_view source) { return images.link(source); });
    writeText(temporary.path() / fileName, text);

    entryList += std::to_string(i + 1) + ". [" + content::escapeMarkdown(title, false) + "](" +
                 content::markdownDestination(fileName) + ")";
    if (!date.empty()) entryList += " — " + content::escapeMarkdown(date, false);
    entryList += "\n";
    ++result.entries;
    step(static_cast<int>(i) + 1);
  }

  std::string index = "# " + content::escapeMarkdown(journal.title.empty() ? "Journal" : oneLine(journal.title), false) + "\n\n";
  const std::vector<std::string> tags = data::splitTags(journal.tags);
  if (!tags.empty()) {
    std::string joined;
    for (std::size_t i = 0; i < tags.size(); ++i) joined += (i ? ", " : "") + tags[i];
    index += "Tags: " + content::escapeMarkdown(joined, false) + "\n\n";
  }
  index += "## Tasks\n\n";
  if (journal.tasks.empty()) index += "No tasks.\n";
  for (const ExportTask& task : journal.tasks) {
    index += std::string(task.completed ? "- [x] " : "- [ ] ") +
             content::escapeMarkdown(oneLine(task.description), false) + "\n";
  }
  index += "\n## Entries\n\n" + (entryList.empty() ? std::string("No entries.\n") : entryList);
  writeText(temporary.path() / "index.md", index);
  step(total);

  if (fs::exists(final, error)) fs::remove(final, error);  // the empty folder
  // remove does not delete a folder that has been filled meanwhile; the rename then fails as well
  // and its error is the one reported.
  fs::rename(temporary.path(), final, error);
  if (error) throw ExportError("cannot create " + final.string() + ": " + error.message());
  // Only after the rename has succeeded; on the error above, the destructor still has to clear the
  // temporary folder.
  temporary.release();
  // Read at the end, since the copier counts while the entries are being converted.
  result.images = images.images();
  result.missingImages = images.missing();
  result.leftOutImages = images.leftOut();
  return result;
}

}  // namespace tallowmere::exporting
