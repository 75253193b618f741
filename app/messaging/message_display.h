#pragma once
// Small readers and labels that every message screen shows the same way: time labels, avatar
// initials and colours, boolean flags of the backend, and the keys that tie a conversation and a
// session's caches together. The message centre, the conversation page and the AI assistant all
// use these, so their outputs agree everywhere.

#include "app/backend/json_readers.h"
#include "app/ui/format/zone_offsets.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace kestrin::messaging {

// A boolean as it is; anything else true only for the trimmed, lower-cased text "true" or "1".
bool readBoolFlag(const backend::Json &value);

// Milliseconds since the epoch of an ISO-8601 date or date-time text; 0 for none or unparsable.
qint64 epochMillisOf(const std::optional<QString> &text);
// A UTC date-time in local time; a local one as it is.
QDateTime toLocalTime(const QDateTime &dateTime);

// "-" below 1 ms; "HH:mm" for today, "昨天" for yesterday, "MM-dd" for any other day (the future
// and other years included). "Today" comes from the application clock.
QString formatConversationTime(qint64 epochMillis);
// Labels for a whole list: one reading of the clock's "today" and the held zone's offsets (of this
// thread), so each row costs no look-up of the local zone.
class ConversationTimeLabels
{
public:
    ConversationTimeLabels();
    QString operator()(qint64 epochMillis) const;

private:
    QDate m_today;
    const ui::ZoneOffsets &m_zone;
};
// "yyyy-MM-dd HH:mm" in local time; "未知时间" below 1 ms.
QString formatMessageTime(qint64 epochMillis);
// formatConversationTime of the parsed date-time; "-" for none or unparsable.
QString formatNoticeTime(const std::optional<QString> &text);
// Like formatNoticeTime, but an unparsable text is returned as it is.
QString formatDateTextLabel(const QString &text);

// The first user-perceived character of the trimmed name (an emoji stays whole); the fallback for
// a blank name.
QString avatarInitial(const QString &name, const QString &fallback = QStringLiteral("?"));
inline constexpr std::array<QRgb, 7> kAvatarPalette{0xFF1976D2, 0xFF388E3C, 0xFFF57C00, 0xFF7B1FA2,
                                                    0xFF0277BD, 0xFF546E7A, 0xFF5D4037};
// The first palette colour for a blank name; otherwise the sum of the name's UTF-16 code units
// modulo the palette size.
QColor avatarColorFor(const QString &name);

// channelType + ":" + channelId; "2:g1" for the group g1.
QString conversationKey(const QString &channelId, int channelType);
// The signed-in user's id + "|" + the session key: one user in one session and space.
QString messageCacheScopeKey(const QString &userId, const QString &sessionKey);

// Orders texts by their UTF-16 code units, never by locale.
inline bool codeUnitLess(const QString &a, const QString &b) { return QStringView(a).compare(QStringView(b)) < 0; }

}  // namespace kestrin::messaging
