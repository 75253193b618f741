// A thin progress ring drawn with a painter: a track and either an arc of the value (0..1) or,
// without a value, a quarter arc turned by the spinner angle.
#pragma once

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

namespace kestrin::messaging {

struct ProgressRingLook {
    QColor track;
    QColor value;
    qreal stroke = 2;
};

void paintProgressRing(QPainter &painter, const QRectF &box, std::optional<qreal> progress, const ProgressRingLook &look,
                       int spinnerAngle);

// The spinner angle now, so every indeterminate ring turns at one pace without a timer of its own.
int spinnerAngleNow();

}  // namespace kestrin::messaging
