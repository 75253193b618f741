#include "app/frame/sidebar/sidebar_icons.h"

#include "app/ui/icons/painted_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kestrin::frame {

SidebarIcon sectionIcon(ui::AppShellTab tab)
{
    switch (tab) {
    case ui::AppShellTab::workbench:
        return SidebarIcon::dashboard;
    case ui::AppShellTab::message:
        return SidebarIcon::chat;
    case ui::AppShellTab::business:
        return SidebarIcon::business;
    case ui::AppShellTab::approval:
        return SidebarIcon::factCheck;
    case ui::AppShellTab::finance:
        return SidebarIcon::wallet;
    case ui::AppShellTab::mine:
        return SidebarIcon::person;
    }
    return SidebarIcon::dashboard;
}

namespace {

// Every icon is drawn on a 24 x 24 grid and scaled to the target rectangle.
void paintOnGrid(QPainter &p, SidebarIcon icon)
{
    switch (icon) {
    case SidebarIcon::dashboard:
        p.drawRoundedRect(QRectF(3.5, 3.5, 7, 9), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13.5, 3.5, 7, 5.5), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13.5, 11.5, 7, 9), 1.5, 1.5);
        p.drawRoundedRect(QRectF(3.5, 15, 7, 5.5), 1.5, 1.5);
        break;
    case SidebarIcon::chat: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 4, 18, 13), 4.5, 4.5);
        QPainterPath tail;
        tail.moveTo(7.5, 16);
        tail.lineTo(6.5, 21);
        tail.lineTo(12.5, 16.5);
        tail.closeSubpath();
        p.drawPath(bubble.united(tail));
        p.drawLine(QPointF(8, 10.5), QPointF(16, 10.5));
        break;
    }
    case SidebarIcon::business: {
        p.drawRoundedRect(QRectF(3, 7.5, 18, 12.5), 2, 2);
        QPainterPath handle;
        handle.moveTo(9, 7.5);
        handle.lineTo(9, 5.5);
        handle.quadTo(9, 4, 10.5, 4);
        handle.lineTo(13.5, 4);
        handle.quadTo(15, 4, 15, 5.5);
        handle.lineTo(15, 7.5);
        p.drawPath(handle);
        p.drawLine(QPointF(3, 13), QPointF(10, 13));
        p.drawLine(QPointF(14, 13), QPointF(21, 13));
        p.drawRect(QRectF(10, 11.5, 4, 3));
        break;
    }
    case SidebarIcon::factCheck:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawLine(QPointF(6.5, 9.5), QPointF(10.5, 9.5));
        p.drawLine(QPointF(6.5, 14.5), QPointF(10.5, 14.5));
        p.drawPolyline(QPolygonF({QPointF(12.8, 9.6), QPointF(14.6, 11.4), QPointF(18, 8)}));
        p.drawPolyline(QPolygonF({QPointF(12.8, 14.6), QPointF(14.6, 16.4), QPointF(18, 13)}));
        break;
    case SidebarIcon::wallet: {
        p.drawRoundedRect(QRectF(3, 6.5, 18, 13.5), 2.5, 2.5);
        QPainterPath flap;
        flap.moveTo(5, 6.5);
        flap.lineTo(15.5, 3.5);
        flap.quadTo(17, 3.2, 17, 4.8);
        flap.lineTo(17, 6.5);
        p.drawPath(flap);
        p.drawRoundedRect(QRectF(14, 10.5, 7, 5.5), 1.5, 1.5);
        const QPen pen = p.pen();
        p.setBrush(pen.color());
        p.drawEllipse(QPointF(17, 13.25), 0.9, 0.9);
        p.setBrush(Qt::NoBrush);
        break;
    }
    case SidebarIcon::person: {
        p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
        QPainterPath body;
        body.moveTo(4.5, 20);
        body.cubicTo(4.5, 16, 8, 14.2, 12, 14.2);
        body.cubicTo(16, 14.2, 19.5, 16, 19.5, 20);
        p.drawPath(body);
        break;
    }
    case SidebarIcon::switchSpace:
        p.drawLine(QPointF(4, 8), QPointF(19, 8));
        p.drawPolyline(QPolygonF({QPointF(15.5, 4.5), QPointF(19, 8), QPointF(15.5, 11.5)}));
        p.drawLine(QPointF(20, 16), QPointF(5, 16));
        p.drawPolyline(QPolygonF({QPointF(8.5, 12.5), QPointF(5, 16), QPointF(8.5, 19.5)}));
        break;
    case SidebarIcon::logout:
        p.drawPolyline(QPolygonF({QPointF(11, 4), QPointF(5.5, 4), QPointF(5.5, 20), QPointF(11, 20)}));
        p.drawLine(QPointF(10, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF({QPointF(16.5, 8.5), QPointF(20, 12), QPointF(16.5, 15.5)}));
        break;
    case SidebarIcon::more: {
        const QPen pen = p.pen();
        p.setPen(Qt::NoPen);
        p.setBrush(pen.color());
        for (qreal y : {5.5, 12.0, 18.5})
            p.drawEllipse(QPointF(12, y), 1.8, 1.8);
        p.setBrush(Qt::NoBrush);
        p.setPen(pen);
        break;
    }
    }
}

}  // namespace

void paintSidebarIcon(QPainter &painter, SidebarIcon icon, const QRectF &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / 24.0, rect.height() / 24.0);
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    paintOnGrid(painter, icon);
    painter.restore();
}

QIcon sidebarIcon(SidebarIcon icon, const QColor &color, int size)
{
    return ui::paintedIcon(size, [icon, color](QPainter &painter, qreal s) {
        paintSidebarIcon(painter, icon, QRectF(0, 0, s, s), color);
    });
}

}  // namespace kestrin::frame
