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

 private:
  void rebuild();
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
