#pragma once
// Line icons of the account pages (mine page, space picker, notification settings), painted in a
// given colour.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace kestrin::frame {

enum class AccountGlyph {
    checkCircle,
    office,
    person,
    swap,
    book,
    wallet,
    bell,
    info,
    chevronRight,
    logout,
    notificationsActive,
    notificationsOff,
    notificationsOutlined,
    approval,
    chatBubble,
    settings,
};

QPixmap accountGlyphPixmap(AccountGlyph glyph, const QColor &color, int size, qreal devicePixelRatio = 1.0);
QIcon accountGlyphIcon(AccountGlyph glyph, const QColor &color, int size);

}  // namespace kestrin::frame
