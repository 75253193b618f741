/*
 * Turns notice and friend request values into the words, time and tint that the detail shows. The
 * functions share no state and work from their arguments alone, so they can be called in any
 * order. Link kinds are trimmed and upper-cased before they are compared, while friend request
 * statuses must match exactly. Each chain of comparisons ends in a fallback, so an unknown value
 * still gets a text or tint.
 */
#include "app/message_centre/views/notice_detail_texts.h"

#include "app/ui/format/date_format.h"

namespace kestrin::message_centre {

QString formatNoticeDetailTime(const std::optional<QString> &value, const QString &listTimeLabel)
{
    if (!value)
        return listTimeLabel;
    const std::optional<QDateTime> parsed = ui::parseDateTimeText(value->trimmed());
    if (!parsed)
        return listTimeLabel;
    // toString prints the clock of the value's own time zone, so a UTC or offset time is converted
    // first: 01:05 UTC reads 09:05 on a machine at UTC+8.
    const QDateTime local = parsed->timeSpec() == Qt::LocalTime ? *parsed : parsed->toLocalTime();
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

bool noticeHasOpenTarget(const NoticeItem &notice)
{
    // A blank link type passes this first test; the link value then decides, and an absent one
    // counts as blank.
    return notice.linkType.trimmed().toUpper() != QLatin1String("NONE")
           && !notice.linkValue.value_or(QString()).trimmed().isEmpty();
}

QString noticeActionLabel(const NoticeItem &notice, bool friendRequestNotice)
{
    if (friendRequestNotice)
        return QStringLiteral("查看全部好友申请");
    const QString kind = notice.linkType.trimmed().toUpper();
    if (kind == QLatin1String("URL"))
        return QStringLiteral("打开链接");
    if (kind == QLatin1String("ROUTE"))
        return QStringLiteral("打开通知入口");
    return QStringLiteral("查看详情");
}

QString noticeDetailContent(const NoticeItem &notice)
{
    // Content of nothing but whitespace counts as empty, and the fallback body is returned
    // untrimmed.
    const QString content = notice.content.trimmed();
    return content.isEmpty() ? notice.body : content;
}

QString friendRequestStatusLabel(const QString &status, bool outgoing)
{
    if (status == QLatin1String("ACCEPTED"))
        return outgoing ? QStringLiteral("已通过") : QStringLiteral("已同意");
    if (status == QLatin1String("REJECTED"))
        return outgoing ? QStringLiteral("已被拒绝") : QStringLiteral("已拒绝");
    if (status == QLatin1String("CANCELED"))
        return outgoing ? QStringLiteral("已撤销") : QStringLiteral("对方已撤销");
    if (status == QLatin1String("DELETED"))
        return QStringLiteral("好友已删除");
    // Unknown statuses read as pending. A new status needs its own branch here, in
    // friendRequestStatusText and in friendRequestTint, or the three will present it as an open
    // request.
    return outgoing ? QStringLiteral("等待对方处理") : QStringLiteral("待处理");
}

QString friendRequestStatusText(const QString &status, bool outgoing)
{
    if (status == QLatin1String("ACCEPTED"))
        return outgoing ? QStringLiteral("对方已经同意该好友申请。") : QStringLiteral("你已经同意该好友申请。");
    if (status == QLatin1String("REJECTED"))
        return outgoing ? QStringLiteral("对方未通过该好友申请。") : QStringLiteral("你已经拒绝该好友申请。");
    if (status == QLatin1String("CANCELED"))
        return outgoing ? QStringLiteral("该好友申请已经撤销。") : QStringLiteral("对方已撤销该申请，无需再处理。");
    if (status == QLatin1String("DELETED"))
        return QStringLiteral("当前好友关系已经解除。");
    return outgoing ? QStringLiteral("申请已发送，正在等待对方处理。") : QStringLiteral("你可以在这里直接同意或拒绝该申请。");
}

FriendRequestTint friendRequestTint(const QString &status)
{
    if (status == QLatin1String("ACCEPTED"))
        return FriendRequestTint::accepted;
    if (status == QLatin1String("REJECTED"))
        return FriendRequestTint::rejected;
    if (status == QLatin1String("CANCELED") || status == QLatin1String("DELETED"))
        return FriendRequestTint::closed;
    return FriendRequestTint::open;
}

}  // namespace kestrin::message_centre
