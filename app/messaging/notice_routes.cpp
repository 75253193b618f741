#include "app/messaging/notice_routes.h"

#include <QUrlQuery>

namespace kestrin::messaging {

namespace {

bool isPathOrQuery(const QString &route, const QString &path)
{
    return route == path || route.startsWith(path + QLatin1Char('?'));
}

}  // namespace

QString normalizeNoticeRoute(const QString &route)
{
    const QString trimmed = route.trimmed();
    const QString old = QStringLiteral("/workflow/task/todo");
    if (trimmed == old)
        return QStringLiteral("/workflow/todo");
    if (trimmed.startsWith(old + QLatin1Char('?')))
        return QStringLiteral("/workflow/todo") + trimmed.mid(old.size());
    return trimmed;
}

std::optional<ui::ApprovalBucket> pickApprovalBucket(const QString &route)
{
    const QString trimmed = route.trimmed();
    if (!trimmed.startsWith(QLatin1String("/workflow/")))
        return std::nullopt;
    const QString normalized = normalizeNoticeRoute(trimmed);
    const std::pair<const char *, ui::ApprovalBucket> rows[] = {
        {"/workflow/todo", ui::ApprovalBucket::todo},       {"/workflow/approve", ui::ApprovalBucket::todo},
        {"/workflow/done", ui::ApprovalBucket::done},       {"/workflow/initiated", ui::ApprovalBucket::initiated},
        {"/workflow/cc", ui::ApprovalBucket::cc},
    };
    for (const auto &[path, bucket] : rows)
        if (isPathOrQuery(normalized, QString::fromLatin1(path)))
            return bucket;
    return std::nullopt;
}

std::optional<qint64> readPositiveQueryInt(const QUrl &uri, const QString &key)
{
    const QUrlQuery query(uri);
    if (!query.hasQueryItem(key))
        return std::nullopt;
    bool ok = false;
    const qint64 value = query.queryItemValue(key, QUrl::FullyDecoded).trimmed().toLongLong(&ok);
    return ok && value > 0 ? std::optional(value) : std::nullopt;
}

std::optional<WorkflowTarget> workflowTargetOf(const QString &route)
{
    const QString trimmed = normalizeNoticeRoute(route);
    const std::optional<ui::ApprovalBucket> bucket = pickApprovalBucket(trimmed);
    if (!bucket)
        return std::nullopt;
    WorkflowTarget target{*bucket, std::nullopt, std::nullopt};
    const QUrl uri(trimmed, QUrl::StrictMode);
    if (uri.isValid()) {
        target.taskId = readPositiveQueryInt(uri, QStringLiteral("taskId"));
        target.instanceId = readPositiveQueryInt(uri, QStringLiteral("instanceId"));
    }
    return target;
}

bool isMessageCentreRoute(const QString &normalizedRoute)
{
    return isPathOrQuery(normalizedRoute, QStringLiteral("/im"));
}

}  // namespace kestrin::messaging
