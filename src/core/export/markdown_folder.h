#pragma once

#include <string>

#include "core/export/journal_export.h"

namespace tallowmere::exporting {

struct MarkdownFolderResult {
  int entries = 0;
  int images = 0;         // copied
  int missingImages = 0;  // named by an entry but not found (or not readable)
  int leftOutImages = 0;  // left out because the gate said so
};

// Writes the journal as a folder at `target`: "index.md" with the title, tags,
// tasks as a check list and links to the entries; one ".md" file per entry
// ("001 Title.md", oldest first); the entries' images copied into "images"
// under relative links. Everything is written into a temporary folder beside
// the target and renamed at the end, so a failed or cancelled export leaves
// nothing under the target's name. target must not exist, or be an empty
// folder. Only regular files (links followed) of at most kMaxExportImageBytes
// that start like a picture are copied, and of those only what `gate` lets
// in when one is given. Throws ExportError (ExportCancelled when progress
// says stop).
MarkdownFolderResult writeMarkdownFolder(const JournalForExport& journal, const std::string& target,
                                         const ExportProgress& progress = {},
                                         const ImageGate& gate = {});

// A name usable as a file name on common file systems: path separators,
// characters that some systems refuse and control characters become "_",
// leading and trailing dots and blanks go, at most maxBytes (whole UTF-8
// characters); `fallback` when nothing is left.
std::string safeFileName(const std::string& name, const std::string& fallback,
                         std::size_t maxBytes = 80);

}  // namespace tallowmere::exporting
