#pragma once

#include "app/app_export.h"
#include "core/content/json_reader.h"

#include <QWidget>

#include <map>
#include <string>

class QComboBox;
class QToolButton;

namespace tallowmere {

namespace editor {
class EditorController;
}

// The formatting toolbar: five groups of buttons, centred and wrapping onto
// further rows, each button showing its state at the cursor and writing one
// attribute of the document. Buttons that need a dialog ask the page through
// signals.
//
// At the keyboard the toolbar is one Tab stop: the control last used holds
// it, and the arrow keys, Home and End walk from control to control (Up and
// Down stay with a drop-down, which changes its value with them).
class APP_EXPORT EditorToolbar : public QWidget {
  Q_OBJECT
 public:
  explicit EditorToolbar(editor::EditorController* controller, QWidget* parent = nullptr);

  // Toggles an attribute with one value (bold: true, script: "sub", list:
  // "ordered", ...): removes it when the selection has that value already.
  void toggle(const std::string& key, const content::Json& value);
  // The header of the cursor's lines: 1 to 3, or 0 for normal text.
  void setHeader(int level);
  void toggleCheckList();
  // Re-reads the format at the selection into the buttons.
  void refresh();

  QToolButton* button(const QString& objectName) const;

  // The controls in the order the arrow keys walk them.
  const std::vector<QWidget*>& items() const { return items_; }
  // Puts the focus on the control that holds the Tab stop.
  void enter();

  // Values offered by the drop-downs, in order; the first is the clearing
  // choice.
  static const std::vector<std::pair<QString, std::string>>& fontFamilies();
  static const std::vector<std::pair<QString, std::string>>& fontSizes();

 signals:
  void colorRequested(const QString& key);  // "color" or "background"
  void insertImageRequested();
  void insertVideoRequested();
  void linkRequested();
  void searchRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void addItem(QWidget* item);
  // Gives the Tab stop to the current control, or to the first that can take
  // the focus when it cannot.
  QWidget* updateTabStop();
  QToolButton* addButton(QWidget* group, const char* name, const char* icon,
                         const QString& tooltip);
  QToolButton* addToggle(QWidget* group, const char* name, const char* icon, const QString& tooltip,
                         const std::string& key, const content::Json& value);

  editor::EditorController* controller_;
  QComboBox* fontFamily_ = nullptr;
  QComboBox* fontSize_ = nullptr;
  QComboBox* header_ = nullptr;
  QToolButton* undo_ = nullptr;
  QToolButton* redo_ = nullptr;
  QToolButton* checkList_ = nullptr;
  // Toggle buttons and the attribute value that lights them.
  std::vector<std::tuple<QToolButton*, std::string, content::Json>> toggles_;
  bool refreshing_ = false;
  std::vector<QWidget*> items_;
  QWidget* current_ = nullptr;
};

}  // namespace tallowmere
