// The one drawing of a messaging avatar: picture, group grid of member avatars, or initial tile,
// with an optional count badge on its top-right corner. The ImAvatar widget and the list delegates
// both paint through paintImAvatar, so a row and a widget look the same.
#pragma once

#include "app/messaging/conversation_entry.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QFont;
class QPainter;

namespace kestrin::messaging {

// Everything an avatar shows; set by the caller.
struct ImAvatarLook {
    QString initial;               // shown as given on the initial tile
    QColor backgroundColor;        // of the initial tile
    qreal size = 40;               // width and height
    QString imageUrl;              // relative or absolute; blank for none
    QList<AvatarMemberItem> members;  // the group grid, used only without a picture
    QString badge;                 // count text of the corner badge; blank for none
    qreal cornerFactor = 0.22;     // corner radius as a fraction of the size

    bool operator==(const ImAvatarLook &) const = default;
};

// The trimmed address made fetchable (relative ones go under the current server); empty for blank.
QString resolvedAvatarImageUrl(const QString &address);

// Members with a non-blank initial or address, the first nine of them, in order.
QList<AvatarMemberItem> keptAvatarMembers(const QList<AvatarMemberItem> &members);

// Row lengths of the group grid for n members (1..9), top to bottom; empty outside that range.
QList<int> avatarGridRowLengths(int memberCount);

// The cells of the group grid in member order, relative to the avatar's top-left corner.
QList<QRectF> avatarGridCells(int memberCount, qreal size);

// The badge's text: a whole number below 100 as that number, from 100 "99+", any other text
// trimmed as it is; empty when the badge is blank (no badge is drawn).
QString avatarBadgeText(const QString &badge);

// Badge text size: 10.5 on avatars at least 48 wide, else 9.5.
qreal avatarBadgeFontSize(qreal avatarSize);

// Where the badge stands for an avatar drawn in avatarRect; it reaches outside that square.
QRectF avatarBadgeRect(const QRectF &avatarRect, const QString &badge);

// The network pictures the look draws (its own, else its kept members'), resolved; pictures are
// drawn only once they are in the shared image cache.
QStringList avatarImageUrls(const ImAvatarLook &look);

// Draws the avatar into the square avatarRect and its badge, unclipped, around that square's
// top-right corner. Pictures not in the image cache show the initial tile in their place.
void paintImAvatar(QPainter &painter, const QRectF &avatarRect, const ImAvatarLook &look);

}  // namespace kestrin::messaging
