#include "app/screens/journal/displayable_entry.h"

#include "app/async.h"
#include "core/content/stored_content.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>

namespace tallowmere {

namespace {

void buildRange(data::Records& records, DisplayableEntries& out, std::size_t begin,
                std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    data::Record& record = records[i];
    auto content = record.find("content");
    const QString preview = content != record.end() && content->is_string()
                                ? plainTextPreview(content->get_ref<const std::string&>())
                                : QString();
    out[i] = DisplayableEntry{std::move(record), preview};
  }
}

}  // namespace

QString plainTextPreview(const std::string& content) {
  return QString::fromStdString(content::plainTextFromContent(content));
}

QString plainTextPreview(const QString& content) { return plainTextPreview(content.toStdString()); }

QFuture<std::shared_ptr<DisplayableEntries>> buildDisplayableEntries(
    std::shared_ptr<data::Records> records) {
  std::size_t bytes = 0;
  for (const data::Record& record : *records) {
    auto content = record.find("content");
    if (content != record.end() && content->is_string()) {
      bytes += content->get_ref<const std::string&>().size();
    }
  }
  auto out = std::make_shared<DisplayableEntries>(records->size());
  if (bytes <= kInlinePreviewBytes) {
    buildRange(*records, *out, 0, records->size());
    return readyFuture(out);
  }
  return QtConcurrent::run([records, out] {
    // Chunks of about equal size, a few per thread so that one large entry
    // does not leave the other threads idle.
    const std::size_t count = records->size();
    const std::size_t parts = std::min<std::size_t>(
        count, std::max(1, QThreadPool::globalInstance()->maxThreadCount()) * 4);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t p = 0; p < parts; ++p)
      ranges.emplace_back(count * p / parts, count * (p + 1) / parts);
    QtConcurrent::blockingMap(ranges, [&](const std::pair<std::size_t, std::size_t>& range) {
      buildRange(*records, *out, range.first, range.second);
    });
    return out;
  });
}

}  // namespace tallowmere
