// Payroll months: the year-month text ("2026-05") read into a date and written back, the months
// of a year up to one, and the step to a neighbouring month.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kestrin::finance {

// The first day of the month at 00:00 local time. The text splits at "-": without exactly two parts
// the result is now (not reduced to a month); a year or month part that is no integer takes the
// current one; months outside 1..12 roll into the neighbouring years (2026-13 is January 2027).
QDateTime parseYearMonth(const QString &text);
// "2026-05": the year padded to four digits, the month to two.
QString formatPayrollMonth(QDate date);
// The months of the text's year from January up to and including its month, ascending.
QStringList payrollMonthOptions(const QString &month);
// The month step months away (January − 1 is December of the year before).
QString shiftedPayrollMonth(const QString &month, int step);

}  // namespace kestrin::finance
