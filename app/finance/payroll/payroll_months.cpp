/*
 * Converts between year-month texts and dates; the option list and the month step both parse
 * first, so they share the parser's fallbacks for malformed text.
 */
#include "app/finance/payroll/payroll_months.h"

#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

namespace kestrin::finance {

QDateTime parseYearMonth(const QString &text)
{
    // One clock reading serves every fallback, so a missing year and month cannot come from
    // different moments.
    const QDateTime now = kestrin::ui::currentDateTime();
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return now;
    bool yearOk = false;
    bool monthOk = false;
    const int year = parts[0].toInt(&yearOk);
    const int month = parts[1].toInt(&monthOk);
    // Counting from January lets out-of-range months roll over: 2026-00 adds -1 month and gives
    // December 2025.
    const QDate first = QDate(yearOk ? year : now.date().year(), 1, 1).addMonths((monthOk ? month : now.date().month()) - 1);
    return QDateTime(first, QTime(0, 0));
}

QString formatPayrollMonth(QDate date)
{
    return kestrin::ui::formatFilingPeriod(date);
}

QStringList payrollMonthOptions(const QString &month)
{
    const QDate date = parseYearMonth(month).date();
    QStringList months;
    for (int m = 1; m <= date.month(); ++m)
        months.append(formatPayrollMonth(QDate(date.year(), m, 1)));
    return months;
}

QString shiftedPayrollMonth(const QString &month, int step)
{
    const QDate date = parseYearMonth(month).date();
    return formatPayrollMonth(QDate(date.year(), date.month(), 1).addMonths(step));
}

}  // namespace kestrin::finance
