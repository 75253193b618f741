// The colours the calendar card's panels share.
#pragma once

#include <QColor>

namespace kestrin::schedule::style {

inline const QColor kCellBlue(0x4F, 0x7C, 0xC2);
inline const QColor kCellDarkBlue(0x1F, 0x4E, 0x96);
inline const QColor kCellText(0x1F, 0x29, 0x37);
inline const QColor kCellGrey(0x98, 0xA2, 0xB3);
inline const QColor kPanelBorder(0xE3, 0xE8, 0xEF);

}  // namespace kestrin::schedule::style
