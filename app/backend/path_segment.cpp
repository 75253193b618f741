#include "app/backend/path_segment.h"

#include "app/backend/app_errors.h"

#include <QUrl>

namespace kestrin::backend {

QString pathSegment(const QString &value)
{
    if (!value.isEmpty() && value.count(QLatin1Char('.')) == value.size())
        throw ArgumentError(QStringLiteral("请求路径参数无效"));
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace kestrin::backend
