/*
 * Draws a ring for known or unknown progress and derives the shared spinner angle from the clock.
 */
#include "app/messaging/views/progress_ring_painter.h"

#include <QDateTime>
#include <QPainter>

namespace kestrin::messaging {

void paintProgressRing(QPainter &painter, const QRectF &box, std::optional<qreal> progress, const ProgressRingLook &look,
                       int spinnerAngle)
{
    // A pen is centred on its path, so half the stroke is taken off each side to keep the ring
    // inside the box.
    const qreal inset = look.stroke / 2;
    const QRectF ring = box.adjusted(inset, inset, -inset, -inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (look.track.isValid() && look.track.alpha() > 0) {
        painter.setPen(QPen(look.track, look.stroke));
        painter.drawEllipse(ring);
    }
    QPen valuePen(look.value, look.stroke);
    valuePen.setCapStyle(Qt::RoundCap);
    painter.setPen(valuePen);
    if (progress) {
        // Qt counts arc angles in sixteenths of a degree, with negative spans running clockwise:
        // 0.25 gives -1440, a quarter turn from the top.
        const int span = qRound(-qBound(0.0, *progress, 1.0) * 360 * 16);
        painter.drawArc(ring, 90 * 16, span);
    } else {
        painter.drawArc(ring, (90 - spinnerAngle) * 16, -100 * 16);
    }
    painter.restore();
}

// One turn takes a second, so 250 ms past a full second gives 90 degrees.
int spinnerAngleNow() { return int((QDateTime::currentMSecsSinceEpoch() * 360 / 1000) % 360); }

}  // namespace kestrin::messaging
