/*
 * Turns an optional date into a picker field's label and clear button, and opens the date picker
 * on bounds counted from the clock's year.
 */
#include "app/business/shared/form_date_fields.h"

#include "app/business/shared/receivable_plans.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/format/clock.h"

namespace kestrin::business {

DateFieldView::DateFieldView(const QString &label, bool allowClear, QWidget *parent)
    : ui::PickerFieldView(label, QStringLiteral("请选择日期"), QStringLiteral("calendar_today"), parent), m_allowClear(allowClear)
{
}

void DateFieldView::setDate(std::optional<QDate> date)
{
    m_date = date;
    setSelectedLabel(date ? formatFormDate(*date) : QString());
    // Both conditions count: a field that allows clearing offers no clear button while it holds no
    // date.
    setClearable(m_allowClear && date.has_value());
}

QCoro::Task<std::optional<QDate>> pickContractDate(QWidget *context, std::optional<QDate> current)
{
    const QDate today = ui::currentDateTime().date();
    // With a clock in 2025 the bounds are 1 January 2015 and 1 January 2045.
    const QDate first(today.year() - 10, 1, 1);
    const QDate last(today.year() + 20, 1, 1);
    co_return co_await ui::pickDate(context, first, current.value_or(today), last);
}

}  // namespace kestrin::business
