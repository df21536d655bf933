/*
 * Keeps the visible page and the pages_ list in step: push() adds to both and hands out a future,
 * pop() takes from both and settles that future.
 */
#include "app/widgets/navigator.h"

namespace tallowmere {

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {}

Navigator::~Navigator() {
  // Pages still pushed never report a result.
  for (auto& entry : pages_) {
    if (entry.promise) entry.promise->finish();
  }
}

QFuture<QVariant> Navigator::push(QWidget* page) {
  auto promise = std::make_shared<QPromise<QVariant>>();
  promise->start();
  pages_.push_back({page, promise});
  addWidget(page);
  setCurrentWidget(page);
  page->setFocus();
  return promise->future();
}

void Navigator::pop(const QVariant& result) {
  if (pages_.size() <= 1) return;
  // Moved out of the list by copy, since pop_back() ends the stored entry. The promise is
  // completed last, so whatever waits on the future finds the new top in place and depth() already
  // lowered.
  Entry entry = pages_.back();
  pages_.pop_back();
  removeWidget(entry.page);
  setCurrentWidget(pages_.back().page);
  entry.page->deleteLater();
  entry.promise->addResult(result);
  entry.promise->finish();
}

QWidget* Navigator::top() const { return pages_.empty() ? nullptr : pages_.back().page; }

QList<QWidget*> Navigator::pages() const {
  QList<QWidget*> out;
  for (const Entry& entry : pages_) out.append(entry.page);
  return out;
}

Navigator* Navigator::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) return navigator;
  }
  return nullptr;
}

}  // namespace tallowmere
