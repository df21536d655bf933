/*
 * Brings a journal's stored records into the structs the exports work on, and lays those out as
 * one rich-text document. journalForExport copies the fields and sorts the entries;
 * journalDocument then adds the parts in order to a single builder, taking each entry's content
 * through entryDocument, which drops links that are not followed. Formatting of a whole line, such
 * as a heading or a list item, sits on the newline that ends it, so text is added first and its
 * "\n" after it.
 */
#include "core/export/journal_export.h"

#include <algorithm>

#include "core/content/markdown.h"
#include "core/content/stored_content.h"
#include "core/data/tags_text.h"

namespace tallowmere::exporting {

namespace {

using content::Json;

// A missing key, a null and a value that is not text all give an empty string, which the layout
// replaces with a default where it needs one.
std::string textOf(const data::Record& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Copies an operation's attributes without a link that exports do not follow.
Json exportedAttributes(const Json& attributes) {
  if (!attributes.is_object()) return nullptr;
  auto it = attributes.find("link");
  if (it == attributes.end()) return attributes;
  if (it->is_string() && content::isFollowableLink(it->get_ref<const std::string&>())) {
    return attributes;
  }
  // Only the link goes; other formatting of the same text, such as bold, stays.
  Json copy = attributes;
  copy.erase("link");
  return copy;
}

// Attributes are passed on unchanged, so links must have been filtered before, as entryDocument
// does.
void appendDocument(content::DocumentBuilder& builder, const content::Document& document) {
  for (const content::Operation& op : document.operations()) {
    if (op.isEmbed()) {
      builder.embed(op.embed(), op.attributes());
    } else {
      builder.text(op.text(), op.attributes());
    }
  }
}

}  // namespace

JournalForExport journalForExport(const data::Record& journal, const data::Records& entries,
                                  const data::Records& tasks) {
  JournalForExport out;
  out.title = textOf(journal, "game_title");
  out.tags = textOf(journal, "tags");
  for (const data::Record& task : tasks) {
    auto done = task.find("is_completed");
    // Only the integer 1 counts as completed; a missing flag, null or any other value leaves the
    // task open.
    out.tasks.push_back({textOf(task, "description"),
                         done != task.end() && done->is_number_integer() && done->get<int64_t>() == 1});
  }
  for (const data::Record& entry : entries) {
    out.entries.push_back(
        {textOf(entry, "title"), textOf(entry, "created_at"), textOf(entry, "content")});
  }
  // The texts run from year down to fraction, so comparing them as strings orders them by time. An
  // entry without a date has an empty text and comes first.
  std::stable_sort(out.entries.begin(), out.entries.end(),
                   [](const ExportEntry& a, const ExportEntry& b) { return a.createdAt < b.createdAt; });
  return out;
}

std::string readableDate(const std::string& createdAt) {
  // YYYY-MM-DDTHH:MM...
  if (createdAt.size() >= 16 && createdAt[4] == '-' && createdAt[7] == '-' && createdAt[10] == 'T' &&
      createdAt[13] == ':') {
    return createdAt.substr(0, 10) + " " + createdAt.substr(11, 5);
  }
  return createdAt;
}

content::Document entryDocument(const std::string& storedContent) {
  content::Document loaded = content::loadDocument(storedContent).document;
  content::DocumentBuilder builder;
  builder.reserve(loaded.operations().size());
  for (const content::Operation& op : loaded.operations()) {
    if (op.isEmbed()) {
      builder.embed(op.embed(), exportedAttributes(op.attributes()));
    } else {
      builder.text(op.text(), exportedAttributes(op.attributes()));
    }
  }
  return builder.build();
}

content::Document journalDocument(const JournalForExport& journal) {
  const Json heading1 = {{"header", 1}};
  const Json heading2 = {{"header", 2}};
  const Json quiet = {{"italic", true}, {"color", "#FF757575"}};

  content::DocumentBuilder builder;
  builder.text(journal.title.empty() ? std::string("Journal") : journal.title).text("\n", heading1);
  // Splitting and joining again tidies the stored text: "a,, b" is shown as "a, b".
  const std::vector<std::string> tags = data::splitTags(journal.tags);
  if (!tags.empty()) {
    std::string line = "Tags: ";
    for (std::size_t i = 0; i < tags.size(); ++i) line += (i ? ", " : "") + tags[i];
    builder.text(line, quiet).text("\n");
  }
  builder.text("Tasks").text("\n", heading2);
  if (journal.tasks.empty()) builder.text("No tasks.", quiet).text("\n");
  for (const ExportTask& task : journal.tasks) {
    std::string description = task.description;
    // A line break inside the description would end the line before the newline that carries the
    // list attribute.
    std::replace(description.begin(), description.end(), '\n', ' ');
    builder.text(description, task.completed ? Json{{"strike", true}} : Json());
    builder.text("\n", Json{{"list", task.completed ? "checked" : "unchecked"}});
  }
  for (const ExportEntry& entry : journal.entries) {
    // The tasks end with a newline, so this one leaves an empty line before the first entry.
    builder.text("\n");
    builder.text(entry.title.empty() ? std::string("Untitled") : entry.title).text("\n", heading2);
    builder.text(readableDate(entry.createdAt), quiet).text("\n");
    appendDocument(builder, entryDocument(entry.content));
  }
  return builder.build();
}

}  // namespace tallowmere::exporting
