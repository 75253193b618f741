#pragma once
// In-app routes carried by notices and assistant cards: the old to-do form normalised, and the
// approval bucket and item a workflow route points at.

#include "app/ui/app_enums.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace kestrin::messaging {

struct WorkflowTarget {
    ui::ApprovalBucket bucket = ui::ApprovalBucket::todo;
    std::optional<qint64> taskId;
    std::optional<qint64> instanceId;

    bool operator==(const WorkflowTarget &) const = default;
};

// Trimmed; "/workflow/task/todo" (with or without a query) becomes "/workflow/todo".
QString normalizeNoticeRoute(const QString &route);
// The bucket of an exact workflow path or that path followed by "?"; none for anything else.
std::optional<ui::ApprovalBucket> pickApprovalBucket(const QString &route);
// The query value as an integer above 0; none when absent, blank or not such a number.
std::optional<qint64> readPositiveQueryInt(const QUrl &uri, const QString &key);
// The bucket with "taskId" and "instanceId" of the route; none for a route without a bucket.
std::optional<WorkflowTarget> workflowTargetOf(const QString &route);
// "/im" or "/im?…": a route back into the message centre.
bool isMessageCentreRoute(const QString &normalizedRoute);

}  // namespace kestrin::messaging
