// What the payroll month picker shows: the year on display, the years to choose from and the
// twelve month options with their marks. The current month is read from the clock on every call.
#pragma once

#include <QList>
#include <optional>
#include <QString>

namespace kestrin::finance {

struct PayrollMonthOption
{
    int month = 1;
    QString key;    // "payroll-month-option-" + month
    QString label;  // "5 月"
    bool selected = false;
    bool enabled = true;
};

class PayrollMonthPickerState
{
public:
    // The given month text (read with parseYearMonth) is the one marked as chosen.
    explicit PayrollMonthPickerState(const QString &monthText);

    int selectedYear() const { return m_selectedYear; }
    // Sets the year shown; none changes nothing.
    void selectPayrollYear(std::optional<int> year);
    // This year and the 20 before it, plus the given month's year, each once, newest first.
    QList<int> yearOptions() const;
    static QString yearLabel(int year);
    QList<PayrollMonthOption> monthOptions() const;
    // The answer of choosing month m of the year shown: "2026-05".
    QString answerFor(int month) const;

private:
    int m_givenYear;
    int m_givenMonth;
    int m_selectedYear;
};

}  // namespace kestrin::finance
