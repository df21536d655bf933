/*
 * Shows a warning strip built from a StoreStatus. The constructor styles it, subscribes to
 * saveProblemChanged and passes the current problem through display, which sets text and
 * visibility together.
 */
#include "app/idle_game/save_problem_line.h"

#include "app/data/store_status.h"

namespace tallowmere {

SaveProblemLine::SaveProblemLine(StoreStatus& status, QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("saveProblem"));
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setStyleSheet(
      QStringLiteral("#saveProblem { background: #4E1F1F; color: #FFCDD2; padding: 6px 12px; "
                     "font-weight: bold; }"));
  connect(&status, &StoreStatus::saveProblemChanged, this, &SaveProblemLine::display);
  // The signal reports only later changes, so a problem that already exists is read here.
  display(status.saveProblem());
}

void SaveProblemLine::display(const QString& problem) {
  setText(problem.isEmpty() ? QString() : QString::fromLatin1(kPrefix) + problem);
  setVisible(!problem.isEmpty());
}

}  // namespace tallowmere
