#include "app/messaging/views/pending_attachment.h"

namespace kestrin::messaging {

namespace {

constexpr qint64 kKilobyte = 1024;
constexpr qint64 kMegabyte = 1024 * 1024;

// bytes / unit with the given decimals (0 or 1), halves away from zero, as fixed-point text.
QString scaledSize(qint64 bytes, qint64 unit, int decimals)
{
    const qint64 scale = decimals == 1 ? 10 : 1;
    const qint64 magnitude = (qAbs(bytes) * scale * 2 + unit) / (2 * unit);  // integer rounding, no float error
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    if (decimals == 0)
        return sign + QString::number(magnitude);
    return sign + QString::number(magnitude / 10) + QLatin1Char('.') + QString::number(magnitude % 10);
}

}  // namespace

QString formatPendingAttachmentSize(qint64 bytes)
{
    if (bytes < kKilobyte)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < kMegabyte)
        return scaledSize(bytes, kKilobyte, bytes < 100 * kKilobyte ? 1 : 0) + QStringLiteral(" KB");
    return scaledSize(bytes, kMegabyte, bytes < 100 * kMegabyte ? 1 : 0) + QStringLiteral(" MB");
}

}  // namespace kestrin::messaging
