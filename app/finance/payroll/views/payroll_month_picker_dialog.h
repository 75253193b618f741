// The payroll month picker: a year choice over the twelve months of that year; months after the
// current one cannot be chosen.
#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace kestrin::finance {

inline constexpr const char *kPayrollMonthPickerKey = "payroll-month-picker-dialog";

// Opens the dialog over parent's window with the month chosen so far; wide lays the months out in
// four columns, else three. The chosen month ("2026-05"), or none for "取消".
QCoro::Task<std::optional<QString>> showPayrollMonthPicker(QWidget *parent, QString monthText, bool wideLayout);

}  // namespace kestrin::finance
