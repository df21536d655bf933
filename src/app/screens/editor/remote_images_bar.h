#pragma once

#include "app/app_export.h"

#include <QFrame>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

namespace tallowmere {

// Above an entry whose pictures live on the web: names the hosts they would
// be fetched from and loads them only when asked ("Load remote images", for
// this entry), or for every entry once "Always load remote images" is ticked
// (a setting, off at first). Hidden while the entry has no such picture.
class APP_EXPORT RemoteImagesBar : public QFrame {
  Q_OBJECT
 public:
  static constexpr const char* kAlwaysLoadKey = "images/alwaysLoadRemote";
  // Pictures on loopback, private and link-local addresses are refused
  // unless this setting is true (no control shows it).
  static constexpr const char* kLocalNetworkKey = "images/loadFromLocalNetwork";

  explicit RemoteImagesBar(QTextEdit* view, QWidget* parent = nullptr);

  // Looks through the text again for web pictures not loaded.
  void refresh();
  QStringList waitingSources() const { return waiting_; }
  QPushButton* loadButton() const { return load_; }
  QCheckBox* alwaysBox() const { return always_; }

  // Applies the saved settings to the picture store.
  static void applySettings();

 private:
  void loadThisEntry();
  void setAlways(bool always);

  QTextEdit* view_;
  QLabel* text_;
  QPushButton* load_;
  QCheckBox* always_;
  QTimer* rescan_;
  QStringList waiting_;
};

}  // namespace tallowmere
