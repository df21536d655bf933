#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/content/document.h"
#include "core/data/records.h"

// A journal as the Markdown and PDF exports see it.
namespace tallowmere::exporting {

struct ExportTask {
  std::string description;
  bool completed = false;
};

struct ExportEntry {
  std::string title;
  std::string createdAt;  // the stored text
  std::string content;    // the stored content
};

struct JournalForExport {
  std::string title;
  std::string tags;  // the stored tags text
  std::vector<ExportTask> tasks;
  std::vector<ExportEntry> entries;  // oldest first
  // Today's media folder: a picture an entry names in some other media
  // folder (the data folder moved) is found here by its name.
  std::string mediaFolder;
};

// An export that could not be written; what() says why.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An export stopped on request.
class ExportCancelled : public ExportError {
 public:
  ExportCancelled() : ExportError("The export was cancelled") {}
};

// Called with the work done so far and the whole; false stops the export.
using ExportProgress = std::function<bool(int done, int total)>;

// What becomes of a picture file an entry names, decided before it goes into
// an export that is made to be shared: put in, left out at the user's word,
// or not a picture that can be read within bounds (counted as not found).
enum class ImageAdmission { Include, LeaveOut, Unreadable };
// Called with the path of the file (as the entry names it, or as found in
// today's media folder); may run on any thread.
using ImageGate = std::function<ImageAdmission(const std::string& path)>;

// No picture file larger than this goes into an export.
inline constexpr std::uintmax_t kMaxExportImageBytes = 50ULL * 1024 * 1024;

// From the store's records: tasks in the order given, entries oldest first
// (by their created_at text; equal texts keep the order given).
JournalForExport journalForExport(const data::Record& journal, const data::Records& entries,
                                  const data::Records& tasks);

// "2024-03-05 14:07" from "2024-03-05T14:07:09.123"; other texts unchanged.
std::string readableDate(const std::string& createdAt);

// An entry's stored content as a document (plain-text content as text), with
// links that are not followed from exports (other than http, https, mailto)
// kept as plain text.
content::Document entryDocument(const std::string& storedContent);

// The whole journal as one document: its title, tags, tasks as a check list,
// then every entry with its title, date and content.
content::Document journalDocument(const JournalForExport& journal);

}  // namespace tallowmere::exporting
