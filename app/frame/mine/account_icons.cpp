#include "app/frame/mine/account_icons.h"

#include "app/ui/icons/painted_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrin::frame {

namespace {

void bellBody(QPainter &p)
{
    QPainterPath bell;
    bell.moveTo(6, 17);
    bell.lineTo(6, 11);
    bell.cubicTo(6, 7.2, 8.6, 4.8, 12, 4.8);
    bell.cubicTo(15.4, 4.8, 18, 7.2, 18, 11);
    bell.lineTo(18, 17);
    bell.lineTo(19.5, 18.5);
    bell.lineTo(4.5, 18.5);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawArc(QRectF(10, 18.5, 4, 3), 180 * 16, 180 * 16);
    p.drawLine(QPointF(12, 3), QPointF(12, 4.8));
}

void paintGlyph(QPainter &p, AccountGlyph glyph, const QColor &color)
{
    const QPen line(color, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case AccountGlyph::checkCircle: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath tick;
        tick.moveTo(7.5, 12.3);
        tick.lineTo(10.7, 15.3);
        tick.lineTo(16.5, 9.2);
        p.drawPath(tick);
        break;
    }
    case AccountGlyph::office:
        p.drawRect(QRectF(5, 4, 9, 16));
        p.drawRect(QRectF(14, 9, 5, 11));
        for (qreal y : {7.5, 11.0, 14.5}) {
            p.drawPoint(QPointF(8, y));
            p.drawPoint(QPointF(11, y));
        }
        p.drawLine(QPointF(3, 20), QPointF(21, 20));
        break;
    case AccountGlyph::person:
        p.drawEllipse(QRectF(8, 3.5, 8, 8));
        p.drawArc(QRectF(4.5, 13.5, 15, 14), 20 * 16, 140 * 16);
        break;
    case AccountGlyph::swap:
        p.drawLine(QPointF(5, 8), QPointF(19, 8));
        p.drawLine(QPointF(19, 8), QPointF(15.5, 4.5));
        p.drawLine(QPointF(19, 16), QPointF(5, 16));
        p.drawLine(QPointF(5, 16), QPointF(8.5, 19.5));
        break;
    case AccountGlyph::book:
        p.drawRoundedRect(QRectF(5, 3.5, 14, 17), 1.5, 1.5);
        p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 20.5));
        p.drawLine(QPointF(11, 8), QPointF(16, 8));
        break;
    case AccountGlyph::wallet:
        p.drawRoundedRect(QRectF(3.5, 6, 17, 13), 2, 2);
        p.drawLine(QPointF(5.5, 6), QPointF(15, 3.5));
        p.drawRoundedRect(QRectF(14, 10.5, 6.5, 4), 1, 1);
        break;
    case AccountGlyph::bell:
        bellBody(p);
        break;
    case AccountGlyph::info:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 7.8), 1.2, 1.2);
        break;
    case AccountGlyph::chevronRight:
        p.drawLine(QPointF(9.5, 6), QPointF(15.5, 12));
        p.drawLine(QPointF(15.5, 12), QPointF(9.5, 18));
        break;
    case AccountGlyph::logout:
        p.drawLine(QPointF(10, 4), QPointF(5, 4));
        p.drawLine(QPointF(5, 4), QPointF(5, 20));
        p.drawLine(QPointF(5, 20), QPointF(10, 20));
        p.drawLine(QPointF(10, 12), QPointF(20, 12));
        p.drawLine(QPointF(20, 12), QPointF(16, 8));
        p.drawLine(QPointF(20, 12), QPointF(16, 16));
        break;
    case AccountGlyph::notificationsActive:
        bellBody(p);
        p.drawArc(QRectF(1, 4, 6, 10), 100 * 16, 80 * 16);
        p.drawArc(QRectF(17, 4, 6, 10), 0, 80 * 16);
        break;
    case AccountGlyph::notificationsOff:
        bellBody(p);
        p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        break;
    case AccountGlyph::notificationsOutlined:
        bellBody(p);
        break;
    case AccountGlyph::approval:
        p.drawRoundedRect(QRectF(5, 4, 14, 17), 2, 2);
        p.drawRect(QRectF(9, 2.5, 6, 3));
        p.drawLine(QPointF(8.5, 13), QPointF(11, 15.5));
        p.drawLine(QPointF(11, 15.5), QPointF(15.5, 10.5));
        break;
    case AccountGlyph::chatBubble: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3.5, 4.5, 17, 12), 3, 3);
        p.drawPath(bubble);
        p.drawLine(QPointF(8, 16.5), QPointF(7, 20.5));
        p.drawLine(QPointF(7, 20.5), QPointF(12, 16.5));
        break;
    }
    case AccountGlyph::settings:
        p.drawEllipse(QPointF(12, 12), 3, 3);
        p.drawEllipse(QPointF(12, 12), 7.5, 7.5);
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -7.5), QPointF(0, -9.5));
            p.restore();
        }
        break;
    }
}

}  // namespace

QPixmap accountGlyphPixmap(AccountGlyph glyph, const QColor &color, int size, qreal devicePixelRatio)
{
    return ui::paintedPixmap(size, devicePixelRatio, [glyph, color](QPainter &p, qreal s) {
        p.scale(s / 24.0, s / 24.0);
        paintGlyph(p, glyph, color);
    });
}

QIcon accountGlyphIcon(AccountGlyph glyph, const QColor &color, int size)
{
    return ui::paintedIcon(size, [glyph, color](QPainter &p, qreal s) {
        p.scale(s / 24.0, s / 24.0);
        paintGlyph(p, glyph, color);
    });
}

}  // namespace kestrin::frame
