#include "app/message_centre/views/row_painting.h"

#include "app/messaging/views/avatar_image_loads.h"

#include <QAbstractItemView>
#include <QFontMetricsF>

namespace kestrin::message_centre {

QFont rowFont(const QFont &base, int pixelSize, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

qreal drawElidedText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                     const QColor &colour, Qt::Alignment alignment)
{
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, int(alignment) | Qt::TextSingleLine, shown);
    return metrics.horizontalAdvance(shown);
}

RowAvatars::RowAvatars(QAbstractItemView *view)
    : QObject(view), m_view(view), m_loads(new messaging::AvatarImageLoads(this))
{
    connect(m_loads, &messaging::AvatarImageLoads::pictureSettled, this, [this](const QString &, bool loaded) {
        if (loaded && m_view)
            m_view->viewport()->update();
    });
}

void RowAvatars::paint(QPainter &painter, const QRectF &rect, const messaging::ImAvatarLook &look) const
{
    m_loads->request(look);
    messaging::paintImAvatar(painter, rect, look);
}

}  // namespace kestrin::message_centre
