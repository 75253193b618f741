/*
 * Turns a month text into the choices of a year and month picker. The constructor fixes the given
 * month and starts the displayed year on it; choosing a year moves only the displayed one. The
 * month options and the answer are both built from that displayed year.
 */
#include "app/finance/payroll/payroll_month_picker_state.h"

#include "app/finance/payroll/payroll_months.h"
#include "app/ui/format/clock.h"

#include <algorithm>
#include <functional>

namespace kestrin::finance {

PayrollMonthPickerState::PayrollMonthPickerState(const QString &monthText)
{
    const QDate given = parseYearMonth(monthText).date();
    m_givenYear = given.year();
    m_givenMonth = given.month();
    m_selectedYear = m_givenYear;
}

void PayrollMonthPickerState::selectPayrollYear(std::optional<int> year)
{
    if (year)
        m_selectedYear = *year;
}

QList<int> PayrollMonthPickerState::yearOptions() const
{
    const int thisYear = kestrin::ui::currentDateTime().date().year();
    QList<int> years;
    for (int year = thisYear; year >= thisYear - 20; --year)
        years.append(year);
    // A given year outside the 21-year range is added so it can still be shown. With 2026 as this
    // year the range ends at 2006, so 2003 sorts last and 2027 first.
    if (!years.contains(m_givenYear)) {
        years.append(m_givenYear);
        std::sort(years.begin(), years.end(), std::greater<int>());
    }
    return years;
}

QString PayrollMonthPickerState::yearLabel(int year)
{
    return QString::number(year) + QStringLiteral(" 年");
}

QList<PayrollMonthOption> PayrollMonthPickerState::monthOptions() const
{
    const QDate today = kestrin::ui::currentDateTime().date();
    const QDate currentMonth(today.year(), today.month(), 1);
    QList<PayrollMonthOption> options;
    for (int month = 1; month <= 12; ++month) {
        PayrollMonthOption option;
        option.month = month;
        option.key = QStringLiteral("payroll-month-option-") + QString::number(month);
        option.label = QString::number(month) + QStringLiteral(" 月");
        // The mark needs both year and month to match, so browsing another year shows no selected
        // month.
        option.selected = m_selectedYear == m_givenYear && month == m_givenMonth;
        // First days are compared, so the current month stays enabled and later ones do not.
        option.enabled = QDate(m_selectedYear, month, 1) <= currentMonth;
        options.append(option);
    }
    return options;
}

QString PayrollMonthPickerState::answerFor(int month) const
{
    return formatPayrollMonth(QDate(m_selectedYear, month, 1));
}

}  // namespace kestrin::finance
