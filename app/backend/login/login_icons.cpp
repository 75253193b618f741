#include "app/backend/login/login_icons.h"

#include "app/ui/icons/painted_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kestrin::backend {

namespace {

void paintGlyph(QPainter &p, LoginGlyph glyph, const QColor &color)
{
    p.setPen(QPen(color, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case LoginGlyph::server:
        p.drawRoundedRect(QRectF(4, 4, 16, 7), 2, 2);
        p.drawRoundedRect(QRectF(4, 13, 16, 7), 2, 2);
        p.drawPoint(QPointF(7.5, 7.5));
        p.drawPoint(QPointF(7.5, 16.5));
        break;
    case LoginGlyph::phone:
        p.drawRoundedRect(QRectF(7, 3, 10, 18), 2.2, 2.2);
        p.drawLine(QPointF(10.5, 17.8), QPointF(13.5, 17.8));
        break;
    case LoginGlyph::lock:
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        p.drawArc(QRectF(8, 4, 8, 11), 0, 180 * 16);
        p.drawLine(QPointF(8, 9.5), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 9.5), QPointF(16, 10.5));
        p.drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
        break;
    case LoginGlyph::eyeOpen:
    case LoginGlyph::eyeClosed: {
        QPainterPath eye;
        eye.moveTo(2.5, 12);
        eye.cubicTo(6, 5.5, 18, 5.5, 21.5, 12);
        eye.cubicTo(18, 18.5, 6, 18.5, 2.5, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (glyph == LoginGlyph::eyeClosed)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    case LoginGlyph::back:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawLine(QPointF(5, 12), QPointF(11, 6));
        p.drawLine(QPointF(5, 12), QPointF(11, 18));
        break;
    case LoginGlyph::error:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 16.5), 1.2, 1.2);
        break;
    }
}

}  // namespace

QIcon loginGlyphIcon(LoginGlyph glyph, const QColor &color, int size)
{
    return ui::paintedIcon(size, [glyph, color](QPainter &p, qreal s) {
        p.scale(s / 24.0, s / 24.0);
        paintGlyph(p, glyph, color);
    });
}

}  // namespace kestrin::backend
