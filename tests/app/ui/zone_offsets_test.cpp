// The table of a zone's offsets against QDateTime in the zone itself: the same validity, instant,
// offset and fields for local times and instants all over the table's years and around every
// transition (skipped and repeated hours) of zones with summer time, of Asia/Shanghai (summer time
// 1986-1991 only), of UTC and of fixed offsets (zones without transitions).
#include "app/ui/format/zone_offsets.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using kestrin::ui::ZoneOffsets;

namespace {

const char *const kZones[] = {"Europe/Berlin", "America/New_York", "Asia/Shanghai", "Europe/London", "UTC",
                              "UTC+08:00", "UTC-03:30"};

constexpr qint64 kMinute = 60 * 1000;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

QString describe(const QDateTime &value)
{
    if (!value.isValid())
        return QStringLiteral("invalid");
    return value.toString(Qt::ISODateWithMs) + QStringLiteral(" offset ") + QString::number(value.offsetFromUtc())
        + QStringLiteral(" at ") + QString::number(value.toMSecsSinceEpoch());
}

bool sameValue(const QDateTime &actual, const QDateTime &expected)
{
    if (actual.isValid() != expected.isValid())
        return false;
    return !expected.isValid()
        || (actual.toMSecsSinceEpoch() == expected.toMSecsSinceEpoch() && actual.offsetFromUtc() == expected.offsetFromUtc()
            && actual.date() == expected.date() && actual.time() == expected.time());
}

// Instants (ms since the epoch) from 1899 to 2038 at an odd stride, and around each transition of
// the zone: every quarter hour within four hours, and either side of three days away.
std::vector<qint64> instantsToCheck(const QTimeZone &zone)
{
    std::vector<qint64> instants;
    const qint64 first = QDateTime(QDate(1899, 11, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 last = QDateTime(QDate(2038, 3, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    for (qint64 at = first; at < last; at += 29 * kHour + 13 * kMinute + 17 * 1000)
        instants.push_back(at);
    const auto transitions = zone.transitions(QDateTime::fromMSecsSinceEpoch(first, Qt::UTC),
                                              QDateTime::fromMSecsSinceEpoch(last, Qt::UTC));
    for (const QTimeZone::OffsetData &transition : transitions) {
        const qint64 at = transition.atUtc.toMSecsSinceEpoch();
        for (qint64 step = -16; step <= 16; ++step)
            instants.push_back(at + step * 15 * kMinute);
        for (const qint64 near : {at - 1, at + 1, at - 3 * kDay - kHour, at - 3 * kDay + kHour, at + 3 * kDay - kHour,
                                  at + 3 * kDay + kHour})
            instants.push_back(near);
    }
    return instants;
}

// Runs compare over every zone and instant to check; it describes a difference, or gives none.
void expectSameOverInstants(
    const std::function<std::optional<QString>(const QTimeZone &, const ZoneOffsets &, qint64)> &compare)
{
    for (const char *id : kZones) {
        const QTimeZone zone(id);
        ASSERT_TRUE(zone.isValid()) << id;
        const ZoneOffsets table(zone);
        QStringList mismatches;
        for (const qint64 instant : instantsToCheck(zone)) {
            if (const std::optional<QString> mismatch = compare(zone, table, instant))
                mismatches << *mismatch;
        }
        EXPECT_TRUE(mismatches.isEmpty()) << id << ": " << mismatches.size() << " differ, first: "
                                          << mismatches.mid(0, 5).join(QStringLiteral("; ")).toStdString();
    }
}

std::optional<QString> difference(const QString &what, const QDateTime &actual, const QDateTime &expected)
{
    if (sameValue(actual, expected))
        return std::nullopt;
    return what + QStringLiteral(": ") + describe(actual) + QStringLiteral(" instead of ") + describe(expected);
}

}  // namespace

TEST(ZoneOffsets, LocalFieldsReadAsInTheZone)
{
    expectSameOverInstants([](const QTimeZone &zone, const ZoneOffsets &table, qint64 instant) {
        // The instant's fields read as local fields: around a transition they fall into the
        // skipped or the repeated hour.
        const QDateTime fields = QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC);
        return difference(fields.toString(Qt::ISODate), table.atLocal(fields.date(), fields.time()),
                          QDateTime(fields.date(), fields.time(), zone));
    });
}

TEST(ZoneOffsets, InstantsShowAsInTheZone)
{
    expectSameOverInstants([](const QTimeZone &zone, const ZoneOffsets &table, qint64 instant) {
        return difference(QString::number(instant), table.atInstant(instant), QDateTime::fromMSecsSinceEpoch(instant, zone));
    });
}

// Fixed points, so that the comparisons above compare the offsets they should.
TEST(ZoneOffsets, KnownOffsetsSkippedAndRepeatedHours)
{
    struct Case {
        const char *zone;
        QDate date;
        QTime time;
        std::optional<int> offset;  // none: the clocks skip this time
    };
    const Case cases[] = {
        {"Europe/Berlin", QDate(2024, 1, 15), QTime(12, 0), 3600},
        {"Europe/Berlin", QDate(2024, 7, 1), QTime(12, 0), 7200},
        {"Europe/Berlin", QDate(2024, 3, 31), QTime(2, 30), std::nullopt},
        {"Europe/Berlin", QDate(2024, 3, 31), QTime(3, 0), 7200},
        {"Europe/Berlin", QDate(2024, 10, 27), QTime(2, 30), 3600},  // shown twice: the later
        {"America/New_York", QDate(2024, 7, 1), QTime(12, 0), -14400},
        {"America/New_York", QDate(2024, 12, 1), QTime(12, 0), -18000},
        {"America/New_York", QDate(2024, 3, 10), QTime(2, 30), std::nullopt},
        {"America/New_York", QDate(2024, 11, 3), QTime(1, 30), -18000},
        {"Asia/Shanghai", QDate(1988, 7, 1), QTime(12, 0), 32400},
        {"Asia/Shanghai", QDate(2024, 7, 1), QTime(12, 0), 28800},
        {"UTC", QDate(2024, 7, 1), QTime(12, 0), 0},
    };
    for (const Case &c : cases) {
        const ZoneOffsets table{QTimeZone(c.zone)};
        const QDateTime read = table.atLocal(c.date, c.time);
        SCOPED_TRACE(std::string(c.zone) + " " + c.date.toString(Qt::ISODate).toStdString() + " "
                     + c.time.toString().toStdString());
        ASSERT_EQ(read.isValid(), c.offset.has_value());
        if (!c.offset)
            continue;
        EXPECT_EQ(read.offsetFromUtc(), *c.offset);
        EXPECT_EQ(read.date(), c.date);
        EXPECT_EQ(read.time(), c.time);
        EXPECT_EQ(read.toMSecsSinceEpoch(),
                  QDateTime(c.date, c.time, Qt::UTC).toMSecsSinceEpoch() - qint64(*c.offset) * 1000);
        EXPECT_EQ(table.atInstant(read.toMSecsSinceEpoch()).offsetFromUtc(), *c.offset);
    }
}
