/*
 * Decides whether cached figures are still current by comparing per-month write counters with the
 * snapshot taken when the read began, so a write during the read also makes them stale.
 */
#include "app/finance/payroll/payroll_month_versions.h"

namespace kestrin::finance {

PayrollMonthVersions::Seen PayrollMonthVersions::seen(const QStringList &months) const
{
    Seen found;
    for (const QString &month : months)
        found.insert(month, m_versions.value(month, 0));
    return found;
}

bool PayrollMonthVersions::cacheFreshFor(const QString &month, const QStringList &yearToDate) const
{
    for (const QString &earlier : yearToDate) {
        if (earlier == month)
            continue;
        const auto seen = m_cacheSeen.constFind(earlier);
        // A month absent from the snapshot was not read, so it counts as stale even if never
        // written.
        if (seen == m_cacheSeen.cend() || *seen != m_versions.value(earlier, 0))
            return false;
    }
    return true;
}

}  // namespace kestrin::finance
