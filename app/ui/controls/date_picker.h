// The modal date picker: a calendar limited to a range of days.
#pragma once

#include <QDate>
#include <QString>

#include <QCoroTask>

#include <optional>

class QWidget;

namespace kestrin::ui {

// Empty texts take the defaults "选择日期", "确定" and "取消".
struct DatePickerTexts {
    QString help;
    QString confirm;
    QString cancel;
};

// Opens the picker over parent's window on initial (clamped to first..last) and completes with
// the chosen day, or nothing when it is dismissed or its window goes away. The dialog carries the
// view key "date-picker-dialog".
QCoro::Task<std::optional<QDate>> pickDate(QWidget *parent, QDate first, QDate initial, QDate last,
                                           DatePickerTexts texts = {});

struct DateRange {
    QDate start;
    QDate end;
    bool operator==(const DateRange &) const = default;
};

// The same calendar for a range of days: the first tap picks the start, the second the end; the
// initial range (clamped) is shown picked. Nothing when it is cancelled or dismissed (Esc, a click
// outside, its window going). The dialog carries the view key "date-range-picker-dialog".
QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget *parent, QDate first, std::optional<DateRange> initial,
                                                     QDate last, DatePickerTexts texts = {});

}  // namespace kestrin::ui
