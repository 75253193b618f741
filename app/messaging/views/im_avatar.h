// The avatar widget of the messaging screens; draws with paintImAvatar and loads its pictures.
// With a badge the widget grows by the badge's reach (4 above, 6 to the right) so the badge is
// not clipped; avatarRect() is where the avatar square stands.
#pragma once

#include "app/messaging/views/im_avatar_painter.h"

#include <QWidget>

namespace kestrin::messaging {

class AvatarImageLoads;

class ImAvatar : public QWidget {
    Q_OBJECT
public:
    explicit ImAvatar(const ImAvatarLook &look = {}, QWidget *parent = nullptr);

    void setLook(const ImAvatarLook &look);
    const ImAvatarLook &look() const { return m_look; }
    QRectF avatarRect() const;
    AvatarImageLoads *imageLoads() const { return m_loads; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMargins badgeReach() const;

    ImAvatarLook m_look;
    AvatarImageLoads *m_loads;
};

}  // namespace kestrin::messaging
