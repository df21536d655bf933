#pragma once

#include <QTextDocument>

namespace tallowmere::editor {

// The QTextDocument of an entry. It never loads resources itself: Qt's own
// image handling would read a whole photo on the UI thread (and could be
// pointed at anything an entry names); images are the view's to decode, off
// the UI thread and at the size they are drawn.
class EditorDocument : public QTextDocument {
  Q_OBJECT
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

}  // namespace tallowmere::editor
