// The date fields of the business forms and the contract date picker: a field shows the date as
// yyyy-MM-dd (year padded to four digits) or "请选择日期".
#pragma once

#include "app/ui/controls/picker_field_view.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

namespace kestrin::business {

// The contract form's and the plan rows' date field: with a clear button ("清空") while a date is
// shown, when clearing is allowed.
class DateFieldView : public ui::PickerFieldView {
    Q_OBJECT
public:
    DateFieldView(const QString &label, bool allowClear, QWidget *parent = nullptr);
    void setDate(std::optional<QDate> date);
    std::optional<QDate> date() const { return m_date; }

private:
    bool m_allowClear;
    std::optional<QDate> m_date;
};

// The project form's date field: no clear button; grey and inert while disabled.
class ProjectDateField : public DateFieldView {
    Q_OBJECT
public:
    explicit ProjectDateField(const QString &label, QWidget *parent = nullptr) : DateFieldView(label, false, parent) {}
};

// The date picker over 1 January ten years back to 1 January twenty years ahead (the clock's
// year), starting at the current date or today; the chosen day, none when dismissed.
QCoro::Task<std::optional<QDate>> pickContractDate(QWidget *context, std::optional<QDate> current);

}  // namespace kestrin::business
