#pragma once
// Small drawing steps the painted rows of the message centre share: text in a pixel size and
// weight, elided to a width, and avatars whose pictures load only for the rows being painted.

#include "app/messaging/views/im_avatar_painter.h"

#include <QColor>
#include <QObject>
#include <QPainter>
#include <QPointer>

class QAbstractItemView;

namespace kestrin::messaging {
class AvatarImageLoads;
}

namespace kestrin::message_centre {

QFont rowFont(const QFont &base, int pixelSize, QFont::Weight weight = QFont::Normal);

// Draws text on one line in the rect, cut with an ellipsis; returns the width drawn.
qreal drawElidedText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                     const QColor &colour, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// Paints avatars for a list and asks the shared image cache for their pictures as rows are painted,
// repainting the list's viewport when one arrives: rows off screen load nothing.
class RowAvatars : public QObject {
    Q_OBJECT
public:
    explicit RowAvatars(QAbstractItemView *view);
    void paint(QPainter &painter, const QRectF &rect, const messaging::ImAvatarLook &look) const;

private:
    QPointer<QAbstractItemView> m_view;
    messaging::AvatarImageLoads *m_loads;
};

}  // namespace kestrin::message_centre
