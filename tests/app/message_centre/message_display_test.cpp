// The shared message labels and keys: time labels against a pinned clock, avatar initials and
// colours, backend flags and timestamps.
#include "app/messaging/message_content.h"
#include "app/messaging/message_display.h"
#include "app/ui/format/clock.h"

#include <gtest/gtest.h>

using namespace kestrin::messaging;
using kestrin::backend::Json;

namespace {

qint64 localMillis(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toMSecsSinceEpoch();
}

}  // namespace

TEST(MessageDisplayTest, ConversationTimeLabelsCountCalendarDays)
{
    const kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 3, 10), QTime(0, 30), Qt::LocalTime));
    struct Case {
        qint64 millis;
        const char *label;
    };
    const Case cases[] = {
        {0, "-"},
        {-5, "-"},
        {localMillis(2026, 3, 10, 9, 5), "09:05"},
        {localMillis(2026, 3, 10, 23, 59), "23:59"},
        {localMillis(2026, 3, 9, 23, 59), "昨天"},
        {localMillis(2026, 3, 9, 0, 0), "昨天"},
        {localMillis(2026, 3, 8, 12, 0), "03-08"},
        {localMillis(2026, 3, 11, 8, 0), "03-11"},
        {localMillis(2025, 3, 10, 8, 0), "03-10"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatConversationTime(c.millis), QString::fromUtf8(c.label)) << c.millis;
}

TEST(MessageDisplayTest, NoticeAndDateTextLabels)
{
    const kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime));
    EXPECT_EQ(formatNoticeTime(std::nullopt), QStringLiteral("-"));
    EXPECT_EQ(formatNoticeTime(QStringLiteral("garbage")), QStringLiteral("-"));
    EXPECT_EQ(formatNoticeTime(QStringLiteral("2026-03-10 08:07:00")), QStringLiteral("08:07"));
    EXPECT_EQ(formatNoticeTime(QStringLiteral("2026-03-09T08:07:00")), QStringLiteral("昨天"));
    EXPECT_EQ(formatDateTextLabel(QStringLiteral("下周一")), QStringLiteral("下周一"));
    EXPECT_EQ(formatDateTextLabel(QStringLiteral("2026-01-02")), QStringLiteral("01-02"));
    EXPECT_EQ(epochMillisOf(std::nullopt), 0);
    EXPECT_EQ(epochMillisOf(QStringLiteral("x")), 0);
    EXPECT_EQ(epochMillisOf(QStringLiteral("1970-01-01T00:00:01Z")), 1000);
    EXPECT_EQ(epochMillisOf(QStringLiteral("2026-03-10 09:05:00")), localMillis(2026, 3, 10, 9, 5));
}

TEST(MessageDisplayTest, TimestampsAndFlags)
{
    EXPECT_EQ(readTimestampMillis(Json(1700000000)), 1700000000000);
    EXPECT_EQ(readTimestampMillis(Json(1700000000000)), 1700000000000);
    EXPECT_EQ(readTimestampMillis(Json(1000000000000)), 1000000000000000);
    EXPECT_EQ(readTimestampMillis(Json("1700000000")), 1700000000000);
    EXPECT_EQ(readTimestampMillis(Json(0)), 0);
    EXPECT_EQ(readTimestampMillis(Json(-3)), 0);
    EXPECT_EQ(readTimestampMillis(Json()), 0);

    for (const Json &yes : {Json(true), Json("1"), Json("true"), Json(" TRUE "), Json(1)})
        EXPECT_TRUE(readBoolFlag(yes)) << yes.dump();
    for (const Json &no : {Json(false), Json("0"), Json("yes"), Json(), Json(2), Json("")})
        EXPECT_FALSE(readBoolFlag(no)) << no.dump();
}

TEST(MessageDisplayTest, AvatarInitialsAndColours)
{
    EXPECT_EQ(avatarInitial(QStringLiteral("   ")), QStringLiteral("?"));
    EXPECT_EQ(avatarInitial(QString(), QStringLiteral("群")), QStringLiteral("群"));
    EXPECT_EQ(avatarInitial(QStringLiteral("  张三")), QStringLiteral("张"));
    // A flag (two regional indicators) and a family emoji (joined by ZWJ) stay whole.
    EXPECT_EQ(avatarInitial(QStringLiteral("🇨🇳中国")), QStringLiteral("🇨🇳"));
    EXPECT_EQ(avatarInitial(QStringLiteral("👨‍👩‍👧 home")), QStringLiteral("👨‍👩‍👧"));
    EXPECT_EQ(avatarInitial(QStringLiteral("e\u0301clair")), QStringLiteral("e\u0301"));

    EXPECT_EQ(avatarColorFor(QString()), QColor(QStringLiteral("#1976D2")));
    EXPECT_EQ(avatarColorFor(QStringLiteral("  ")), QColor(QStringLiteral("#1976D2")));
    EXPECT_EQ(avatarColorFor(QStringLiteral("ab")), QColor(QStringLiteral("#5D4037")));
    // The untrimmed name counts: a blank (32) moves "ab" from index 6 to (195 + 32) mod 7 = 3.
    EXPECT_EQ(avatarColorFor(QStringLiteral("ab ")), QColor(QStringLiteral("#7B1FA2")));
}

TEST(MessageDisplayTest, KeysAndCodeUnitOrder)
{
    EXPECT_EQ(conversationKey(QStringLiteral("g1"), 2), QStringLiteral("2:g1"));
    EXPECT_EQ(messageCacheScopeKey(QStringLiteral("7"), QStringLiteral("1|https://x|abc|t")),
              QStringLiteral("7|1|https://x|abc|t"));
    // U+6700 (最) before U+672A (未); uppercase before lowercase.
    EXPECT_TRUE(codeUnitLess(QStringLiteral("最近联系"), QStringLiteral("未分配部门")));
    EXPECT_TRUE(codeUnitLess(QStringLiteral("Z"), QStringLiteral("a")));
    EXPECT_FALSE(codeUnitLess(QStringLiteral("a"), QStringLiteral("a")));
}
