#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace tallowmere {

// For start-up measurements (tools/measure_startup.sh): when the environment
// variable TALLOWMERE_LOG_FIRST_LIST_PAINT is set, writes one line to
// standard error once the journal list area has first been drawn with its
// result (the rows, or the empty text):
//   first list paint: <microseconds since the epoch, wall clock> <rows> rows
// Without the variable nothing is watched.
class FirstPaintLog : public QObject {
  Q_OBJECT
 public:
  // Watches the list's viewport and the empty text; rows() gives the count.
  static void watch(QObject* owner, QWidget* listViewport, QWidget* emptyText,
                    std::function<int()> rows);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FirstPaintLog(QObject* owner, std::function<int()> rows);

  std::function<int()> rows_;
  bool logged_ = false;
};

}  // namespace tallowmere
