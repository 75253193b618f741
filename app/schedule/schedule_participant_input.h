#pragma once
// One participant as the schedule editor edits it, and the role and response-status options a
// participant row offers (value and label, in the order shown).

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::schedule {

struct ScheduleParticipantInput {
    std::optional<qint64> userId;  // none until a member is picked
    QString name;
    QString role = QStringLiteral("ATTENDEE");             // "ATTENDEE", "OPTIONAL" or "OWNER"
    QString responseStatus = QStringLiteral("PENDING");    // "PENDING", "ACCEPTED" or "DECLINED"

    bool operator==(const ScheduleParticipantInput &) const = default;
};

struct ScheduleChoice {
    QString value;
    QString label;
};

inline const QList<ScheduleChoice> &scheduleParticipantRoles()
{
    static const QList<ScheduleChoice> roles{
        {QStringLiteral("ATTENDEE"), QStringLiteral("参与人")},
        {QStringLiteral("OPTIONAL"), QStringLiteral("可选参与人")},
        {QStringLiteral("OWNER"), QStringLiteral("负责人")},
    };
    return roles;
}

inline const QList<ScheduleChoice> &scheduleParticipantStatuses()
{
    static const QList<ScheduleChoice> statuses{
        {QStringLiteral("PENDING"), QStringLiteral("待响应")},
        {QStringLiteral("ACCEPTED"), QStringLiteral("已接受")},
        {QStringLiteral("DECLINED"), QStringLiteral("已拒绝")},
    };
    return statuses;
}

}  // namespace kestrin::schedule
