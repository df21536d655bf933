#pragma once

#include "app/app_export.h"
#include "core/search/search_hit.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class QLineEdit;

namespace tallowmere {

class SearchPanel;

// The search field of the home screen's header and the results it opens
// over the rest of the screen. Ctrl+F (within `scope`) focuses the field,
// Escape clears it. Results follow the typing once it pauses; each search
// runs on the store's worker and a newer one cancels the older, so a stale
// result never replaces a newer one. Down moves into the results, Enter
// asks to open the current (or first) one.
class APP_EXPORT SearchBox : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDebounceMs = 150;

  // The results cover `overlayHost` from just below `anchor` to its bottom.
  SearchBox(QWidget* anchor, QWidget* overlayHost, QWidget* scope, QWidget* parent = nullptr);

  // Roomy where the header has space, narrower where it has not.
  QSize sizeHint() const override;

  QLineEdit* field() const { return field_; }
  SearchPanel* panel() const { return panel_; }
  // Searches now, without waiting for the typing to pause.
  void searchNow();

 signals:
  void openRequested(const search::SearchHit& hit, const QString& text);
  // After each search's results (or failure) are shown; tests wait on it.
  void resultsShown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void revealField();
  void textChanged(const QString& text);
  void placePanel();
  void showPanel(bool show);
  // While the results show, what lies under them takes no Tab (it cannot be
  // seen); afterwards it takes it as before.
  void setUnderPanelTabStops(bool enabled);
  void openRow(int row);
  void showIndexStatus();
  void loadTags();

  QWidget* anchor_;
  QWidget* host_;
  QLineEdit* field_;
  SearchPanel* panel_;
  QTimer debounce_;
  std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> coveredStops_;
  // The newest search: older ones see it changed and stop.
  std::shared_ptr<std::atomic<quint64>> latest_ = std::make_shared<std::atomic<quint64>>(0);
  bool shownPartial_ = false;  // results shown while the index was still being built
  bool searching_ = false;     // the newest search has not answered yet
  bool openWhenShown_ = false;  // Enter came before the results
};

}  // namespace tallowmere
