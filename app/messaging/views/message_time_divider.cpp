/*
 * Measures and paints the pill that carries a time label, for painters that draw it directly and
 * for the widget. The widget formats its label once, on construction, then uses the same two
 * functions for its size hint and its painting, so the space it asks for matches the pill it
 * draws.
 */
#include "app/messaging/views/message_time_divider.h"

#include "app/messaging/views/message_bubble_look.h"
#include "app/messaging/views/message_view_style.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kestrin::messaging {

namespace {

constexpr qreal kDividerFont = 11;
constexpr qreal kDividerPadH = 8;
constexpr qreal kDividerPadV = 3;
constexpr qreal kDividerMargin = 8;  // above and below the pill

}  // namespace

QSizeF messageTimeDividerPillSize(const QString &label)
{
    const QFontMetricsF metrics(style::messageViewFont(kDividerFont));
    // Rounding the text size up before adding the padding keeps fractional glyph widths from being
    // cut: an advance of 30.2 gives 31 + 2 * 8 = 47.
    return {std::ceil(metrics.horizontalAdvance(label)) + 2 * kDividerPadH, std::ceil(metrics.height()) + 2 * kDividerPadV};
}

void paintMessageTimeDivider(QPainter &painter, const QRectF &rect, const QString &label)
{
    QRectF pill(QPointF(), messageTimeDividerPillSize(label));
    pill.moveCenter(rect.center());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(style::kTimeDividerFill));
    // A radius of half the height turns the short sides into half circles.
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setFont(style::messageViewFont(kDividerFont));
    // The pen was switched off so the pill has no outline; text is drawn with the pen, so it must
    // be set again here.
    painter.setPen(QColor::fromRgba(style::kTimeDividerText));
    painter.drawText(pill, Qt::AlignCenter, label);
    painter.restore();
}

MessageTimeDivider::MessageTimeDivider(qint64 epochMillis, QWidget *parent)
    : QWidget(parent), m_label(formatMessageTimeLabel(epochMillis))
{
    setObjectName(QStringLiteral("conversation-time-divider"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MessageTimeDivider::sizeHint() const
{
    const QSizeF pill = messageTimeDividerPillSize(m_label);
    // The margin is added to the height alone; sideways the expanding policy gives the room and
    // painting centres the pill in it.
    return QSize(qCeil(pill.width()), qCeil(pill.height() + 2 * kDividerMargin));
}

void MessageTimeDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintMessageTimeDivider(painter, QRectF(rect()), m_label);
}

}  // namespace kestrin::messaging
