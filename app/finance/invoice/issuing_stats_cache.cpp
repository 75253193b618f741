/*
 * Holds issuing statistics in one function-local table, built at its first use. A store stamps the
 * entry with the app clock, and a lookup compares that stamp with the clock again. An aged entry
 * is passed over but stays in the table until a store replaces it or its scope is dropped.
 */
#include "app/finance/invoice/issuing_stats_cache.h"

#include "app/ui/format/clock.h"

#include <QDateTime>
#include <QHash>

namespace kestrin::finance {

namespace {

struct IssuingStatsCacheEntry
{
    IssuingStats stats;
    QDateTime fetchedAt;
};

QHash<QString, IssuingStatsCacheEntry> &issuingStatsCache()
{
    static QHash<QString, IssuingStatsCacheEntry> cache;
    return cache;
}

}  // namespace

QString issuingStatsCacheKey(const QString &scope, const QString &taxpayerNum)
{
    return scope + QLatin1Char('|') + taxpayerNum.trimmed();
}

std::optional<IssuingStats> freshIssuingStats(const QString &key)
{
    const auto found = issuingStatsCache().constFind(key);
    if (found == issuingStatsCache().constEnd())
        return std::nullopt;
    // An age of 119,999 ms still counts as fresh, 120,000 ms does not.
    if (found->fetchedAt.msecsTo(ui::currentDateTime()) >= qint64(kIssuingStatsFreshSeconds) * 1000)
        return std::nullopt;
    return found->stats;
}

void storeIssuingStats(const QString &key, const IssuingStats &stats)
{
    issuingStatsCache().insert(key, {stats, ui::currentDateTime()});
}

void dropIssuingStatsOfScope(const QString &scope)
{
    // The closing bar keeps scope "t|k" from also matching the keys of "t|k2".
    const QString prefix = scope + QLatin1Char('|');
    auto &cache = issuingStatsCache();
    for (auto it = cache.begin(); it != cache.end();) {
        if (it.key().startsWith(prefix))
            it = cache.erase(it);
        else
            ++it;
    }
}

}  // namespace kestrin::finance
