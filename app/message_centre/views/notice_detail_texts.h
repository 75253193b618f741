#pragma once
// The texts of a notice's detail: its times, the open button's label and the friend request's
// status label and explanation as the detail words them.

#include "app/message_centre/centre_view_records.h"

#include <QString>

#include <optional>

namespace kestrin::message_centre {

// "2026-03-01 09:05" in local time; the list's time label when the value is absent or no date-time.
QString formatNoticeDetailTime(const std::optional<QString> &value, const QString &listTimeLabel);

// Whether the notice has a target to open: a link kind other than "NONE" and a non-blank target.
bool noticeHasOpenTarget(const NoticeItem &notice);
QString noticeActionLabel(const NoticeItem &notice, bool friendRequestNotice);

// The detail's notice text: the trimmed content, else the summary.
QString noticeDetailContent(const NoticeItem &notice);

// Chip label and explanation of a request's status, worded for who sent it.
QString friendRequestStatusLabel(const QString &status, bool outgoing);
QString friendRequestStatusText(const QString &status, bool outgoing);

enum class FriendRequestTint { accepted, rejected, closed, open };
FriendRequestTint friendRequestTint(const QString &status);

}  // namespace kestrin::message_centre
