#pragma once

class QTextDocument;

namespace tallowmere::editor {

// Groups list lines into QTextLists from their stored attributes: consecutive
// list lines of one kind at one indent level form one list, whose numbering
// goes on across deeper lines between them; a line that is not in a list ends
// every open list. Changes go into the document's current edit block.
// Arranges the whole run of list lines that touches [from, to].
void arrangeLists(QTextDocument* document, int from, int to);
void arrangeAllLists(QTextDocument* document);

}  // namespace tallowmere::editor
