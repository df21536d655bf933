#pragma once

#include "app/app_export.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QCompleter;
class QLineEdit;
class QStringListModel;
class QToolButton;

namespace tallowmere {

class FlowLayout;

// Chooses the set of tags of a journal: the selected names as removable
// chips, a field with suggestions for typing a name, and the other known
// names as chips that are picked with one click. Every change is reported
// through onChanged with the whole selection, in the order added.
//
// Typed text is split at commas into several names, since a stored tags
// text is. Return in the field adds what is typed and nothing else (it never
// reaches a dialog's default button). The focus survives the chips being
// rebuilt: it stays in the field after an add and moves to the neighbouring
// chip after a removal. Tab goes through the selected chips, the field, the
// add button and the other chips, in the order they are shown.
class APP_EXPORT TagSelector : public QWidget {
  Q_OBJECT
 public:
  TagSelector(const QStringList& availableTags, const QStringList& initialSelected,
              std::function<void(const QStringList&)> onChanged, const QString& hintText,
              QWidget* parent = nullptr);

  // New known names keep the selection and the typed text.
  void setAvailableTags(const QStringList& availableTags);

  const QStringList& selected() const { return _selected; }
  QStringList unselectedTags() const;
  // The suggestions for the text typed now.
  QStringList suggestions() const;
  QLineEdit* inputField() const { return input_; }
  QToolButton* addButton() const { return addButton_; }
  QWidget* selectedChips() const { return selectedArea_; }
  QWidget* unselectedChips() const { return unselectedArea_; }

  void _addTag(const QString& text);
  void _notify();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What gets the focus once the chips are rebuilt.
  struct FocusAfter {
    enum Where { Keep, Field, SelectedChip, UnselectedChip } where = Keep;
    int index = 0;  // of the chip that took the removed one's place
  };
  void rebuild();
  void rebuild(FocusAfter focus);
  void orderTabs();
  void addTyped();
  void updateSuggestions();
  void select(const QString& name);
  void deselect(const QString& name);

  QStringList availableTags_;
  std::function<void(const QStringList&)> onChanged_;
  QStringList _selected;  // ordered set

  QWidget* selectedArea_;
  FlowLayout* selectedLayout_;
  QLineEdit* input_;
  QToolButton* addButton_;
  QWidget* unselectedArea_;
  FlowLayout* unselectedLayout_;
  QCompleter* completer_;
  QStringListModel* suggestionModel_;
};

}  // namespace tallowmere
