#include "app/messaging/message_display.h"

#include "app/messaging/trimmed_text.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <QTextBoundaryFinder>

#include <charconv>
#include <iterator>

namespace kestrin::messaging {

bool readBoolFlag(const backend::Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    const QString text = trimmedText(value).toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

QDateTime toLocalTime(const QDateTime &dateTime)
{
    return dateTime.timeSpec() == Qt::LocalTime ? dateTime : dateTime.toLocalTime();
}

qint64 epochMillisOf(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    const std::optional<QDateTime> parsed = ui::parseDateTimeText(*text);
    if (!parsed)
        return 0;
    return toLocalTime(*parsed).toMSecsSinceEpoch();
}

QString formatConversationTime(qint64 epochMillis) { return ConversationTimeLabels()(epochMillis); }

ConversationTimeLabels::ConversationTimeLabels()
    : m_today(ui::currentDateTime().toLocalTime().date()), m_zone(ui::heldZoneOffsets())
{
}

QString ConversationTimeLabels::operator()(qint64 epochMillis) const
{
    if (epochMillis < 1)
        return QStringLiteral("-");
    const QDateTime at = m_zone.atInstant(epochMillis);
    const QDate date = at.date();
    if (!date.isValid())
        return QString();
    const qint64 days = date.daysTo(m_today);
    // Two digits each, built directly: a list of thousands of rows labels each one.
    const auto twoDigits = [](int a, int b, char16_t separator) {
        const char16_t text[5] = {char16_t(u'0' + a / 10), char16_t(u'0' + a % 10), separator,
                                  char16_t(u'0' + b / 10), char16_t(u'0' + b % 10)};
        return QString(reinterpret_cast<const QChar *>(text), 5);
    };
    if (days == 0) {
        const QTime time = at.time();
        return twoDigits(time.hour(), time.minute(), u':');
    }
    if (days == 1)
        return QStringLiteral("昨天");
    return twoDigits(date.month(), date.day(), u'-');
}

QString formatMessageTime(qint64 epochMillis)
{
    if (epochMillis < 1)
        return QStringLiteral("未知时间");
    return QDateTime::fromMSecsSinceEpoch(epochMillis, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString formatNoticeTime(const std::optional<QString> &text)
{
    if (!text)
        return QStringLiteral("-");
    const std::optional<QDateTime> parsed = ui::parseDateTimeText(*text);
    if (!parsed)
        return QStringLiteral("-");
    return formatConversationTime(toLocalTime(*parsed).toMSecsSinceEpoch());
}

QString formatDateTextLabel(const QString &text)
{
    const std::optional<QDateTime> parsed = ui::parseDateTimeText(text);
    if (!parsed)
        return text;
    return formatConversationTime(toLocalTime(*parsed).toMSecsSinceEpoch());
}

namespace {

// A character that joins nothing before or after it into one grapheme: printable ASCII or a common
// CJK ideograph.
bool standsAlone(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x20 && u < 0x7F) || (u >= 0x4E00 && u <= 0x9FFF);
}

}  // namespace

QString avatarInitial(const QString &name, const QString &fallback)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return fallback;
    // Lists show thousands of names: the common case needs no boundary finder.
    if (standsAlone(trimmed[0]) && (trimmed.size() == 1 || standsAlone(trimmed[1])))
        return trimmed.left(1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1);
}

QColor avatarColorFor(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QColor::fromRgba(kAvatarPalette[0]);
    quint64 sum = 0;
    for (const QChar unit : name)
        sum += unit.unicode();
    return QColor::fromRgba(kAvatarPalette[sum % kAvatarPalette.size()]);
}

QString conversationKey(const QString &channelId, int channelType)
{
    // One text per key: lists key thousands of conversations.
    char type[16];
    const char *typeEnd = std::to_chars(std::begin(type), std::end(type), channelType).ptr;
    QString key;
    key.reserve((typeEnd - type) + 1 + channelId.size());
    key.append(QLatin1String(type, typeEnd));
    key.append(QLatin1Char(':'));
    key.append(channelId);
    return key;
}

QString messageCacheScopeKey(const QString &userId, const QString &sessionKey)
{
    return userId + QLatin1Char('|') + sessionKey;
}

}  // namespace kestrin::messaging
