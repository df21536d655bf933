/*
 * Turns the records of a reload into entries with plain-text previews, reusing earlier previews
 * where it can. The calling thread first matches the records against the previous entries by id
 * and content, and collects the indexes of the rest. Those are then previewed on the spot or in
 * the thread pool, depending on how many bytes they hold. Records are moved into the result, so
 * the caller must not rely on their contents afterwards.
 */
#include "app/screens/journal/displayable_entry.h"

#include "app/async.h"
#include "app/data/record_values.h"
#include "app/utf8_text.h"
#include "core/content/stored_content.h"

#include <QHash>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>

namespace tallowmere {

namespace {

// The pointer refers into the record and is valid only while the record keeps its content; null
// means the field is missing or not a string.
const std::string* contentOf(const data::Record& record) {
  auto content = record.find("content");
  if (content == record.end() || !content->is_string()) return nullptr;
  return &content->get_ref<const std::string&>();
}

// The preview is made before the move, because content points into the record being moved. Only
// slot i of both vectors is touched, so calls with different indexes can run at the same time.
void buildOne(data::Records& records, DisplayableEntries& out, std::size_t i) {
  data::Record& record = records[i];
  const std::string* content = contentOf(record);
  const QString preview = content ? plainTextPreview(*content) : QString();
  out[i] = DisplayableEntry{std::move(record), preview};
}

}  // namespace

QString plainTextPreview(const std::string& content) {
  return utf8ToQString(content::plainTextFromContent(content));
}

QString plainTextPreview(const QString& content) { return plainTextPreview(content.toStdString()); }

QFuture<std::shared_ptr<DisplayableEntries>> buildDisplayableEntries(
    std::shared_ptr<data::Records> records, std::shared_ptr<const DisplayableEntries> previous) {
  auto out = std::make_shared<DisplayableEntries>(records->size());

  // Entries unchanged since the last reload keep their preview (the text is
  // shared, not copied); the rest are listed to be previewed.
  QHash<qint64, std::size_t> previousById;
  if (previous) {
    previousById.reserve(static_cast<qsizetype>(previous->size()));
    for (std::size_t i = 0; i < previous->size(); ++i) {
      // If an id occurs twice, the later entry replaces the earlier one here.
      previousById.insert(recordId((*previous)[i].record), i);
    }
  }
  auto todo = std::make_shared<std::vector<std::size_t>>();
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < records->size(); ++i) {
    data::Record& record = (*records)[i];
    const std::string* content = contentOf(record);
    auto found = previousById.constFind(recordId(record));
    if (found != previousById.constEnd()) {
      const DisplayableEntry& before = (*previous)[*found];
      const std::string* oldContent = contentOf(before.record);
      if ((content == nullptr && oldContent == nullptr) ||
          (content && oldContent && *content == *oldContent)) {
        (*out)[i] = DisplayableEntry{std::move(record), before.previewText};
        continue;
      }
    }
    todo->push_back(i);
    if (content) bytes += content->size();
  }

  if (bytes <= kInlinePreviewBytes) {
    for (std::size_t i : *todo) buildOne(*records, *out, i);
    return readyFuture(out);
  }
  return QtConcurrent::run([records, out, todo] {
    // Chunks of about equal count, a few per thread so that one large entry
    // does not leave the other threads idle.
    const std::size_t count = todo->size();
    // With 4 threads and 100 entries there are 16 parts, starting 0-6, 6-12, 12-18, 18-25. With
    // fewer entries than that, each gets its own part, so no range is empty.
    const std::size_t parts = std::min<std::size_t>(
        count, std::max(1, QThreadPool::globalInstance()->maxThreadCount()) * 4);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t p = 0; p < parts; ++p)
      ranges.emplace_back(count * p / parts, count * (p + 1) / parts);
    QtConcurrent::blockingMap(ranges, [&](const std::pair<std::size_t, std::size_t>& range) {
      for (std::size_t k = range.first; k < range.second; ++k) buildOne(*records, *out, (*todo)[k]);
    });
    return out;
  });
}

}  // namespace tallowmere
