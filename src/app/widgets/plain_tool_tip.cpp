#include "app/widgets/plain_tool_tip.h"

#include <QTextDocument>

namespace tallowmere {

QString plainToolTip(const QString& text) {
  if (text.isEmpty()) return {};
  // Always rich text, with every character of the text escaped: shown as is
  // whatever it looks like.
  return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

}  // namespace tallowmere
