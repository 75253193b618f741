/*
 * Supplies the fonts, elided text, avatars and hover fade that painted rows share. For the fade,
 * an event filter on the viewport turns pointer events into row keys, a change of key restarts one
 * animation, its ticks repaint the viewport, and the rows ask for their strength while they are
 * painted. Rows are known by key and not by number, so a fade stays with its row when the list is
 * reordered. The helper objects are children of the view they serve.
 */
#include "app/message_centre/views/row_painting.h"

#include "app/message_centre/views/keyed_list_model.h"
#include "app/messaging/views/avatar_image_loads.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHoverEvent>
#include <QMouseEvent>

#include <algorithm>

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
    // This is the width of the text after shortening, which can be less than the rectangle's. The
    // painter keeps the new font and pen.
    return metrics.horizontalAdvance(shown);
}

RowAvatars::RowAvatars(QAbstractItemView *view)
    : QObject(view), m_view(view), m_loads(new messaging::AvatarImageLoads(this))
{
    m_loads->repaintOnChange(view->viewport());
}

void RowAvatars::request(const messaging::ImAvatarLook &look) const { m_loads->request(look); }

void RowAvatars::paint(QPainter &painter, const QRectF &rect, const messaging::ImAvatarLook &look) const
{
    m_loads->request(look);
    messaging::paintImAvatar(painter, rect, look);
}

RowHoverFade::RowHoverFade(QAbstractItemView *view)
    : QObject(view), m_view(view), m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(200);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] {
        if (m_view)
            m_view->viewport()->update();
    });
    view->viewport()->installEventFilter(this);
}

qreal RowHoverFade::amount(const QString &viewKey) const
{
    if (viewKey.isEmpty())
        return 0;
    // A stopped animation counts as finished: the current row is at 1 and the previous one at 0.
    const qreal t = m_animation->state() == QAbstractAnimation::Running ? m_animation->currentValue().toReal() : 1.0;
    if (viewKey == m_current)
        return t;
    // The row left behind sinks from the strength it had reached. If the pointer leaves it after
    // 100 of 200 ms, it starts at 0.5; 50 ms later t is 0.25, so it shows 0.375 and the new row
    // 0.25.
    if (viewKey == m_previous)
        return m_previousFrom * (1 - t);
    return 0;
}

void RowHoverFade::hover(const QString &viewKey)
{
    // One pointer movement can arrive as both a mouse and a hover event, and moves within a row
    // repeat its key; neither may restart the fade.
    if (viewKey == m_current)
        return;
    // This has to come before the assignments and the restart, because amount reads m_current and
    // the running animation.
    m_previousFrom = amount(m_current);
    m_previous = m_current;
    m_current = viewKey;
    // start() does nothing while the animation runs, so it is stopped first to begin again at 0.
    m_animation->stop();
    m_animation->start();
}

bool RowHoverFade::eventFilter(QObject *, QEvent *event)
{
    if (!m_view)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::HoverEnter: {
        const QPoint pos = event->type() == QEvent::MouseMove ? static_cast<QMouseEvent *>(event)->position().toPoint()
                                                              : static_cast<QHoverEvent *>(event)->position().toPoint();
        // Where there is no row the index is invalid and the key comes out empty, which fades the
        // last row out as leaving the view does.
        hover(m_view->indexAt(pos).data(kViewKeyRole).toString());
        break;
    }
    case QEvent::Leave:
    case QEvent::HoverLeave:
        hover(QString());
        break;
    default:
        break;
    }
    // The events are only watched; returning true would keep them from the view.
    return false;
}

QColor blendColour(const QColor &from, const QColor &to, qreal amount)
{
    const qreal a = std::clamp(amount, 0.0, 1.0);
    const auto mix = [a](float x, float y) { return x + (y - x) * a; };
    // Qt::transparent is black with alpha 0, and mixing from it would darken the colour halfway.
    // Taking the target's red, green and blue leaves alpha alone to change: #F0F4F9 at 0.5 is the
    // same colour at half opacity.
    QColor base = from.alpha() == 0 ? QColor(to.red(), to.green(), to.blue(), 0) : from;
    return QColor::fromRgbF(mix(base.redF(), to.redF()), mix(base.greenF(), to.greenF()), mix(base.blueF(), to.blueF()),
                            mix(base.alphaF(), to.alphaF()));
}

}  // namespace kestrin::message_centre
