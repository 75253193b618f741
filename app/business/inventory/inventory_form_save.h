// The save of an inventory bill or return form: nothing while a save runs; the state's check first
// (its problem as a snack, nothing sent), then the save with the page busy, its message as a snack,
// and the page leaves once saved. A save that ends after its page closed (a tab switch pops every
// page) shows its message over the section and, when saved, lets the session's pages reload.
#pragma once

#include "app/business/inventory/inventory_bill_form_state.h"
#include "app/business/shared/form_save_report.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/snack_bar.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kestrin::business {

template <typename FormState>
QCoro::Task<> saveInventoryForm(QWidget *page, FormState &state, std::function<void(bool)> showSaving,
                                std::function<void()> leaveSaved, BusinessSession *session, BusinessPageId form)
{
    if (state.saving)
        co_return;
    if (const auto problem = state.checkBeforeSave()) {
        // A line figure its editor marks: the person is taken to the first marked editor.
        if (problem == lineFigureProblem(state.lines))
            ui::focusFirstMarkedNumberField(page);
        ui::showSnackText(page, *problem);
        co_return;
    }
    QPointer<QWidget> self = page;
    const FormSaveReport lateReport(page, session, form);
    showSaving(true);
    const InventorySaveOutcome outcome = co_await state.save();
    if (!self) {
        lateReport.finish(nullptr, outcome.saved ? std::nullopt : std::optional<QString>(outcome.message), outcome.message,
                          std::nullopt);
        co_return;
    }
    showSaving(false);
    if (!outcome.message.isEmpty())
        ui::showSnackText(page, outcome.message);
    if (outcome.saved)
        leaveSaved();
}

}  // namespace kestrin::business
