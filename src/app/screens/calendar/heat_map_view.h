#pragma once

#include "app/app_export.h"

#include <QDate>
#include <QTableView>

namespace tallowmere {

class HeatMapModel;

// The year's squares. Keys move the chosen day as the squares lie: Up and
// Down a day, Left and Right a week (the square beside), Page Up and Page
// Down a month, Home and End to the first and last day of its week; Enter
// opens the day. A move out of the year asks for the other year.
// The squares grow with the width between kMinPitch and kMaxPitch pixels;
// below that the view scrolls sideways.
class APP_EXPORT HeatMapView : public QTableView {
  Q_OBJECT
 public:
  static constexpr int kMinPitch = 9;
  static constexpr int kMaxPitch = 20;

  explicit HeatMapView(QWidget* parent = nullptr);

  void setHeatMap(HeatMapModel* model);
  HeatMapModel* heatMap() const { return model_; }
  QDate currentDate() const;
  // Within the year shown; other dates are ignored.
  void setCurrentDate(const QDate& date);
  int pitch() const { return pitch_; }
  // How wide the labels and squares are (the view may be wider).
  int contentWidth() const { return contentWidth_; }
  // Where a date's square is, in the viewport (tests, screenshots).
  QRect squareRect(const QDate& date) const;

 signals:
  // The chosen day changed (keys, a click, or setCurrentDate).
  void dayChosen(const QDate& date);
  // Enter, or a double click.
  void dayActivated(const QDate& date);
  // A key moved to a day of another year.
  void otherYearRequested(const QDate& date);
  void contentWidthChanged(int width);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitSquares();

  HeatMapModel* model_ = nullptr;
  int pitch_ = kMaxPitch;
  int contentWidth_ = 0;
};

}  // namespace tallowmere
