#pragma once
// Small drawing steps the painted rows of the message centre share: text in a pixel size and
// weight, elided to a width, and avatars whose pictures load only for the rows being painted.

#include "app/messaging/views/im_avatar_painter.h"

#include <QColor>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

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
    // Only asks for the look's pictures (for rows whose painter draws the avatar itself).
    void request(const messaging::ImAvatarLook &look) const;

private:
    QPointer<QAbstractItemView> m_view;
    messaging::AvatarImageLoads *m_loads;
};

// The hover background of painted rows fades in and out over 200 ms: the row under the pointer
// (found by its view key) rises to 1, the one it left sinks to 0.
class RowHoverFade : public QObject {
    Q_OBJECT
public:
    explicit RowHoverFade(QAbstractItemView *view);
    // How far the row's hover background has faded in, 0 to 1.
    qreal amount(const QString &viewKey) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hover(const QString &viewKey);

    QPointer<QAbstractItemView> m_view;
    QVariantAnimation *m_animation;
    QString m_current;
    QString m_previous;
    qreal m_previousFrom = 0;
};

// from blended towards to by amount (0 to 1).
QColor blendColour(const QColor &from, const QColor &to, qreal amount);

}  // namespace kestrin::message_centre
