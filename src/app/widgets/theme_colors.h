#pragma once

#include <QColor>

namespace tallowmere {

// Highlighted rows of menus and lists, under white text: the primary blue
// gives 3.1 : 1 there, this darker blue 5.8 : 1.
inline const QColor kPopupHighlight{0x15, 0x65, 0xC0};

}  // namespace tallowmere
