#include "app/backend/files/file_size_text.h"

namespace kestrin::backend {

namespace {

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;
constexpr qint64 kGiB = 1024 * kMiB;

QString scaled(qint64 bytes, qint64 unit, bool oneDecimal, const char *suffix)
{
    return QString::number(double(bytes) / double(unit), 'f', oneDecimal ? 1 : 0) + QLatin1String(suffix);
}

}  // namespace

QString formatFileSize(std::optional<qint64> bytes)
{
    if (!bytes || *bytes < 1)
        return QStringLiteral("未知大小");
    const qint64 n = *bytes;
    if (n < kKiB)
        return QString::number(n) + QStringLiteral(" B");
    if (n < kMiB)
        return scaled(n, kKiB, n < 100 * kKiB, " KB");
    if (n < kGiB)
        return scaled(n, kMiB, n < 100 * kMiB, " MB");
    return scaled(n, kGiB, true, " GB");
}

}  // namespace kestrin::backend
