#pragma once
// The colours of the group information panel and its dialogs.

#include <QColor>

namespace kestrin::messaging {

inline const QColor kGroupPrimaryColor{0x1F, 0x4B, 0x8F};
inline const QColor kGroupDangerColor{0xB4, 0x23, 0x18};
inline const QColor kGroupTransferColor{0xF5, 0x7C, 0x00};
inline const QColor kGroupMutedColor{0x6B, 0x72, 0x80};
inline const QColor kGroupErrorTextColor{0xC0, 0x39, 0x2B};

}  // namespace kestrin::messaging
