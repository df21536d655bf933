#pragma once

#include "app/app_export.h"

#include <QFuture>
#include <QList>
#include <QPromise>
#include <QStackedWidget>
#include <QVariant>

#include <memory>
#include <vector>

namespace tallowmere {

// The one stack of pages. Pushing returns a future of the page's result; a
// popped page is deleted.
class APP_EXPORT Navigator : public QStackedWidget {
  Q_OBJECT
 public:
  explicit Navigator(QWidget* parent = nullptr);
  ~Navigator() override;
  QFuture<QVariant> push(QWidget* page);
  // Pops the top page (never the root) and completes its future.
  void pop(const QVariant& result = {});
  QWidget* top() const;
  int depth() const { return static_cast<int>(pages_.size()); }
  // The pages, root first.
  QList<QWidget*> pages() const;

  // The navigator a page (or any widget inside one) is on, or null.
  static Navigator* of(const QWidget* widget);

 private:
  struct Entry {
    QWidget* page;
    std::shared_ptr<QPromise<QVariant>> promise;
  };
  std::vector<Entry> pages_;
};

}  // namespace tallowmere
