// The save of an inventory bill or return form: nothing while a save runs; the state's check first
// (its problem as a snack, nothing sent), then the save with the page busy, its message as a snack,
// and the page leaves once saved. A save that ends after its page closed (a tab switch pops every
// page) shows its message over the section and, when saved, lets the session's pages reload. A save
// whose answer was lost keeps the form as it was sent until a read tells whether it was written;
// a press while that is undecided reads again instead of sending.
#pragma once

#include "app/business/inventory/inventory_bill_form_state.h"
#include "app/business/shared/form_save_report.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/text_length_limit.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kestrin::business {

template <typename FormState>
QCoro::Task<> checkLostInventorySave(QWidget *page, FormState &state, BusinessSession *session, BusinessPageId form,
                                     std::function<void()> sync)
{
    co_await state.lostSave.check(page, FormSaveReport(page, session, form), state.client(), state.changeKey(),
                                  state.storedReads(), state.documentId(), state.saveBody(), std::move(sync),
                                  [text = state.savedAfterCheckText()](std::optional<qint64>) { return text; });
}

template <typename FormState>
QCoro::Task<> saveInventoryForm(QWidget *page, FormState &state, std::function<void(bool)> showSaving,
                                std::function<void()> leaveSaved, BusinessSession *session, BusinessPageId form,
                                std::function<void()> sync)
{
    if (state.saving || state.lostSave.checking())
        co_return;
    if (state.client())
        state.lostSave.adoptHeld(*state.client()->changes(), state.changeKey());
    if (state.lostSave.pending()) {
        co_await checkLostInventorySave(page, state, session, form, std::move(sync));
        co_return;
    }
    // A figure that does not read stops the save at its field, the first one as the form shows them.
    if (const QString marked = ui::focusFirstMarkedNumberField(page); !marked.isEmpty()) {
        ui::showSnackText(page, marked);
        co_return;
    }
    if (const auto problem = state.checkBeforeSave()) {
        ui::showSnackText(page, *problem);
        co_return;
    }
    if (ui::refuseOverlongTextField(page))
        co_return;
    QPointer<QWidget> self = page;
    const FormSaveReport lateReport(page, session, form);
    const std::optional<qint64> documentId = state.documentId();
    showSaving(true);
    const InventorySaveOutcome outcome = co_await state.save();
    if (!self) {
        if (outcome.lost)
            lateReport.finishAnswerLost(nullptr, documentId);
        else
            lateReport.finish(nullptr, outcome.saved ? std::nullopt : std::optional<QString>(outcome.message),
                              outcome.message, std::nullopt);
        co_return;
    }
    showSaving(false);
    if (!outcome.message.isEmpty())
        ui::showSnackText(page, outcome.message);
    if (outcome.lost) {
        state.lostSave.lost(*outcome.lost);
        co_await checkLostInventorySave(page, state, session, form, std::move(sync));
        co_return;
    }
    if (outcome.saved)
        leaveSaved();
}

}  // namespace kestrin::business
