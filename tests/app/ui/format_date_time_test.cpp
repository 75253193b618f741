// Date-time texts from the backend: the ISO-8601 reader, epoch timestamps, the minute format
// that shows a value's own fields, the em-dash placeholder and the replaceable clock.
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"
#include "app/ui/format/zone_offsets.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

using namespace kestrin::ui;
using json = nlohmann::ordered_json;

namespace {

// Runs a test in a zone far from UTC so that a conversion to local time would show.
class ShanghaiTimeZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *previous = std::getenv("TZ");
        m_previous = previous ? std::optional<QByteArray>(previous) : std::nullopt;
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    void TearDown() override
    {
        if (m_previous)
            qputenv("TZ", *m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    std::optional<QByteArray> m_previous;
};

QString minutesOf(const std::optional<QDateTime> &value) { return value ? formatDateTimeMinutes(*value) : QStringLiteral("none"); }

}  // namespace

TEST_F(ShanghaiTimeZone, DateTimeTextKeepsItsOwnFieldsAndZonedValuesAreUtc)
{
    struct Case {
        const char *text;
        const char *shown;  // formatDateTimeMinutes, or "none"
    };
    const Case cases[] = {
        {"2024-03-07", "2024-03-07 00:00"},
        {"2024-03-07T09:05", "2024-03-07 09:05"},
        {"2024-03-07 09:05:59", "2024-03-07 09:05"},
        {"2024-03-07T09", "2024-03-07 09:00"},
        {"2024-03-07T09:05:30.123456", "2024-03-07 09:05"},
        {"2024-03-07T23:30:00Z", "2024-03-07 23:30"},  // not moved to Shanghai's 07:30 next day
        {"2024-03-07T23:30:00.5Z", "2024-03-07 23:30"},
        {"2024-03-07T09:05:00+08:00", "2024-03-07 01:05"},  // the UTC time of the instant
        {"2024-03-07T09:05:00-0130", "2024-03-07 10:35"},
        {"2024-03-07T09:05:00+08", "2024-03-07 01:05"},
        {"2024-3-7", "none"},
        {"2024-03-7 09:05", "none"},
        {"2024-02-30", "none"},
        {"2024-03-07T24:00", "none"},
        {"2024-03-07T09:60", "none"},
        {"2024-03-07  09:05", "none"},
        {"2024-03-07T09:05+25:00", "none"},
        {"20240307", "none"},
        {" 2024-03-07", "none"},
        {"", "none"},
        {"yesterday", "none"},
        {"2024-03-07T09:05:00+08:", "none"},
        {"2024-03-07T09:05:00.", "none"},
        {"2024-03-07T09:5", "none"},
        {"2024-03-07\n", "2024-03-07 00:00"},  // one final line break, as a pattern's "$" allows
        {"2024-03-07Z", "none"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(minutesOf(parseDateTimeText(text)), QString::fromUtf8(c.shown)) << c.text;
        // Read with the held zone's offsets: the same fields and the same instant.
        const auto held = parseDateTimeText(text, heldZoneOffsets());
        EXPECT_EQ(minutesOf(held), QString::fromUtf8(c.shown)) << c.text;
        if (held)
            EXPECT_EQ(held->toMSecsSinceEpoch(), parseDateTimeText(text)->toMSecsSinceEpoch()) << c.text;
    }

    const auto zoned = parseDateTimeText(QStringLiteral("2024-03-07T09:05:00+08:00"));
    const auto local = parseDateTimeText(QStringLiteral("2024-03-07T09:05:00"));
    ASSERT_TRUE(zoned && local);
    EXPECT_EQ(zoned->timeSpec(), Qt::UTC);
    EXPECT_EQ(local->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(zoned->toMSecsSinceEpoch(), local->toMSecsSinceEpoch());  // same instant in Shanghai
}

// The held zone follows a change of TZ, so values read after it are local to the new zone; an
// invalid zone reads as the local time.
TEST_F(ShanghaiTimeZone, HeldZoneFollowsTheZoneSetting)
{
    const QString text = QStringLiteral("2024-03-07T09:05:00");
    EXPECT_EQ(heldLocalZone().id(), QByteArrayLiteral("Asia/Shanghai"));
    EXPECT_EQ(heldZoneOffsets().zone().id(), QByteArrayLiteral("Asia/Shanghai"));
    EXPECT_EQ(parseDateTimeText(text, heldZoneOffsets())->toMSecsSinceEpoch(),
              QDateTime(QDate(2024, 3, 7), QTime(1, 5), Qt::UTC).toMSecsSinceEpoch());
    qputenv("TZ", "Europe/London");
    tzset();
    EXPECT_EQ(heldLocalZone().id(), QByteArrayLiteral("Europe/London"));
    EXPECT_EQ(heldZoneOffsets().zone().id(), QByteArrayLiteral("Europe/London"));
    EXPECT_EQ(parseDateTimeText(text, heldZoneOffsets())->toMSecsSinceEpoch(),
              QDateTime(QDate(2024, 3, 7), QTime(9, 5), Qt::UTC).toMSecsSinceEpoch());
    // Summer time in London: an hour ahead of UTC.
    EXPECT_EQ(formatDateTimeMinutes(*parseDateTimeText(QStringLiteral("2024-07-07T09:05:00"), heldZoneOffsets())),
              QStringLiteral("2024-07-07 09:05"));
    EXPECT_EQ(parseDateTimeText(QStringLiteral("2024-07-07T09:05:00"), heldZoneOffsets())->toMSecsSinceEpoch(),
              QDateTime(QDate(2024, 7, 7), QTime(8, 5), Qt::UTC).toMSecsSinceEpoch());
    const ZoneOffsets invalid{QTimeZone()};
    EXPECT_EQ(parseDateTimeText(text, invalid)->toMSecsSinceEpoch(), parseDateTimeText(text)->toMSecsSinceEpoch());
    EXPECT_EQ(parseDateTimeText(text, invalid)->timeSpec(), Qt::LocalTime);
}

TEST_F(ShanghaiTimeZone, EpochTimestampsAreLocalAndBounded)
{
    EXPECT_FALSE(parseEpochTimestamp(qint64(100000000000)));
    ASSERT_TRUE(parseEpochTimestamp(qint64(100000000001)));
    EXPECT_EQ(parseEpochTimestamp(qint64(100000000001))->toMSecsSinceEpoch(), 100000000001);
    EXPECT_TRUE(parseEpochTimestamp(qint64(8640000000000000)));
    EXPECT_FALSE(parseEpochTimestamp(qint64(8640000000000001)));
    EXPECT_FALSE(parseEpochTimestamp(qint64(-1700000000000)));

    // 2023-11-14T22:13:20Z is the next morning in Shanghai.
    EXPECT_EQ(minutesOf(parseEpochTimestamp(qint64(1700000000000))), QStringLiteral("2023-11-15 06:13"));
    EXPECT_EQ(minutesOf(parseEpochTimestamp(QStringLiteral(" 1700000000000 "))), QStringLiteral("2023-11-15 06:13"));
    EXPECT_EQ(minutesOf(parseEpochTimestamp(QStringLiteral("1700000000"))), QStringLiteral("2023-11-15 06:13"));
    EXPECT_EQ(minutesOf(parseEpochTimestamp(QStringLiteral("170000000000"))), QStringLiteral("none"));  // 12 digits
    EXPECT_EQ(minutesOf(parseEpochTimestamp(QStringLiteral("2024-03-07 08:00"))), QStringLiteral("2024-03-07 08:00"));

    EXPECT_EQ(minutesOf(parseEpochTimestamp(json(1700000000000))), QStringLiteral("2023-11-15 06:13"));
    EXPECT_EQ(minutesOf(parseEpochTimestamp(json("1700000000"))), QStringLiteral("2023-11-15 06:13"));
    EXPECT_FALSE(parseEpochTimestamp(json(1700000000000.0)));
    EXPECT_FALSE(parseEpochTimestamp(json(18446744073709551615ULL)));
    EXPECT_FALSE(parseEpochTimestamp(json(nullptr)));
    EXPECT_FALSE(parseEpochTimestamp(json(true)));
}

TEST(DateTimeFormat, MinutesTextPadsAllButTheYear)
{
    EXPECT_EQ(formatDateTimeMinutes(QDateTime(QDate(987, 1, 2), QTime(3, 4, 59))), QStringLiteral("987-01-02 03:04"));
    EXPECT_EQ(formatDateTimeMinutes(QDateTime()), QString());
}

TEST(DateTimeFormat, FilingPeriodPadsTheYearToFourDigits)
{
    EXPECT_EQ(formatFilingPeriod(QDate(2026, 3, 31)), QStringLiteral("2026-03"));
    EXPECT_EQ(formatFilingPeriod(QDate(999, 12, 1)), QStringLiteral("0999-12"));
    EXPECT_EQ(formatFilingPeriod(QDate()), QString());
}

TEST(DateTimeFormat, EmDashStandsForBlankDashAndNull)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "—"}, {"   ", "—"}, {" - ", "—"}, {"null", "—"}, {"NULL", "—"}, {"Null ", "—"},
        {"--", "--"}, {"nullable", "nullable"}, {" 张三 ", "张三"},
    };
    for (const auto &[text, shown] : cases)
        EXPECT_EQ(valueOrEmDash(QString::fromUtf8(text)), QString::fromUtf8(shown)) << text;
}

TEST(Clock, OverridesNestAndRestore)
{
    const QDateTime first(QDate(2026, 5, 1), QTime(8, 0));
    const QDateTime second(QDate(2026, 5, 2), QTime(9, 0));
    {
        ClockOverride outer(first);
        EXPECT_EQ(currentDateTime(), first);
        {
            ClockOverride inner(second);
            EXPECT_EQ(currentDateTime(), second);
        }
        EXPECT_EQ(currentDateTime(), first);
    }
    EXPECT_LE(qAbs(currentDateTime().secsTo(QDateTime::currentDateTime())), 5);
}
