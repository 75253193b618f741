#include "app/ui/controls/number_field_focus.h"

#include "app/ui/controls/number_field.h"

namespace kestrin::ui {

bool focusMarkedFieldToldBy(const QWidget *form, const QString &message)
{
    NumberField *field = firstMarkedNumberField(form);
    if (!field || !message.endsWith(field->problemText()))
        return false;
    field->setFocus(Qt::OtherFocusReason);
    return true;
}

}  // namespace kestrin::ui
