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

}  // namespace kestrin::ui
