// What the cached year-to-date figures were read from. Every write of a month's figures from the
// page counts as a new version of that month; a read remembers the versions it saw, and the cache
// speaks for a month only while none of the months before it in its year has been written since.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace kestrin::finance {

class PayrollMonthVersions
{
public:
    using Seen = QHash<QString, quint64>;

    // A save of month's figures has ended (or its outcome is unknown): it may have changed them.
    void written(const QString &month) { ++m_versions[month]; }
    // The versions of months as a read begins.
    Seen seen(const QStringList &months) const;
    // The read that began with seen has replaced the cache.
    void cacheRead(Seen seen) { m_cacheSeen = std::move(seen); }
    // Whether the cache still holds every month before month in yearToDate as last written.
    bool cacheFreshFor(const QString &month, const QStringList &yearToDate) const;

private:
    QHash<QString, quint64> m_versions;
    Seen m_cacheSeen;
};

}  // namespace kestrin::finance
