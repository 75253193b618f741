/*
 * Shows one avatar as a widget: setLook stores the look, fits the fixed size to it and requests
 * its pictures, and painting is left to paintImAvatar.
 */
#include "app/messaging/views/im_avatar.h"

#include "app/messaging/views/avatar_image_loads.h"
#include "app/messaging/views/message_view_style.h"

#include <QPainter>

namespace kestrin::messaging {

ImAvatar::ImAvatar(const ImAvatarLook &look, QWidget *parent)
    : QWidget(parent), m_loads(new AvatarImageLoads(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The lambda reads m_look when called, so later looks need no new registration.
    m_loads->followLook(this, [this] { return m_look; });
    setLook(look);
}

void ImAvatar::setLook(const ImAvatarLook &look)
{
    m_look = look;
    setFixedSize(sizeHint());
    m_loads->request(m_look);
    update();
}

QMargins ImAvatar::badgeReach() const
{
    if (avatarBadgeText(m_look.badge).isEmpty())
        return {};
    // The badge sticks out only above and to the right, so the other margins stay 0.
    return QMargins(0, qCeil(style::kBadgeRaise), qCeil(style::kBadgeOverhang), 0);
}

QRectF ImAvatar::avatarRect() const
{
    const QMargins reach = badgeReach();
    return QRectF(reach.left(), reach.top(), m_look.size, m_look.size);
}

QSize ImAvatar::sizeHint() const
{
    const int edge = qCeil(m_look.size);
    return QSize(edge, edge).grownBy(badgeReach());
}

void ImAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintImAvatar(painter, avatarRect(), m_look);
}

}  // namespace kestrin::messaging
